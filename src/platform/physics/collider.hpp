#pragma once
// Collider: a box or sphere volume of a GameObject for the physics world.
//
// A collider takes part in physics while it is active and enabled: it
// registers with the engine's PhysicsWorld in OnEnable and leaves it in
// OnDisable (which also runs before it is destroyed). Leaving the world sends
// no exit event: a collider switched off inside a trigger simply stops
// touching, and when it is switched on again while still inside, the pair
// starts over with a new enter.
//
// Trigger events (OnTriggerEnter / OnTriggerExit) go to every component of
// both objects of a pair, disabled components included (as engines do, so
// that a contact can switch a behaviour on). A pair reports when at least one of the two is a
// trigger and at least one has a rigid body (a kinematic one counts); two
// colliders of the same rigid body never pair. The other side of an event is
// `other`; its object is other.gameObject().
//
// Placement: the volume sits at `center` (local space of the object) and
// follows the object's world position and rotation; its size is scaled by
// the transform's lossy scale (absolute per axis; a sphere uses the largest
// axis). The pose of every collider that is not the solid shape of a dynamic
// body is read from its transform before each physics step, so a collider
// moved by a parent, a tween or a direct write is where its transform says.
// `center`, BoxCollider::size and SphereCollider::radius may be written at
// any time; the next step uses the new volume whether or not the transform
// moved (a trigger grown over a resting object reports the enter, shrunk away
// from it the exit).
// A transform that is not finite (NaN or infinite position, rotation or
// scale) is reported once in the log and the collider keeps its last good
// pose (or stays out of Bullet until it has one).
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"

namespace platform {

class Rigidbody;
class PhysicsWorld;

namespace physics_detail {
struct ColliderProxy;
}

class Collider : public Component {
public:
    bool isTrigger = false;      // reports contacts, never pushes
    glm::vec3 center{0.f};       // offset of the volume from the object's origin, local units

    Collider() = default;
    // A copy (Instantiate) is a new collider that is not in any world yet.
    Collider(const Collider& o) : Component(o), isTrigger(o.isTrigger), center(o.center) {}
    Collider& operator=(const Collider&) = delete;
    ~Collider() override;

    // The rigid body this collider belongs to: the nearest Rigidbody on its own
    // object or, failing that, on the closest ancestor, counting only bodies
    // that are active and enabled (as mainstream engines attach child colliders
    // to a parent's body). Null for a static collider. Valid for this frame
    // only; keep a Ref across frames.
    Rigidbody* attachedRigidbody() const;

    // True while the collider is registered with the physics world (active,
    // enabled and not destroyed).
    bool inWorld() const { return proxy_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

    // ---- shape description used by the physics world ----
    enum class ShapeKind { Box, Sphere };
    virtual ShapeKind shapeKind() const = 0;
    // Box: full extents; sphere: (radius, radius, radius). Local units before
    // the transform's scale. Components that are zero, negative or not finite
    // are clamped to kMinimumExtent (box) / kMinimumRadius (sphere), with one
    // warning in the log per bad value.
    virtual glm::vec3 ShapeSize() const = 0;

    static constexpr float kMinimumExtent = 1e-3f;  // units
    static constexpr float kMinimumRadius = 5e-4f;  // units

private:
    friend class PhysicsWorld;
    physics_detail::ColliderProxy* proxy_ = nullptr;  // owned by the world
};

}  // namespace platform
