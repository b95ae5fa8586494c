#include "bot/autopilot.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <string_view>

#include "bot/planner.hpp"
#include "bot/sight.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/ui_system.hpp"
#include "run/player_runner_controller.hpp"
#include "ui/front_screen.hpp"

namespace bot {

namespace {

using Pointer = platform::Input::EventKind;

constexpr float kSteerGain = 6.f;         // sideways speed asked per unit off the line, 1/s
constexpr float kFingerEdge = 0.12f;      // of the screen's width: nearer the edge the finger is lifted
constexpr int kPlanAhead = 1;             // slices ahead of the front whose line the rider heads for
constexpr float kAimHalf = 0.08f;         // world units a person's aim is off, either way
constexpr int kReactMin = 3, kReactMax = 6;        // frames between two plans
constexpr int kStartWaitMin = 12, kStartWaitMax = 36;  // frames before the first tap
constexpr int kEndWaitMin = 40, kEndWaitMax = 90;      // frames on an end screen before going on
// After a push back a person keeps clear of obstacles until well past the
// place it happened (world units beyond it).
constexpr float kShyDistance = 4.f;
constexpr float kShyWorth = -6.f;         // what meeting an obstacle is worth meanwhile, income units
constexpr float kShyMargin = 0.3f;        // and the room kept from it, world units

// The centre of the active, enabled button whose object has this name.
std::optional<glm::vec2> ButtonCentre(platform::Engine& engine, std::string_view name) {
    auto& ui = engine.GetModule<platform::ui::UISystem>();
    for (platform::ui::Button* b : engine.FindObjectsOfType<platform::ui::Button>()) {
        if (!b->enabled() || b->gameObject().name != name) continue;
        if (const auto r = ui.ScreenRect(b->gameObject())) return (r->min + r->max) * 0.5f;
    }
    return std::nullopt;
}

}  // namespace

Autopilot::Autopilot(AutopilotOptions o) : options_(o), state_(o.seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

uint32_t Autopilot::Next() {
    // splitmix64: the same numbers on every platform and standard library.
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return static_cast<uint32_t>((z ^ (z >> 31)) >> 32);
}

int Autopilot::Between(int lo, int hi) { return lo + static_cast<int>(Next() % static_cast<uint32_t>(hi - lo + 1)); }

float Autopilot::Jitter(float half) { return (static_cast<float>(Next()) / 4294967295.f * 2.f - 1.f) * half; }

void Autopilot::Press(platform::Engine& engine, glm::vec2 at) {
    engine.input().Queue(Pointer::Down, at);
    engine.input().Queue(Pointer::Up, at);
}

void Autopilot::Release(platform::Engine& engine) {
    if (!held_) return;
    engine.input().Queue(Pointer::Up, pointer_);
    held_ = false;
}

void Autopilot::Act(platform::Engine& engine) {
    ++frame_;
    // The screen by the panel in front, and its buttons.
    const std::string_view panel = FrontScreenName(engine, screens_);
    const Screen now = panel == "levelComplete" ? Screen::won
                       : panel == "gameOver"    ? Screen::lost
                       : panel == "revive"      ? Screen::revive
                       : panel == "start"       ? Screen::start
                       : panel == "play"        ? Screen::play
                                                : Screen::none;
    if (now != screen_) {
        screen_ = now;
        screenSince_ = frame_;
        waitFrames_ = now == Screen::start ? Between(kStartWaitMin, kStartWaitMax) : Between(kEndWaitMin, kEndWaitMax);
        if (now == Screen::won || now == Screen::lost) {
            ++levelsEnded_;
            if (now == Screen::won) ++levelsWon_;
        }
        if (now != Screen::play) Release(engine);
        riderZKnown_ = false;
    }
    if (now == Screen::play) {
        Steer(engine);
        return;
    }
    if (now == Screen::none || frame_ - screenSince_ < waitFrames_) return;
    if (now != Screen::start && !options_.goOn) return;
    // Upgrades first, one press per look, as long as the choice finds one it can pay.
    if (now == Screen::start)
        if (const auto upgrade = UpgradeToBuy(engine, options_.buys))
            if (const auto button = ButtonCentre(engine, *upgrade)) {
                Press(engine, *button);
                screenSince_ = frame_;
                return;
            }
    // The button that goes on from this screen; it may come up a moment
    // after the panel (the next-level button does).
    const char* name = now == Screen::start ? "PlayButton"
                       : now == Screen::won  ? "NextButton"
                       : now == Screen::lost ? "ReplayButton"
                                             : "SkipButton";
    if (const auto button = ButtonCentre(engine, name)) {
        Press(engine, *button);
        // Pressed once; the same screen still up later gets another look.
        screenSince_ = frame_;
    }
}

void Autopilot::Steer(platform::Engine& engine) {
    // The rider, found once and then followed with the eye; the whole view
    // is taken in only when a plan is made.
    PlayerRunnerController* rider = rider_.Get();
    if (!rider) {
        rider = engine.FindObjectOfType<PlayerRunnerController>();
        rider_ = platform::Ref<PlayerRunnerController>(rider);
    }
    if (!rider) {
        Release(engine);
        return;
    }
    const glm::vec3 at = rider->transform().position();
    if (riderZKnown_) {
        const float dz = at.z - lastRiderZ_;
        if (dz > 1e-4f && dz < 1.f) forwardPerFrame_ = dz;
        // Thrown back by an obstacle: whatever the policy, a person keeps
        // clear of obstacles for a while rather than ride into one again.
        if (dz < -0.01f) shyUntilZ_ = std::max(shyUntilZ_, lastRiderZ_ + kShyDistance);
    }
    lastRiderZ_ = at.z;
    riderZKnown_ = true;

    PolicyWorths worths = WorthsOf(options_.policy);
    if (at.z < shyUntilZ_) {
        worths.obstacleFixed = std::min(worths.obstacleFixed, kShyWorth);
        worths.dangerMargin = std::max(worths.dangerMargin, kShyMargin);
    }
    if (frame_ >= nextPlan_) {
        const View view = Look(engine);
        if (!view.riderSeen) {
            Release(engine);
            return;
        }
        const float secondsPerSlice = 1.f / (forwardPerFrame_ * 60.f);
        const Plan plan = PlanLine(view, worths, secondsPerSlice);
        aim_ = Jitter(kAimHalf);
        targetX_ = plan.line[std::min<size_t>(kPlanAhead, plan.line.size() - 1)];
        lateral_ = plan.lateralSpeed;
        nextPlan_ = frame_ + Between(kReactMin, kReactMax);
    }

    const int w = engine.input().screenWidth(), h = engine.input().screenHeight();
    const glm::vec2 middle(static_cast<float>(w) * 0.5f, static_cast<float>(h) * 0.5f);
    if (!held_) {
        // Put the finger down; it drags from the next frame on.
        pointer_ = middle;
        engine.input().Queue(Pointer::Down, pointer_);
        held_ = true;
        return;
    }
    const float want = std::clamp(kSteerGain * (targetX_ + aim_ - at.x), -lateral_, lateral_);
    const float dx = want / kFeltSensitivity * static_cast<float>(w);
    const float x = pointer_.x + dx;
    if (x < kFingerEdge * static_cast<float>(w) || x > (1.f - kFingerEdge) * static_cast<float>(w)) {
        Release(engine);  // lifted here, down again in the middle next frame
        return;
    }
    if (dx == 0.f) return;
    pointer_.x = x;
    engine.input().Queue(Pointer::Move, pointer_);
}

}  // namespace bot
