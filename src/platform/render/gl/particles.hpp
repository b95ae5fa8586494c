#pragma once
// Particle simulation for ParticleSystem components (CPU, no GL).
//
// Each system's bursts (ParticleSystem::pendingEmit) are taken once per frame
// and turned into particles in world space at the system's position; they
// then fly on their own, so moving or destroying the emitter leaves them be
// (destroying it clears them). Looks by effect name:
//   money    green note flakes fluttering down      gold  yellow sparkles, heavy
//   gem      cyan/violet diamonds                   glow  soft additive puffs rising
//   confetti many-coloured spinning flakes          spark (and anything else) small bright sparks
// Randomness is a private generator seeded per system, so effects never use
// the game's random numbers and shots are reproducible.
#include <glm/glm.hpp>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {
class ParticleSystem;
}

namespace platform::render {

enum class ParticleShape : int { Soft = 0, Flake = 1, Diamond = 2, Sparkle = 3 };

struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    glm::vec4 color;
    float size;      // world units
    float age = 0.f;
    float life;      // s
    float angle;     // radians, in the view plane
    float spin;      // radians/s
    ParticleShape shape;
    bool additive;
};

struct EffectLook {
    ParticleShape shape;
    bool additive;
    float gravity;   // units/s² downwards
    float drag;      // 1/s
    float sizeJitter;
};
EffectLook LookOf(const std::string& effect);

class ParticleSimulator {
public:
    // Takes new bursts and looping emission of every live system and advances
    // all particles by dt (s). Systems missing from `live` are forgotten.
    void Update(const std::vector<ParticleSystem*>& live, float dt);
    // Every particle alive now, in no particular order.
    template <class F>
    void ForEach(F&& f) const {
        for (const auto& [id, s] : systems_)
            for (const Particle& p : s.particles) f(p);
    }
    size_t count() const;
    void Clear() { systems_.clear(); }

private:
    struct State {
        std::vector<Particle> particles;
        uint64_t rng = 0;
        float rateCarry = 0.f;  // fraction of a particle owed by looping emission
        bool seen = false;
    };
    void Spawn(ParticleSystem& ps, State& s, int n);

    std::unordered_map<uint64_t, State> systems_;  // by handle (slot and generation)
};

}  // namespace platform::render
