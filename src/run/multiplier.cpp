#include "run/multiplier.hpp"

#include "platform/assets/component_registry.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/data/renderer.hpp"

PLATFORM_REGISTER_COMPONENT(Multiplier, PLATFORM_FIELD(Multiplier, hit), PLATFORM_FIELD(Multiplier, greyColor));

void Multiplier::Start() {
    HomeZ();
    auto* renderer = GetComponent<platform::MeshRenderer>();
    if (!renderer) {
        // The scene validators refuse such a step; a step made in code without one just never changes colour.
        platform::log::Warningf("Multiplier: '{}' has no MeshRenderer; it cannot change colour", name());
        return;
    }
    renderer->material();  // this renderer's own instance from now on
    mat = renderer->sharedMaterial();
    mainColor = mat->color;
    mat->color = hit ? mainColor : greyColor;
}

void Multiplier::Hit() {
    hit = true;
    if (mat) mat->color = mainColor;
}
PLATFORM_METHOD(Multiplier, Hit);

float Multiplier::HomeZ() {
    if (!homeKnown_) {
        homeZ_ = transform().position().z;
        homeKnown_ = true;
    }
    return homeZ_;
}
