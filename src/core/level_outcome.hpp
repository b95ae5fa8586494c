#pragma once
// The common part of a level's start and end, shared by every game manager:
// showing the level number before the first frame, and the base Win and Lose
// (confetti, next level stored, state, haptic pulse, end screens).
//
// GameManager<T>::Start, Win and Lose call these. They reach the screens
// manager and the level catalogue, so they live in level_outcome.cpp, which
// includes those; this header keeps GameManager<T> free of them. No guard
// against a second call here: the game manager's overrides hold it.
#include "core/game_state.hpp"

namespace level_outcome {
void BaseStart();
void BaseWin(GameState& state);
void BaseLose(GameState& state);
}  // namespace level_outcome
