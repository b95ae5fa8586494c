// Field tables of the engine's own components (render data, UI image,
// physics, UI widgets) and of the types their fields use. Registered from
// ComponentRegistry::Get() itself rather than by static registrars, so that a
// program linking only this library still knows them.
//
// The Transform is not here: position, rotation and scale are keys of the
// object entry.
#include "platform/assets/component_registry.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/material.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "platform/ui/image.hpp"

namespace platform::assets::detail {

void RegisterPhysicsComponents(ComponentRegistry& r);  // engine_components_physics.cpp
void RegisterUiComponents(ComponentRegistry& r);       // engine_components_ui.cpp

void RegisterEngineComponents(ComponentRegistry& r) {
    r.AddStruct(MakeStructType<Material>("Material", {
        PLATFORM_FIELD(Material, name),
        PLATFORM_FIELD(Material, color),
        PLATFORM_ASSET_FIELD(Material, mainTexture),
        PLATFORM_FIELD(Material, mainTextureOffset),
        PLATFORM_FIELD(Material, mainTextureScale),
        PLATFORM_FIELD(Material, transparent),
        PLATFORM_FIELD(Material, emission),
    }));
    r.AddEnum(typeid(MeshKind), MakeEnumInfo<MeshKind>("MeshKind", {
        {"None", MeshKind::None}, {"Box", MeshKind::Box}, {"Cylinder", MeshKind::Cylinder},
        {"Sphere", MeshKind::Sphere}, {"Plane", MeshKind::Plane}, {"Quad", MeshKind::Quad},
        {"Rider", MeshKind::Rider}, {"Wheel", MeshKind::Wheel}, {"Note", MeshKind::Note},
    }));
    r.AddComponent(MakeComponentType<MeshRenderer>("MeshRenderer", {
        PLATFORM_FIELD(MeshRenderer, mesh),
        PLATFORM_FIELD(MeshRenderer, castShadows),
        // The shared material (a file is shared by every renderer naming it).
        PLATFORM_PROPERTY(MeshRenderer, material, &MeshRenderer::sharedMaterial, &MeshRenderer::SetMaterial),
    }));
    r.AddComponent(MakeComponentType<ParticleSystem>("ParticleSystem", {
        PLATFORM_FIELD(ParticleSystem, effect),
        PLATFORM_FIELD(ParticleSystem, color),
        PLATFORM_FIELD(ParticleSystem, lifetime),
        PLATFORM_FIELD(ParticleSystem, speed),
        PLATFORM_FIELD(ParticleSystem, size),
        PLATFORM_FIELD(ParticleSystem, burstOnAwake),
        PLATFORM_FIELD(ParticleSystem, loop),
        PLATFORM_FIELD(ParticleSystem, rate),
    }));
    r.AddComponent(MakeComponentType<Animator>("Animator", {
        PLATFORM_FIELD(Animator, flags),  // {"Idle": true, "Run": false}
    }));
    r.AddComponent(MakeComponentType<TextMesh>("TextMesh", {
        PLATFORM_FIELD(TextMesh, text),
        PLATFORM_FIELD(TextMesh, color),
        PLATFORM_FIELD(TextMesh, characterSize),
    }));
    r.AddComponent(MakeComponentType<Camera>("Camera", {
        PLATFORM_FIELD(Camera, fieldOfView),
        PLATFORM_FIELD(Camera, nearClip),
        PLATFORM_FIELD(Camera, farClip),
        PLATFORM_FIELD(Camera, backgroundColor),
    }));
    r.AddComponent(MakeComponentType<Light>("Light", {
        PLATFORM_FIELD(Light, color),
        PLATFORM_FIELD(Light, intensity),
        PLATFORM_FIELD(Light, ambient),
    }));
    r.AddComponent(MakeComponentType<ui::Image>("Image", {
        PLATFORM_ASSET_FIELD(ui::Image, sprite),
        PLATFORM_FIELD(ui::Image, color),
        PLATFORM_FIELD(ui::Image, fillAmount),
        PLATFORM_FIELD(ui::Image, raycastTarget),
    }));
    RegisterPhysicsComponents(r);
    RegisterUiComponents(r);
}

}  // namespace platform::assets::detail
