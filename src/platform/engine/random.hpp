#pragma once
// Seedable random numbers; one generator per engine so runs reproduce.
#include <cstdint>
#include <random>

namespace platform {

class Random {
public:
    explicit Random(uint32_t seed = 12345u) : gen_(seed) {}
    void InitState(uint32_t seed) { gen_.seed(seed); }
    // Uniform in [min, max], both inclusive.
    float Range(float min, float max);
    // Uniform in [min, max): max excluded, as engines do for ints; min when max <= min.
    int Range(int min, int max);
    float value() { return Range(0.f, 1.f); }

private:
    std::mt19937 gen_;
};

}  // namespace platform
