#include "platform/engine/random.hpp"

#include <cmath>

namespace platform {

float Random::Range(float min, float max) {
    if (!(max > min)) return min;
    // 24 random bits over [0, 2^24] so that both ends can be drawn.
    const uint32_t bits = gen_() % ((1u << 24) + 1u);
    const float u = static_cast<float>(bits) / static_cast<float>(1u << 24);
    return min + (max - min) * u;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    return static_cast<int>(min + static_cast<int64_t>(gen_() % span));
}

}  // namespace platform
