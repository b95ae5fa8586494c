/*
 * Decides every frame, from the run's state and the rider's input, whether the line or the hand is
 * showing, and swings the hand along a sine. LateUpdate first makes sure it has a live game
 * manager, then checks for a steer, sets visibility and moves the hand. The steer flag and the
 * hold's start belong to one ride and are cleared when the manager is looked up again.
 */
#include "ui/tap_hint.hpp"

#include <algorithm>
#include <cmath>

#include "core/game_state.hpp"
#include "levels/ex_level_manager.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/rect_transform.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"
#include "ui/ex_ui_manager.hpp"

PLATFORM_REGISTER_COMPONENT(TapHint, PLATFORM_FIELD(TapHint, hint), PLATFORM_FIELD(TapHint, hand),
                            PLATFORM_FIELD(TapHint, caption),
                            PLATFORM_FIELD(TapHint, dragDistance), PLATFORM_FIELD(TapHint, dragPeriod),
                            PLATFORM_FIELD(TapHint, handLevels), PLATFORM_FIELD(TapHint, steerDistance));

// The scene's hand position has to be read before LateUpdate first moves the hand, since every
// later position is an offset from it.
void TapHint::Start() {
    if (auto* r = hand ? hand->GetComponent<platform::ui::RectTransform>() : nullptr) {
        handHome_ = r->anchoredPosition;
        handHomeKnown_ = true;
    }
    LateUpdate();
}

void TapHint::WatchSteer(const PlayerRunnerController& rider) {
    if (!rider.isHolding()) {
        holdKnown_ = false;
        return;
    }
    const float x = rider.lastPointerSample().x;  // the rider's own sample: what it steers by
    // The first sample of a hold only sets the origin. With the default 0.03, a press at 0.50
    // counts as a steer at 0.54 but not at 0.52; letting go forgets the origin, so short drags
    // don't add up.
    if (!holdKnown_) {
        holdX_ = x;
        holdKnown_ = true;
        return;
    }
    const float need = std::isfinite(steerDistance) ? std::clamp(steerDistance, 0.001f, 1.f) : 0.03f;
    if (std::abs(x - holdX_) >= need) steered_ = true;
}

void TapHint::LateUpdate() {
    // After the frame's updates: a press (or drag) seen by the rider this
    // frame takes the hint down before the frame is drawn.
    // Found, never created (a probe must not make a manager); looked for
    // again once a load has replaced it, which starts a new ride.
    auto* gm = static_cast<EX_GameManager*>(gameManager_.Get());
    if (!gm || !gm->gameObject().activeInHierarchy()) {
        gm = engine().FindObjectOfType<EX_GameManager>();
        gameManager_ = gm;
        steered_ = false;
        holdKnown_ = false;
        const auto* levels = engine().FindObjectOfType<EX_LevelManager>();
        const int level = levels ? levels->currentLevelNumber : engine().settings().GetInt("level", 0);
        // Levels count from 0, so the default of 1 gives the hand to level 0 only; a negative
        // stored number is treated as 0.
        handLevel_ = std::max(level, 0) < handLevels;
    }
    const PlayerRunnerController* rider = gm ? gm->playerRunnerController.Get() : nullptr;
    const bool open = gm && (gm->state == GameState::Pause || gm->state == GameState::Play);
    const bool riding = open && rider && !rider->reachedFinish() && !EndScreenUp();
    // Runs before handUp is worked out, so a steer hides the hand in the same frame.
    if (riding && gm->state == GameState::Play) WatchSteer(*rider);
    const bool lineUp = riding && !rider->hasInitWalk();
    const bool handUp = riding && handLevel_ && gm->state == GameState::Play && !steered_;
    waiting_ = lineUp || handUp;
    Show(lineUp && !handUp, handUp);
    if (!handUp || !handHomeKnown_) return;
    auto* r = hand->GetComponent<platform::ui::RectTransform>();
    if (!r) return;
    constexpr float kTwoPi = 6.2831853f;
    const float period = std::isfinite(dragPeriod) ? std::max(dragPeriod, 0.1f) : 1.4f;
    const float distance = std::isfinite(dragDistance) ? std::clamp(dragDistance, 0.f, 1080.f) : 0.f;
    // The remainder is taken in double so the swing stays smooth as the clock grows. With the
    // defaults, 1.75 s leaves 0.35 s, a phase of 0.25, and the hand is 160 units right of home.
    const double t = engine().time().unscaledTime;
    const float phase = static_cast<float>(std::fmod(t, static_cast<double>(period))) / period;
    r->anchoredPosition = handHome_ + glm::vec2(distance * std::sin(kTwoPi * phase), 0.f);
}

bool TapHint::EndScreenUp() {
    auto* ui = static_cast<EX_UIManager*>(screens_.Get());
    if (!ui || !ui->gameObject().activeInHierarchy()) {
        ui = engine().FindObjectOfType<EX_UIManager>();
        screens_ = ui;
    }
    if (!ui) return false;
    for (const auto* panel : {&ui->revivePanel, &ui->gameOverPanel, &ui->levelCompletePanel})
        if (*panel && (*panel)->activeInHierarchy()) return true;
    return false;
}

// SetActive is called only when an object's own flag differs, so a frame without a change switches
// nothing.
void TapHint::Show(bool hintShown, bool handShown) {
    if (hint && hint->activeSelf() != hintShown) hint->SetActive(hintShown);
    if (hand && hand->activeSelf() != handShown) hand->SetActive(handShown);
    if (caption && caption->activeSelf() != handShown) caption->SetActive(handShown);
}
