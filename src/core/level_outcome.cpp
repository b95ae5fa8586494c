// The common part of a level's start and end (level_outcome.hpp). The screens
// manager is reached through its single-instance accessor, the level number
// through the level catalogue; "level" is the only value of the outcome that
// survives the reload that follows an end screen.
#include "core/level_outcome.hpp"

#include "core/dp_manager.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/engine/engine.hpp"
#include "platform/services/services.hpp"
#include "ui/ex_ui_manager.hpp"

namespace level_outcome {

void BaseStart() {
    if (EX_UIManager* ui = EX_UIManager::Instance()) ui->SetLevelNumber();
}

void BaseWin(GameState& state) {
    EX_UIManager* ui = EX_UIManager::Instance();
    if (ui) ui->ConfettiEnable();
    // The next level is stored at the moment of winning.
    ui_manager_detail::StoreLevel(ui_manager_detail::CurrentLevelNumber() + 1);
    state = GameState::Win;
    platform::Services::haptics().Pulse(platform::HapticKind::Success);
    platform::audio::Cue("win");
    // A win always awards three stars.
    if (ui) ui->ShowLevelCompletePanel(3);
}

void BaseLose(GameState& state) {
    state = GameState::Lose;
    platform::Services::haptics().Pulse(platform::HapticKind::Failure);
    platform::audio::Cue("lose");
    if (EX_UIManager* ui = EX_UIManager::Instance()) ui->ShowGameOverPanel();
}

}  // namespace level_outcome
