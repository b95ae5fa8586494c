// Weak stand-ins for the run start and outcome of EX_GameManager (Start, Win,
// Lose), which live with the stage indicators and analytics in a file of
// their own. They keep the class's vtable linkable while that file is not part
// of the build; its strong definitions replace these at link time.
//
// Until then: the start only sets the sway factor's starting value, and the
// outcome only moves the state once (no analytics, no stage indicators).
#include "stack/ex_game_manager.hpp"

__attribute__((weak)) void EX_GameManager::Start() {
    GameManager<EX_GameManager>::Start();
    followDelay = kFollowDelayBase;
}

__attribute__((weak)) void EX_GameManager::Win() {
    if (state == STATE::Lose || state == STATE::Win) return;
    GameManager<EX_GameManager>::Win();
}

__attribute__((weak)) void EX_GameManager::Lose() {
    if (state == STATE::Lose || state == STATE::Win) return;
    GameManager<EX_GameManager>::Lose();
}
