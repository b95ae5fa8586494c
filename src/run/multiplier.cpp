#include "run/multiplier.hpp"

#include "platform/assets/component_registry.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/tween/tween.hpp"

namespace {
constexpr float kLabelPopScale = 1.7f;  // peak size of a lit step's label, times its own
constexpr float kLabelPopTime = 0.1f;   // s of the swell; it settles in twice that
}  // namespace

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
    PopLabel();
}

void Multiplier::PopLabel() {
    namespace tw = platform::tween;
    platform::Transform* label = transform().Find("Label");
    if (!label) return;
    if (!labelScaleKnown_) {
        labelScale_ = label->localScale();
        labelScaleKnown_ = true;
    }
    // The rider reads the multiplier it reaches by this swell, beside the column.
    tw::KillScale(*label);
    const platform::Ref<platform::Transform> ref(label);
    const glm::vec3 rest = labelScale_;
    tw::Scale(*label, rest * kLabelPopScale, kLabelPopTime).OnComplete([ref, rest] {
        if (ref) tw::Scale(*ref, rest, 2.f * kLabelPopTime);
    });
}
PLATFORM_METHOD(Multiplier, Hit);

float Multiplier::HomeZ() {
    if (!homeKnown_) {
        homeZ_ = transform().position().z;
        homeKnown_ = true;
    }
    return homeZ_;
}
