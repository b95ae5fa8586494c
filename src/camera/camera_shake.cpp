/*
 * Plays a timed shake by writing a camera's view offset once per frame. Shake stores the strength
 * and restarts the clock, LateUpdate advances that clock and passes it to the pure Offset
 * function, and a duration of zero is the shared sign that nothing is running.
 */
#include "camera/camera_shake.hpp"

#include <algorithm>
#include <cmath>

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/render/data/camera.hpp"

PLATFORM_REGISTER_COMPONENT(CameraShake);

namespace camera_shake {

glm::vec3 Offset(float elapsed, float duration, float amplitude) {
    // The comparisons are negated so that NaN, which fails every comparison, also lands in the
    // zero result.
    if (!(duration > 0.f) || !(amplitude > 0.f) || !(elapsed >= 0.f) || elapsed >= duration) return glm::vec3(0.f);
    constexpr float kTwoPi = 6.2831853f;
    constexpr float kAcrossHz = 23.f;  // unrelated to kUpHz, so the path never repeats within a shake
    constexpr float kUpHz = 17.f;
    const float left = 1.f - elapsed / duration;
    // Squaring makes the fade steep at first: halfway through, left is 0.5 and the strength is
    // down to 0.25.
    const float decay = left * left;
    return amplitude * decay *
           glm::vec3(std::sin(kTwoPi * kAcrossHz * elapsed), 0.7f * std::sin(kTwoPi * kUpHz * elapsed + 1.f), 0.f);
}

}  // namespace camera_shake

namespace {
float Clamped(float v, float hi) { return v > 0.f ? std::min(v, hi) : 0.f; }  // NaN reads 0
}  // namespace

void CameraShake::Shake(float amplitude, float duration) {
    const float a = Clamped(amplitude, 1.f), d = Clamped(duration, 2.f);
    if (a <= 0.f || d <= 0.f) return;
    // Must run before duration_ is overwritten, since shaking() reads it. The larger strength is
    // taken from the stored, undecayed value: 0.3 asked for during a 0.8 shake restarts at 0.8.
    amplitude_ = shaking() ? std::max(amplitude_, a) : a;
    duration_ = d;
    elapsed_ = 0.f;
    ++shakes_;
}

void CameraShake::LateUpdate() {
    auto* camera = GetComponent<platform::Camera>();
    if (!shaking()) return;
    elapsed_ += engine().time().deltaTime;
    if (elapsed_ >= duration_) {
        // With the duration zeroed, the Offset call below returns zero, so this last write
        // recentres the view; later frames return early and leave viewOffset alone.
        duration_ = 0.f;
        elapsed_ = 0.f;
    }
    if (camera) camera->viewOffset = camera_shake::Offset(elapsed_, duration_, amplitude_);
}

CameraShake* CameraShake::OnMainCamera(platform::Engine& engine) {
    platform::Camera* c = platform::Camera::main(engine);
    if (!c) return nullptr;
    platform::GameObject& go = c->gameObject();
    if (auto* shake = go.GetComponent<CameraShake>()) return shake;
    return go.AddComponent<CameraShake>();
}
