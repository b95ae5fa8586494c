#pragma once
// BoxCollider: an oriented box of full extents `size` around `center`.
#include "platform/physics/collider.hpp"

namespace platform {

class BoxCollider : public Collider {
    PLATFORM_COMPONENT(BoxCollider)
    glm::vec3 size{1.f};  // full extents, local units (scaled by the lossy scale), each > 0

    ShapeKind shapeKind() const override { return ShapeKind::Box; }
    glm::vec3 ShapeSize() const override;

private:
    mutable glm::vec3 warnedSize_{1.f};  // last bad size reported, so a bad value warns once
};

}  // namespace platform
