/*
 * Switches the in-play interface to its finish layout, once. Late updates look for the game
 * manager's finishLine; when it appears, the ride's elements are hidden, the counter is moved and
 * shrunk, and rising_ ends the polling for good.
 */
#include "ui/finish_hud.hpp"

#include <algorithm>

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/transform.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "ui/hand_score_counter.hpp"

PLATFORM_REGISTER_COMPONENT(FinishHud, PLATFORM_FIELD(FinishHud, hideOnRise), PLATFORM_FIELD(FinishHud, counter),
                            PLATFORM_FIELD(FinishHud, riseAnchor), PLATFORM_FIELD(FinishHud, risePosition),
                            PLATFORM_FIELD(FinishHud, riseScale));

void FinishHud::LateUpdate() {
    if (rising_) return;
    // Found, never created: a screens scene without a game has no rise.
    if (!gm_) gm_ = engine().FindObjectOfType<EX_GameManager>();
    if (!gm_ || !gm_->finishLine) return;
    rising_ = true;
    for (const auto& go : hideOnRise)
        if (go) go->SetActive(false);
    if (!counter) return;
    counter->anchorMin = riseAnchor;
    counter->anchorMax = riseAnchor;
    counter->anchoredPosition = risePosition;
    // 0.6 stays 0.6, 3 becomes 1 and 0.02 becomes 0.1.
    const float scale = riseScale >= 0.1f ? std::min(riseScale, 1.f) : 0.1f;  // NaN: the smallest
    platform::Transform& t = counter->transform();
    platform::tween::KillScale(t);  // a pop in flight would settle at the old size
    t.SetLocalScale(glm::vec3(scale, scale, 1.f));
    // Later pops must settle at the reduced size too, so the counter's script gets the same scale.
    if (auto* pop = counter->gameObject().GetComponent<HandScoreCounter>()) pop->restScale = scale;
}
