#pragma once
// The level's reward: what the finish reached. The pile's notes times the
// multiplier of the highest step the column lit (the label the player saw
// light up, "x2.5" is 2.5), x1 when the rider lit none. Added to the wallet
// (core/wallet.hpp) on a win and counted up on the level-complete screen.
// The reward board over the tower keeps its own text (3 x the pile).
#include <string_view>

#include "platform/engine/engine.hpp"

class EX_GameManager;  // run/ex_game_manager.hpp

// pileNotes x multiplier, rounded to the nearest whole note. Nothing for an
// empty (or negative) pile or a multiplier that is not above 0 (NaN
// included); saturates at the largest long long instead of overflowing.
long long FinishReward(long long pileNotes, float multiplier);

namespace finish_reward {

// The multiplier a step's label shows: "x2.5" -> 2.5, "X4" -> 4, "3" -> 3.
// A label that is not a positive number after an optional x reads 1.
float LabelMultiplier(std::string_view label);

// The largest multiplier among the lit steps of the scene (the column lights
// them from the ground up, so it is the highest one's): each step's child
// "Label" 3D text read by LabelMultiplier; 1 when no step is lit. The reward
// board over the tower (ui/reward_board.cpp) reads the same.
float LitMultiplier(const platform::Engine& engine);

// The reward of the run the game manager is finishing: FinishReward of its
// pile (moneyHs) and the lit multiplier of its scene.
long long LevelReward(const EX_GameManager& gm);

// The rewarded ad's bonus on the level-complete screen: the won level's
// reward times kBonusFactor, once per level.
inline constexpr int kBonusFactor = 3;

// When the level is won and its bonus not yet taken: the wallet gains the
// reward (kBonusFactor - 1) times more, levelReward becomes kBonusFactor
// times itself and the bonus is taken (bonusTaken). Otherwise nothing.
// Returns whether it paid.
bool GrantBonus(EX_GameManager& gm);

}  // namespace finish_reward
