#pragma once
// RunWatch: what the simulator's summary adds about the level being played,
// beyond the game manager's own fields, watched frame by frame from outside
// the game (it changes nothing of the run):
//   "notesLost"   notes that left the stack at something other than a
//                 deposit, by what they met: {"card", "hand", "spinner",
//                 "handTrap", "atm"} (a front note taken, or the notes of a
//                 cut; "atm" counts the cuts at a cash machine a note behind
//                 the front touched; cut notes scatter ahead and may be
//                 collected again). A trap is a card or hand that moves.
//   "highestStep" the highest multiplier step the finish column lit (1 the
//                 lowest, 0 none)
//   "runSeconds"  game seconds from the run's start (Play) to its outcome
//                 (Win or Lose); null while it has none
//   "steps"       the level's multiplier steps: {"count": steps in the
//                 level, "lit": of those, the ones the rider hit,
//                 "underRider": the ones the rider stands in now (pressed
//                 in while it does), "offPlace": the largest distance, in
//                 world units, that any other step stands from where it stood
//                 when the level started (0 when every step the rider has
//                 left is back in its place)}
// All of the current load of the game scene: a new load starts them again.
#include <array>
#include <functional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>

#include "platform/engine/ref.hpp"
#include "run/ex_game_manager.hpp"
#include "run/multiplier.hpp"

namespace platform {
class Engine;
}

namespace app {

class RunWatch {
public:
    RunWatch();
    ~RunWatch();
    RunWatch(const RunWatch&) = delete;
    RunWatch& operator=(const RunWatch&) = delete;

    // After every frame of the run (frame: the run's frame count).
    void AfterFrame(platform::Engine& engine, long frame);
    // Adds the fields above to a summary.
    void AddTo(nlohmann::json& summary, platform::Engine& engine) const;

    static constexpr std::array<const char*, 5> kKinds{"card", "hand", "spinner", "handTrap", "atm"};

    // Called with every loss counted above: what took the notes, its index
    // in kKinds and how many (the map marks where).
    std::function<void(platform::GameObject& by, int kind, int notes)> onLoss;

private:
    platform::Ref<EX_GameManager> watched_;  // the manager whose notes are counted
    // The level's steps and where each stood when the watch first saw the level.
    std::vector<std::pair<platform::Ref<Multiplier>, glm::vec3>> steps_;
    std::array<long, kKinds.size()> lost_{};
    long playFrame_ = -1, endFrame_ = -1;
};

}  // namespace app
