// The common part of a level's start and end (level_outcome.hpp). The screens
// manager is reached through its single-instance accessor, the level number
// through the level catalogue; "level" is the only value of the outcome that
// survives the reload that follows an end screen.
#include "core/level_outcome.hpp"

#include <limits>

#include "core/dp_manager.hpp"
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
    // The next level is stored at the moment of winning; the highest number
    // stays where it is instead of wrapping round to the lowest.
    const int n = ui_manager_detail::CurrentLevelNumber();
    ui_manager_detail::StoreLevel(n == std::numeric_limits<int>::max() ? n : n + 1);
    state = GameState::Win;
    platform::Services::haptics().Pulse(platform::HapticKind::Success);
    // A win always awards three stars.
    if (ui) ui->ShowLevelCompletePanel(3);
}

void BaseLose(GameState& state) {
    state = GameState::Lose;
    platform::Services::haptics().Pulse(platform::HapticKind::Failure);
    if (EX_UIManager* ui = EX_UIManager::Instance()) ui->ShowGameOverPanel();
}

}  // namespace level_outcome
