// The common part of a level's start and end (level_outcome.hpp). The
// screens and the level number are reached through the hooks the screens
// manager fills; "level" is the only value of the outcome that survives the
// reload that follows an end screen.
#include "core/level_outcome.hpp"

#include "platform/audio/audio_module.hpp"
#include "platform/services/services.hpp"

namespace level_outcome {
namespace {
template <typename F, typename... Args>
void Call(const std::function<F>& hook, Args... args) {
    if (hook) hook(args...);
}
}  // namespace

Hooks& hooks() {
    static Hooks h;
    return h;
}

void BaseStart() { Call(hooks().showLevelNumber); }

void BaseWin(GameState& state) {
    Call(hooks().enableConfetti);
    // The next level is stored at the moment of winning.
    Call(hooks().storeNextLevel);
    state = GameState::Win;
    platform::Services::haptics().Pulse(platform::HapticKind::Success);
    platform::audio::Cue("win");
    // A win always awards three stars.
    Call(hooks().showLevelComplete, 3);
}

void BaseLose(GameState& state) {
    state = GameState::Lose;
    platform::Services::haptics().Pulse(platform::HapticKind::Failure);
    platform::audio::Cue("lose");
    Call(hooks().showGameOver);
}

}  // namespace level_outcome
