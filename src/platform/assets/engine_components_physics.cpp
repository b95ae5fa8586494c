// Field tables of the physics components.
#include "platform/assets/component_registry.hpp"
#include "platform/engine/interpolation.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"

namespace platform::assets::detail {

// Registers the colliders, the rigidbody, the interpolator and the interpolation enum in the
// registry passed in by RegisterEngineComponents. Collider fields are written straight into their
// members, while most rigidbody values go through setters.
void RegisterPhysicsComponents(ComponentRegistry& r) {
    // The names here are lower case, unlike those of MeshKind and TextAlignment.
    r.AddEnum(typeid(RigidbodyInterpolation), MakeEnumInfo<RigidbodyInterpolation>("RigidbodyInterpolation", {
        {"none", RigidbodyInterpolation::None},
        {"interpolate", RigidbodyInterpolation::Interpolate},
    }));
    // Interpolates a transform that game code moves in FixedUpdate; no fields.
    r.AddComponent(MakeComponentType<Interpolator>("Interpolator", {}));
    r.AddComponent(MakeComponentType<BoxCollider>("BoxCollider", {
        PLATFORM_FIELD(BoxCollider, isTrigger),
        PLATFORM_FIELD(BoxCollider, center),
        PLATFORM_FIELD(BoxCollider, size),
    }));
    r.AddComponent(MakeComponentType<SphereCollider>("SphereCollider", {
        PLATFORM_FIELD(SphereCollider, isTrigger),
        PLATFORM_FIELD(SphereCollider, center),
        PLATFORM_FIELD(SphereCollider, radius),
    }));
    // Fields are applied in this order, so SetKinematic and SetUseGravity run before SetVelocity
    // even if the file lists velocity first. A property whose value fails to read leaves its
    // setter uncalled, so the body keeps its earlier state.
    r.AddComponent(MakeComponentType<Rigidbody>("Rigidbody", {
        PLATFORM_FIELD(Rigidbody, mass),
        PLATFORM_FIELD(Rigidbody, freezeRotation),
        PLATFORM_PROPERTY(Rigidbody, isKinematic, &Rigidbody::isKinematic, &Rigidbody::SetKinematic),
        PLATFORM_PROPERTY(Rigidbody, useGravity, &Rigidbody::useGravity, &Rigidbody::SetUseGravity),
        PLATFORM_PROPERTY(Rigidbody, velocity, &Rigidbody::velocity, &Rigidbody::SetVelocity),
        PLATFORM_PROPERTY(Rigidbody, interpolation, &Rigidbody::interpolation, &Rigidbody::SetInterpolation),
    }));
}

}  // namespace platform::assets::detail
