/*
 * Keeps a body's settings and hands them to the PhysicsWorld, which owns the Bullet object reached
 * through proxy_. While that object exists and the body is dynamic, Bullet holds the real
 * velocity; otherwise velocity_ does. OnEnable registers the body and OnDisable takes it out. The
 * flag interpolating_ remembers whether Begin was called for the transform, so that each Begin
 * gets one End.
 */
#include "platform/physics/rigidbody.hpp"

#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/interpolation.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/physics_internal.hpp"

namespace platform {

// proxy_ and interpolating_ keep their defaults, so the copy is unregistered until its own
// OnEnable runs.
Rigidbody::Rigidbody(const Rigidbody& o)
    : Component(o),
      mass(o.mass),
      freezeRotation(o.freezeRotation),
      velocity_(o.velocity_),
      isKinematic_(o.isKinematic_),
      useGravity_(o.useGravity_),
      interpolation_(o.interpolation_) {}

Rigidbody::~Rigidbody() = default;

glm::vec3 Rigidbody::velocity() const {
    if (proxy_ && proxy_->rb && !isKinematic_) return physics_detail::ToGlm(proxy_->rb->getLinearVelocity());
    return velocity_;
}

void Rigidbody::SetVelocity(glm::vec3 v) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z)) {
        log::Warningf("physics: Rigidbody on '{}': SetVelocity({}, {}, {}) ignored, the velocity must be finite",
                      name(), v.x, v.y, v.z);
        return;
    }
    velocity_ = v;
    if (proxy_ && proxy_->rb && !isKinematic_) {
        proxy_->rb->setLinearVelocity(physics_detail::ToBt(v));
        // Bullet does not move a sleeping body, so without the wake-up the new velocity could have
        // no effect.
        proxy_->rb->activate(true);
    }
}

void Rigidbody::SetKinematic(bool k) {
    if (k == isKinematic_) return;
    // Must come before the flag flips: afterwards velocity() returns velocity_, which would still
    // hold an older value.
    if (proxy_ && proxy_->rb && !isKinematic_) velocity_ = physics_detail::ToGlm(proxy_->rb->getLinearVelocity());
    isKinematic_ = k;
    if (auto* w = engine().FindModule<PhysicsWorld>(); w && proxy_) w->BodyChanged(*this);
    // Physics stops (or starts) moving it from here: no mix with the steps before.
    if (interpolating_) engine().GetModule<TransformInterpolation>().Snap(transform());
}

void Rigidbody::SetInterpolation(RigidbodyInterpolation i) {
    interpolation_ = i;
    UpdateInterpolation();
}

void Rigidbody::UpdateInterpolation() {
    const bool want = interpolation_ == RigidbodyInterpolation::Interpolate && isActiveAndEnabled();
    if (want == interpolating_) return;
    interpolating_ = want;
    if (want) engine().GetModule<TransformInterpolation>().Begin(transform());
    else if (auto* m = engine().FindModule<TransformInterpolation>()) m->End(transform());
}

void Rigidbody::SetUseGravity(bool g) { useGravity_ = g; }

void Rigidbody::OnEnable() {
    engine().GetModule<PhysicsWorld>().Add(*this);
    UpdateInterpolation();
}

void Rigidbody::OnDisable() {
    // Remove also saves a dynamic body's live velocity in velocity_ before its Bullet object goes.
    if (auto* w = engine().FindModule<PhysicsWorld>()) w->Remove(*this);
    if (interpolating_) {
        interpolating_ = false;
        if (auto* m = engine().FindModule<TransformInterpolation>()) m->End(transform());
    }
}

}  // namespace platform
