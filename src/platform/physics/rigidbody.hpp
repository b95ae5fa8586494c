#pragma once
// Rigidbody: makes the colliders of its object (and of its children that have
// no body of their own) one moving body.
//
// Dynamic (default): Bullet integrates it with gravity and pushes it out of
// solid colliders; after each physics step its object's world position and
// rotation are written from Bullet. A transform written by game code between
// steps (a clamp, a tween, a teleport) is taken over before the next step and
// keeps the body's velocity.
//
// Kinematic: never moved by physics; its pose is read from the transform
// before each step (parenting, tweens and direct writes all count). Its
// `velocity()` is only a stored value: setting it does not move the body.
//
// Interpolation (interpolation.hpp): with Interpolate, the transform of a
// body is shown between its poses of the last two physics steps in Update,
// LateUpdate, tweens and the picture, while FixedUpdate and the contacts see
// the pose physics computed. Enabling the body, switching it to kinematic or
// back, and writing its transform outside the step are teleports (no smear).
// A kinematic body keeps the setting: its transform moves only where game
// code writes it, so it is shown as written.
//
// Only the solid (non-trigger) colliders on the body's own object push and get
// pushed. Trigger colliders, and colliders on child objects, follow the
// transform like kinematic parts and report events on behalf of the body.
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"

namespace platform {

namespace physics_detail {
struct BodyProxy;
}

enum class RigidbodyInterpolation { None, Interpolate };

class Rigidbody : public Component {
    PLATFORM_COMPONENT(Rigidbody)
    Rigidbody() = default;
    Rigidbody(const Rigidbody& o);
    Rigidbody& operator=(const Rigidbody&) = delete;
    ~Rigidbody() override;

    float mass = 1.f;             // kg; not finite or <= 0 is clamped to kMinimumMass with a warning
    bool freezeRotation = false;  // physics never turns the body (contacts and torques ignored)

    // Linear velocity in world units per second.
    glm::vec3 velocity() const;
    void SetVelocity(glm::vec3 v);  // a NaN or infinite component is refused with a log line
    bool isKinematic() const { return isKinematic_; }
    void SetKinematic(bool k);
    bool useGravity() const { return useGravity_; }
    void SetUseGravity(bool g);
    RigidbodyInterpolation interpolation() const { return interpolation_; }
    void SetInterpolation(RigidbodyInterpolation i);

    void OnEnable() override;
    void OnDisable() override;

    static constexpr float kMinimumMass = 1e-4f;  // kg

private:
    friend class PhysicsWorld;
    glm::vec3 velocity_{0.f};
    bool isKinematic_ = false;
    bool useGravity_ = true;
    RigidbodyInterpolation interpolation_ = RigidbodyInterpolation::None;
    bool interpolating_ = false;  // asked TransformInterpolation for its transform
    void UpdateInterpolation();
    physics_detail::BodyProxy* proxy_ = nullptr;  // owned by the world
};

}  // namespace platform
