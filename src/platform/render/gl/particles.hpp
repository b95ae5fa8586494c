#pragma once
// Particle simulation for ParticleSystem components (CPU, no GL).
//
// Each system's bursts (ParticleSystem::pendingEmit) are taken once per frame
// and turned into particles in world space at the system's position; they
// then fly on their own, so moving or destroying the emitter leaves them be
// (destroying it clears them). What they look like comes from the system's
// look file (particle_look.hpp), read once per path; a look that cannot be
// read is reported once in the log and drawn with the default look.
// Randomness is a private generator seeded per system, so effects never use
// the game's random numbers and shots are reproducible.
#include <glm/glm.hpp>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/data/particle_look.hpp"

namespace platform {
class ParticleSystem;
}

namespace platform::render {

using platform::ParticleLook;
using platform::ParticleShape;

struct Particle {
    glm::vec3 position;
    glm::vec3 velocity;
    glm::vec4 color;
    float size;      // world units
    float age = 0.f;
    float life;      // s
    float angle;     // radians, in the view plane
    float spin;      // radians/s
    const ParticleLook* look;  // owned by the simulator, lives as long as it
};

class ParticleSimulator {
public:
    // `assetsRoot`: where look paths are read from.
    explicit ParticleSimulator(std::filesystem::path assetsRoot = {}) : root_(std::move(assetsRoot)) {}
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
    // The look of a path (the default look for "" or a file that cannot be read).
    const ParticleLook& Look(const std::string& path);

private:
    struct State {
        std::vector<Particle> particles;
        uint64_t rng = 0;
        float rateCarry = 0.f;  // fraction of a particle owed by looping emission
        bool seen = false;
    };
    void Spawn(ParticleSystem& ps, const ParticleLook& look, State& s, int n);

    std::filesystem::path root_;
    std::unordered_map<uint64_t, State> systems_;  // by handle (slot and generation)
    uint64_t systemsSeen_ = 0;
    std::unordered_map<std::string, std::unique_ptr<ParticleLook>> looks_;
    ParticleLook default_;
};

}  // namespace platform::render
