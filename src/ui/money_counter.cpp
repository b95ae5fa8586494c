/*
 * Each LateUpdate polls Target for the amount due, so nothing has to announce a change. A
 * differing amount restarts the count; the shown amount then moves along its curve and is written
 * to the label.
 */
#include "ui/money_counter.hpp"

#include <algorithm>
#include <cmath>

#include "core/pretty_currency.hpp"
#include "core/wallet.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "run/ex_game_manager.hpp"

PLATFORM_REGISTER_COMPONENT(MoneyCounter, PLATFORM_FIELD(MoneyCounter, label), PLATFORM_FIELD(MoneyCounter, reward),
                            PLATFORM_FIELD(MoneyCounter, fromLevelStart), PLATFORM_FIELD(MoneyCounter, delay),
                            PLATFORM_FIELD(MoneyCounter, countTime));

namespace {
// Asset values reach here unfiltered; NaN reads 0.
float Seconds(float s) { return s > 0.f ? std::min(s, 10.f) : 0.f; }
}  // namespace

long long MoneyCounter::Target() const {
    if (reward) {
        // Found, never created: a counter must not make a game manager.
        const EX_GameManager* gm = engine().FindObjectOfType<EX_GameManager>();
        return gm ? gm->levelReward : 0;
    }
    return wallet::Balance(engine().settings());
}

void MoneyCounter::LateUpdate() {
    const long long target = Target();
    if (!started_) {
        started_ = true;
        long long start = target;
        if (reward) {
            start = 0;
        } else if (fromLevelStart) {
            const EX_GameManager* gm = engine().FindObjectOfType<EX_GameManager>();
            // Capped at the target, so the first count never runs downwards: 500 at the start with
            // 300 now begins at 300.
            if (gm) start = std::min(gm->walletAtStart, target);
        }
        // With to_ at the start too, a differing target begins its count below in this same frame.
        from_ = to_ = shown_ = start;
    }
    if (target != to_) {
        from_ = shown_;
        to_ = target;
        elapsed_ = 0.f;
    }
    if (shown_ != to_) {
        elapsed_ += engine().time().unscaledDeltaTime;
        const float wait = Seconds(delay), span = Seconds(countTime);
        // Stays 0 through the delay. With delay 0.5 and countTime 0.8, 0.9 s gives t 0.5, eased
        // 0.75: 0 to 1000 shows 750.
        const float t = span > 0.f ? std::clamp((elapsed_ - wait) / span, 0.f, 1.f) : (elapsed_ >= wait ? 1.f : 0.f);
        const double eased = 1.0 - (1.0 - t) * (1.0 - t);  // OutQuad
        // Assigning to_ lands exactly, free of double rounding.
        shown_ = t >= 1.f ? to_
                          : from_ + static_cast<long long>(std::floor(static_cast<double>(to_ - from_) * eased));
    }
    if (!label) return;
    std::string text = EX_GameManager::prettyCurrency(shown_, "$");
    label->text = reward ? "+" + text : text;
}
