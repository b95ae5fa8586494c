#include "ui/tap_hint.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_state.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/rect_transform.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"

PLATFORM_REGISTER_COMPONENT(TapHint, PLATFORM_FIELD(TapHint, hint), PLATFORM_FIELD(TapHint, hand),
                            PLATFORM_FIELD(TapHint, dragDistance), PLATFORM_FIELD(TapHint, dragPeriod));

void TapHint::Start() {
    if (auto* r = hand ? hand->GetComponent<platform::ui::RectTransform>() : nullptr) {
        handHome_ = r->anchoredPosition;
        handHomeKnown_ = true;
    }
    LateUpdate();
}

void TapHint::LateUpdate() {
    // After the frame's updates: a press seen by the rider this frame takes
    // the hint down before the frame is drawn.
    // Found, never created (a probe must not make a manager); looked for
    // again once a load has replaced it.
    auto* gm = static_cast<EX_GameManager*>(gameManager_.Get());
    if (!gm || !gm->gameObject().activeInHierarchy()) {
        gm = engine().FindObjectOfType<EX_GameManager>();
        gameManager_ = gm;
    }
    const PlayerRunnerController* rider = gm ? gm->playerRunnerController.Get() : nullptr;
    const bool open = gm && (gm->state == GameState::Pause || gm->state == GameState::Play);
    waiting_ = open && rider && !rider->hasInitWalk() && !rider->reachedFinish();
    const bool dragging = waiting_ && gm->state == GameState::Play;
    Show(waiting_, dragging);
    if (!dragging || !handHomeKnown_) return;
    auto* r = hand->GetComponent<platform::ui::RectTransform>();
    if (!r) return;
    constexpr float kTwoPi = 6.2831853f;
    const float period = std::isfinite(dragPeriod) ? std::max(dragPeriod, 0.1f) : 1.4f;
    const float distance = std::isfinite(dragDistance) ? std::clamp(dragDistance, 0.f, 1080.f) : 0.f;
    const double t = engine().time().unscaledTime;
    const float phase = static_cast<float>(std::fmod(t, static_cast<double>(period))) / period;
    r->anchoredPosition = handHome_ + glm::vec2(distance * std::sin(kTwoPi * phase), 0.f);
}

void TapHint::Show(bool hintShown, bool handShown) {
    if (hint && hint->activeSelf() != hintShown) hint->SetActive(hintShown);
    if (hand && hand->activeSelf() != handShown) hand->SetActive(handShown);
}
