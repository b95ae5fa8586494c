#pragma once
// UpgradeShop: the upgrades of the start screen (core/upgrades.hpp), bought
// from the wallet. Two buttons, UpgradeIncomeButton and UpgradeStackButton,
// each show the upgrade's level and the next level's price in the game's
// money text; a button the wallet cannot pay (or at the last level, "MAX")
// is greyed and not interactable, so a press on it clicks nothing (and does
// not reach the play button behind it either). A purchase takes the price
// from the wallet, whose counter on the start screen (ui/money_counter)
// counts down to the new balance, and the button click cue plays as for
// every button.
//
// The starting stack: once the ride starts (the run enters Play: the first
// tap, or a restart from the pause menu), the rider is given the notes the
// stack level buys, copies of `note` taken into the stack as if collected,
// so they count in the hand score at the note's worth and ride, deposit and
// get cut like any other note. Nothing is given without the upgrade.
//
// Lives on the UI (templates/ui/screens.json, object Upgrades, which stays
// active through the ride; its buttons are under PlayButton/UpgradeButtons);
// the prices and steps are its `table` (data/upgrades.json). The note is a
// file path read when the first notes are given, not a reference: the
// screens load without the level's models, and a player without the upgrade
// never needs it.
#include <memory>
#include <string>

#include "core/upgrades.hpp"
#include "run/ex_game_manager.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/text.hpp"

class UpgradeShop : public platform::Component {
    PLATFORM_COMPONENT(UpgradeShop)

    std::shared_ptr<UpgradeTable> table;                  // editor: data/upgrades.json
    std::string note;  // editor: template file of a starting note ("templates/note.json"), read at the first ride with any
    platform::Ref<platform::ui::Button> incomeButton;     // editor
    platform::Ref<platform::ui::Text> incomeLevel;        // editor: "LV 2"
    platform::Ref<platform::ui::Text> incomePrice;        // editor: the next level's price, "1.2K" or "MAX"
    platform::Ref<platform::ui::Button> stackButton;      // editor
    platform::Ref<platform::ui::Text> stackLevel;         // editor
    platform::Ref<platform::ui::Text> stackPrice;         // editor

    void Start() override;
    void Update() override;
    void LateUpdate() override;

    // Button handlers (bound in the scene).
    void UpgradeIncomeButton();
    void UpgradeStackButton();

    // The notes given at the ride's start so far (tests).
    int notesGiven() const { return notesGiven_; }

private:
    void Buy(upgrades::Kind k);
    void Show();
    void GiveStartingNotes();

    platform::Ref<EX_GameManager> manager_;  // the scene's, once found
    bool rideStarted_ = false;
    int notesGiven_ = 0;
};
