// Weak stand-ins for the level outcome (level_outcome.hpp) so the game links
// while level_outcome.cpp, which reaches the screens and the level catalogue,
// is not part of the build. The real definitions replace these at link time.
// They only move the state: no screens, no stored level, no haptic pulse.
#include "core/level_outcome.hpp"

namespace level_outcome {
__attribute__((weak)) void BaseStart() {}
__attribute__((weak)) void BaseWin(GameState& state) { state = GameState::Win; }
__attribute__((weak)) void BaseLose(GameState& state) { state = GameState::Lose; }
}  // namespace level_outcome
