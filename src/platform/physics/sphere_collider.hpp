#pragma once
// SphereCollider: a sphere of `radius` around `center`.
#include "platform/physics/collider.hpp"

namespace platform {

class SphereCollider : public Collider {
    PLATFORM_COMPONENT(SphereCollider)
    float radius = 0.5f;  // local units, scaled by the largest axis of the lossy scale, > 0

    ShapeKind shapeKind() const override { return ShapeKind::Sphere; }
    glm::vec3 ShapeSize() const override;

private:
    mutable float warnedRadius_ = 0.5f;
};

}  // namespace platform
