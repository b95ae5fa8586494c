#pragma once
// Autopilot: plays the game the way a person does. Before every frame it
// looks at the screen (bot/sight.hpp: what the camera shows; which panel is
// in front and its buttons) and queues that frame's pointer events into the engine's input,
// as a finger would: presses of the screens' buttons (at the centre of the
// button, like a trace's `press NAME`; on the start screen first the
// upgrades its `buys` choice takes, one press at a time, then PLAY), and during the run a press held down
// and dragged sideways in screen pixels, lifted and put down again near the
// middle when the finger nears the edge of the screen.
//
// Steering: every few frames (a person's reaction, 3 to 6 frames, drawn from
// the seed) it plans a line over what it sees ahead (planner.hpp) for its
// policy and drags so that the rider heads for that line. The drag assumes
// the game's usual feel of the pointer (kFeltSensitivity); a game set to
// another sensitivity still steers, more or less briskly.
//
// Use (the simulator, a soak run, a test), once per frame of an engine:
//
//   bot::Autopilot pilot({bot::Policy::careful, seed});
//   for (;;) { pilot.Act(engine); engine.Frame(1.f / 60.f); if (pilot.levelsEnded() >= 3) break; }
//
// A given policy, seed and game give the same presses every time: the only
// randomness is the autopilot's own generator, seeded by `seed`.
#include <cmath>
#include <cstdint>

#include <glm/glm.hpp>

#include "bot/buys.hpp"
#include "bot/policy.hpp"
#include "platform/engine/ref.hpp"

class PlayerRunnerController;  // run/player_runner_controller.hpp
class EX_UIManager;            // ui/ex_ui_manager.hpp

namespace platform {
class Engine;
}

namespace bot {

struct AutopilotOptions {
    Policy policy = Policy::careful;
    uint64_t seed = 1;
    bool goOn = true;  // after a level's end: press the next-level (or replay) button; false: stay on the end screen
    Buys buys = Buys::none;  // on the start screen, before PLAY: the upgrades it buys while affordable (bot/buys.hpp)
};

class Autopilot {
public:
    // The pointer factor the drag is sized for: the rider's sideways speed
    // per screen width of drag in a frame (the game's default feel).
    static constexpr float kFeltSensitivity = 800.f;

    explicit Autopilot(AutopilotOptions o = {});

    // Looks at the screen and queues this frame's pointer events. Call it
    // before each frame the engine runs.
    void Act(platform::Engine& engine);

    // End screens seen so far (a level won or lost), and of them the wins.
    int levelsEnded() const { return levelsEnded_; }
    int levelsWon() const { return levelsWon_; }
    // Frames this autopilot has acted in.
    long frames() const { return frame_; }
    Policy policy() const { return options_.policy; }
    // Where the last plan heads (world x), for overlays and tests.
    float targetX() const { return targetX_; }

private:
    enum class Screen { none, start, play, won, lost, revive };

    uint32_t Next();                       // the autopilot's own generator
    int Between(int lo, int hi);           // lo..hi inclusive
    float Jitter(float half);              // -half..half
    void Press(platform::Engine& engine, glm::vec2 at);
    void Release(platform::Engine& engine);
    void Steer(platform::Engine& engine);

    AutopilotOptions options_;
    uint64_t state_;
    long frame_ = 0;
    Screen screen_ = Screen::none;
    long screenSince_ = 0;  // frame the screen came up
    int waitFrames_ = 0;    // a person's pause before pressing that screen's button
    int levelsEnded_ = 0, levelsWon_ = 0;
    bool held_ = false;
    glm::vec2 pointer_{0.f};
    long nextPlan_ = 0;
    float targetX_ = 0.f;
    float aim_ = 0.f;          // a person's aim is a little off, per plan
    float lastRiderZ_ = 0.f;   // the rider's forward speed as seen, units per frame
    bool riderZKnown_ = false;
    float forwardPerFrame_ = 8.f / 60.f;
    platform::Ref<PlayerRunnerController> rider_;  // the rider, once found
    platform::Ref<EX_UIManager> screens_;          // the screens' manager, once found
    float lateral_ = 1.f;  // the sideways speed the plan assumes, units/s
    float shyUntilZ_ = -INFINITY;  // world z up to which obstacles are kept clear of (after a push back)
};

}  // namespace bot
