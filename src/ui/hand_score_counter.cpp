#include "ui/hand_score_counter.hpp"

#include <algorithm>
#include <cmath>

#include "core/pretty_currency.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "run/ex_game_manager.hpp"

namespace tw = platform::tween;

PLATFORM_REGISTER_COMPONENT(HandScoreCounter, PLATFORM_FIELD(HandScoreCounter, label),
                            PLATFORM_FIELD(HandScoreCounter, popScale), PLATFORM_FIELD(HandScoreCounter, popTime),
                            PLATFORM_FIELD(HandScoreCounter, countTime));

void HandScoreCounter::LateUpdate() {
    EX_GameManager* gm = EX_GameManager::Instance();
    if (!gm || !label) return;
    const long long score = WholeUnits(gm->handScore);
    if (!started_) {
        from_ = to_ = shown_ = score;
    } else if (score != to_) {
        from_ = shown_;
        to_ = score;
        elapsed_ = 0.f;
    }
    if (shown_ != to_) {
        // NaN reads 0: the new score at once.
        const float span = countTime > 0.f ? std::min(countTime, 2.f) : 0.f;
        elapsed_ += engine().time().deltaTime;
        const float t = span > 0.f ? std::min(elapsed_ / span, 1.f) : 1.f;
        const double eased = 1.0 - (1.0 - t) * (1.0 - t);  // OutQuad
        // In doubles: the saturated extremes of WholeUnits would overflow a
        // difference of integers; amounts that large land at once.
        const double gap = static_cast<double>(to_) - static_cast<double>(from_);
        shown_ = t >= 1.f || std::abs(gap) > 1e15 ? to_ : from_ + std::llround(gap * eased);
    }
    std::string text = EX_GameManager::prettyCurrency(shown_, "$");
    if (started_ && text == text_) return;
    label->text = text;
    text_ = std::move(text);
    if (started_) Pop();
    started_ = true;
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
