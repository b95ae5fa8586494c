#include "camera/conveyer_belt.hpp"

#include "core/scene_checks.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/data/renderer.hpp"

// The belt always writes its renderer's own material instance (material()
// copies the shared asset on first use), so two belts built from one material
// scroll independently and the asset itself never changes.

void ConveyerBelt::OnEnable() {
    if (offsetRead_) return;
    offsetRead_ = true;
    if (auto* r = GetComponent<platform::Renderer>()) offset = r->material().mainTextureOffset;
    else platform::log::Warningf("ConveyerBelt: '{}' has no renderer; nothing scrolls", name());
}

void ConveyerBelt::Update() {
    auto* r = GetComponent<platform::Renderer>();
    if (!r) return;
    // No wrap-around: x keeps decreasing for as long as the belt exists, so
    // the texture sampler's repeat does the wrapping.
    offset.x -= engine().time().deltaTime;
    r->material().mainTextureOffset = offset;
}

// `offset` is not a scene value: it is read from the material when the belt is first enabled.
PLATFORM_REGISTER_COMPONENT(ConveyerBelt);

// What a scene must give it (core/scene_checks.hpp).
namespace {
const bool kSceneNeeds = scene_checks::Add<ConveyerBelt>([](const ConveyerBelt& belt, scene_checks::Need& need) {
    need.That(belt.GetComponent<platform::Renderer>() != nullptr, "material",
              "a belt scrolls its own renderer's material: add a MeshRenderer to its object");
});
}  // namespace
