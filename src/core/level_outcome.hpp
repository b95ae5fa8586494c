#pragma once
// The common part of a level's start and end, shared by every game manager:
// showing the level number before the first frame, and the base Win and Lose
// (confetti, next level stored, state, haptic pulse, end screens).
//
// GameManager<T>::Start, Win and Lose call these. The screens manager and
// the level catalogue lie above the foundation: they fill the hooks below at
// start-up (ui/ex_ui_manager.cpp), and an empty hook, like a scene without a
// screens manager, does nothing. No guard against a second call here: the
// game manager's overrides hold it.
#include <functional>

#include "core/game_state.hpp"

namespace level_outcome {
struct Hooks {
    std::function<void()> showLevelNumber;          // the level label, before the first frame
    std::function<void()> enableConfetti;           // first step of a win
    std::function<void()> storeNextLevel;           // stored "level" := the catalogue's level + 1
    std::function<void(int stars)> showLevelComplete;
    std::function<void()> showGameOver;
};
// One set for the program (a function-local static: safe to fill from any
// static initialiser).
Hooks& hooks();

void BaseStart();
void BaseWin(GameState& state);
void BaseLose(GameState& state);
}  // namespace level_outcome
