#pragma once
// The common part of a level's start and end, shared by every game manager:
// showing the level number before the first frame, and the base Win and Lose
// (confetti, next level stored, state, haptic pulse, end screens).
//
// GameManager<T>::Start, Win and Lose call these. They reach the screens
// manager and the level catalogue, so they are defined with those
// (level_outcome.cpp); until that file is built into the game, the weak
// fallbacks of level_outcome_fallback.cpp keep the game linking and only
// move `state`.
#include "core/game_state.hpp"

namespace level_outcome {
void BaseStart();
void BaseWin(GameState& state);
void BaseLose(GameState& state);
}  // namespace level_outcome
