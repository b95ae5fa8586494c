#pragma once
// PhysicsWorld: the engine module that owns the Bullet world, steps it on the
// engine's fixed steps and hands out trigger events.
//
// Get it with engine.GetModule<PhysicsWorld>(); colliders and bodies create it
// on first use. Gravity is (0, -9.81, 0) units/s².
//
// One fixed step (FixedStep, after every FixedUpdate of the step):
//  1. sync: colliders and bodies that changed (enabled, reparented, trigger
//     flag, kinematic flag, size, scale) are rebuilt; the pose of every
//     collider that Bullet does not move is read from its transform; a dynamic
//     body whose transform was written since the last step is moved there;
//  2. Bullet steps once by dt;
//  3. dynamic bodies write their pose to their transforms;
//  4. the touching trigger pairs of this step are diffed against the last
//     step's, and the exits, then the enters, are delivered.
//
// Touching: a pair touches in a step when Bullet has a contact point of
// distance <= 0 between them. A fast collider (one that moved further than
// its own extent along the motion since the last step, but less than
// kMaximumSweep) is also swept from its last pose to the new one, so that a
// thin trigger it passed through between two steps still reports one enter
// (this step) and one exit (next step). Longer jumps are teleports and are
// not swept.
//
// Event order is deterministic: pairs are ordered by the registration serials
// of their two colliders (every registration takes the next serial). For each
// pair the components of the first collider's object get the call first, in
// component order, then those of the second. Handlers may destroy, disable,
// enable or reparent anything: a pair whose collider was disabled or destroyed
// (or whose object was destroyed) before its turn is dropped, the other pairs
// are still delivered. A pair whose delivery has begun reaches both objects
// as long as both colliders still exist. Whatever a handler changes takes
// effect at the next step (a collider enabled inside a trigger enters then).
#include <cstdint>
#include <memory>

#include <glm/glm.hpp>

#include "platform/engine/engine_module.hpp"

namespace platform {

class Engine;
class Collider;
class Rigidbody;

struct PhysicsStats {
    uint64_t steps = 0;
    uint64_t enters = 0;  // enter pairs delivered (one per pair, not per component)
    uint64_t exits = 0;
    uint64_t sweeps = 0;  // swept tests run for fast colliders
    int touchingPairs = 0;  // trigger pairs touching after the last step
    int colliders = 0;      // registered colliders
    int bodies = 0;         // registered rigid bodies
};

class PhysicsWorld final : public EngineModule {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    glm::vec3 gravity() const;
    void SetGravity(glm::vec3 g);

    // True when the two colliders formed a touching trigger pair in the last step.
    bool IsTouching(const Collider& a, const Collider& b) const;
    const PhysicsStats& stats() const;

    // Moves of more than this many units in one step are teleports (not swept).
    static constexpr float kMaximumSweep = 4.f;

    // EngineModule
    void FixedStep(float dt) override;
    void OnComponentDestroyed(Component& c) override;

    // Called by Collider / Rigidbody from their OnEnable / OnDisable and setters.
    void Add(Collider& c);
    void Remove(Collider& c);
    void Add(Rigidbody& b);
    void Remove(Rigidbody& b);
    void BodyChanged(Rigidbody& b);

    struct Impl;

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace platform
