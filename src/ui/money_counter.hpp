#pragma once
// MoneyCounter: a money label of the menus that counts instead of jumping.
// It shows either the wallet (core/wallet.hpp) or, with `reward` set, the
// level's reward as "+1.2K" (EX_GameManager::levelReward), in the game's
// money text. Whenever the amount changes, the label counts from what it
// shows to the new amount in `countTime` s (easing out) after `delay` s.
//
// Where it starts: a reward counter from 0; a wallet counter with
// `fromLevelStart` from the wallet as the level started (the level-complete
// screen counts the reward into it); any other wallet counter shows the
// balance at once (the start screen).
//
// Menu time: counts on unscaled time, so that it runs on the start screen
// before the first tap; the counter only lives on screens shown outside the
// ride.
#include <string>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/ui/text.hpp"

class MoneyCounter : public platform::Component {
    PLATFORM_COMPONENT(MoneyCounter)

    platform::Ref<platform::ui::Text> label;  // editor: shows the money text
    bool reward = false;                      // the level's reward ("+N") instead of the wallet
    bool fromLevelStart = false;              // a wallet counter starts at the wallet of the level's start
    float delay = 0.f;                        // s before each count, 0..10 (outside: clamped)
    float countTime = 0.8f;                   // s of each count, 0..10 (outside: clamped; 0 jumps)

    void LateUpdate() override;

    // The amount the label shows now (tests).
    long long shown() const { return shown_; }

private:
    long long Target() const;

    bool started_ = false;
    long long from_ = 0, to_ = 0, shown_ = 0;
    float elapsed_ = 0.f;  // s since the present count was asked for (the delay included)
};
