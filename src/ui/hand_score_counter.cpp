#include "ui/hand_score_counter.hpp"

#include <algorithm>

#include "core/pretty_currency.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "run/ex_game_manager.hpp"

namespace tw = platform::tween;

PLATFORM_REGISTER_COMPONENT(HandScoreCounter, PLATFORM_FIELD(HandScoreCounter, label),
                            PLATFORM_FIELD(HandScoreCounter, popScale), PLATFORM_FIELD(HandScoreCounter, popTime));

void HandScoreCounter::LateUpdate() {
    EX_GameManager* gm = EX_GameManager::Instance();
    if (!gm || !label) return;
    std::string text = EX_GameManager::prettyCurrency(WholeUnits(gm->handScore), "$");
    if (shown_ && text == text_) return;
    label->text = text;
    text_ = std::move(text);
    if (shown_) Pop();
    shown_ = true;
}

void HandScoreCounter::Pop() {
    ++pops_;
    swell_.Kill();
    settle_.Kill();
    // Asset values reach here unfiltered: a pop never shrinks the counter,
    // never grows it past 4 times and lasts at most 3 s in all
    // (NaN reads as no pop: scale 1, no time).
    const float peak = popScale > 1.f ? std::min(popScale, 4.f) : 1.f;
    const float half = popTime > 0.f ? std::min(popTime, 1.f) : 0.f;
    platform::Ref<HandScoreCounter> self(this);
    const float rest = restScale;
    swell_ = tw::Scale(transform(), peak * rest, half).SetEase(tw::Ease::OutQuad).OnComplete([self, half, rest] {
        if (!self) return;
        self->settle_ = tw::Scale(self->transform(), rest, 2.f * half).SetEase(tw::Ease::OutQuad);
    });
}
