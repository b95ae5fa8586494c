#pragma once
// Particle system: effects are emitted in bursts. The data side counts and
// queues emissions; the renderer simulates and draws the particles. The
// fields say how much of an effect a use wants; the look file what it looks
// like (its size, speed and life are factors of these).
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/component.hpp"

namespace platform {

class ParticleSystem : public Component {
    PLATFORM_COMPONENT(ParticleSystem)
    // Look of the particles: a particle look file under assets/
    // ("fx/sparks.json", particle_look.hpp); empty: small bright sparks.
    std::string look;
    glm::vec4 color{1.f};
    float lifetime = 0.8f;      // s
    float speed = 4.f;          // units/s at emission
    float size = 0.25f;         // units
    int burstOnAwake = 0;       // particles emitted when the object wakes (one-shot effects)
    bool loop = false;          // keep emitting `rate` per second while enabled
    float rate = 0.f;           // particles per second when looping

    void Emit(int n) {
        if (n <= 0) return;
        emittedTotal += n;
        pendingEmit += n;
    }
    int emittedTotal = 0;  // every particle ever emitted (tests read this)
    int pendingEmit = 0;   // emitted since the renderer last took them

    void Awake() override {
        if (burstOnAwake > 0) Emit(burstOnAwake);
    }
};

}  // namespace platform
