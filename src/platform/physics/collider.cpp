/*
 * Ties colliders to the physics world and gives it usable shape sizes. Enabling adds a collider to
 * the world and disabling removes it, while the size queries replace bad extents in their result
 * only, leaving the public fields as written.
 */
#include "platform/physics/collider.hpp"

#include <cmath>
#include <cstring>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/physics_world.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"

namespace platform {

Collider::~Collider() = default;

Rigidbody* Collider::attachedRigidbody() const {
    // Starts at the collider's own object, so its body wins over an ancestor's; an inactive or
    // disabled body is passed over and the climb continues.
    for (Transform* t = &transform(); t; t = t->parent())
        for (auto* rb : t->gameObject().GetComponents<Rigidbody>())
            if (rb->isActiveAndEnabled()) return rb;
    return nullptr;
}

void Collider::OnEnable() { engine().GetModule<PhysicsWorld>().Add(*this); }

void Collider::OnDisable() {
    // The lookup can yield null, in which case there is nothing to leave.
    if (auto* w = engine().FindModule<PhysicsWorld>()) w->Remove(*this);
}

namespace {
bool GoodExtent(float v) { return std::isfinite(v) && v > 0.f; }
// Bitwise, so that a NaN value counts as already reported.
template <class T>
bool SameBits(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
}  // namespace

glm::vec3 BoxCollider::ShapeSize() const {
    glm::vec3 s = size;
    bool bad = false;
    // Each axis is judged alone: (2, 0, 3) becomes (2, 0.001, 3).
    for (int i = 0; i < 3; ++i)
        if (!GoodExtent(s[i])) {
            s[i] = kMinimumExtent;
            bad = true;
        }
    // A good size does not clear the record, so the same bad size coming back later stays silent.
    if (bad && !SameBits(warnedSize_, size)) {
        warnedSize_ = size;
        log::Warningf("physics: BoxCollider on '{}': size ({}, {}, {}) has a zero, negative or non-finite extent; "
                      "using {} for it (sizes are full extents > 0)",
                      name(), size.x, size.y, size.z, kMinimumExtent);
    }
    return s;
}

glm::vec3 SphereCollider::ShapeSize() const {
    if (GoodExtent(radius)) return glm::vec3(radius);
    if (!SameBits(warnedRadius_, radius)) {
        warnedRadius_ = radius;
        log::Warningf("physics: SphereCollider on '{}': radius {} is zero, negative or not finite; using {}",
                      name(), radius, kMinimumRadius);
    }
    return glm::vec3(kMinimumRadius);
}

}  // namespace platform
