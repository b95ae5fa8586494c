#pragma once
// The level's reward: what the finish reached. The pile's notes times the
// multiplier of the highest step the column lit (the label the player saw
// light up, "x2.5" is 2.5), x1 when the rider lit none. Added to the wallet
// (core/wallet.hpp) on a win and counted up on the level-complete screen.
// The reward board over the tower keeps its own text (3 x the pile).
#include <string_view>

#include "platform/engine/engine.hpp"

class EX_GameManager;  // run/ex_game_manager.hpp

// pileNotes x multiplier in whole currency units, rounded down. A pile of no
// notes (or fewer) pays 0; a multiplier that is not a finite number above 0
// counts as x1 (a step with a broken label still paid what the pile is
// worth); the product saturates at the long long limit.
long long FinishReward(long long pileNotes, float multiplier);

namespace finish_reward {

// The multiplier a step's label shows: "x2.5" -> 2.5, "X4" -> 4, "3" -> 3.
// A label that is not a positive number after an optional x reads 1.
float LabelMultiplier(std::string_view label);

// The multiplier of the highest lit step (by world height) of the scene:
// its child "Label"'s 3D text read by LabelMultiplier; 1 when no step is lit
// or the lit step has no label.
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
