// tillrider soak: reloads the game scene --loads times through the game's own
// loop and fails when the process grows with the number of loads.
//
// The run starts as the phone does, in the start scene, whose loader loads
// the game scene. Each load of it is played the same way: once the loading
// screen has gone, the start screen's play button is pressed (the first tap),
// then the pilot rides for at most --seconds of game time. A level that ends
// before is left through its end screen, as a player does: the level-complete
// screen's next-level button (the catalogue moves on), or the game-over
// screen's replay button (the same level again; a revive screen is skipped).
// A level still running when the time is up is left as the level designers'
// buttons do: the next level of the catalogue (after the last, the first) is
// stored and the screens' home reload loads the game scene again. Every load
// goes through the loader, its loading screen and, from the end screens, the
// interstitial of the simulated ads SDK.
//
// At every completed load the resident memory, the open file descriptors and
// the engine's object counts are sampled; every frame is timed (wall time).
// Every --every loads (100) and at the end a row of the table is printed:
// the highest value of each figure in that window, its longest frame and its
// tenth longest (the one judged).
// The first window is the warm-up; a later one that goes past its peaks by
// more than the allowances (soak_figures.hpp, with the reasons) fails the run:
// a message per figure on stderr and exit status 1. The last line of stdout is
// one JSON object for scripts and tests:
//
//   {"loads": 1000, "every": 100, "seconds": 30.0, "frames": 123456, "wallSeconds": 321.5,
//    "windows": [{"firstLoad": 1, "lastLoad": 100, "rssMiB": 80.1, "fds": 6, "gameObjects": 4000,
//                 "liveObjects": 21000, "slots": 30000, "longestFrameMs": 14.2, "tenthFrameMs": 6.1}, ...],
//    "limits": {... the same figures: the most a later window may reach ...},
//    "left": {"NextButton": 200, "ReplayButton": 0, "SkipButton": 0, "movedOn": 800},
//    "judged": true, "memoryJudged": true, "growth": []}
//
// "left" counts how the levels were left (the end screens' buttons, or moved
// on when the time was up). A window should hold every level of the
// catalogue (ten) at least once, or its peaks depend on which levels fell
// into it.
//
// "judged" is false when no window follows the warm-up (--loads not above
// --every): nothing is compared then and the run passes on its figures alone.
// A run that cannot go on (a scene that fails to load, a load that never
// completes, a screen whose button is missing) exits with status 1 and says
// why.
//
// The pilot is the seam for whoever plays: a function that queues one
// frame's pointer input. It is the careful autopilot (bot/autopilot.hpp),
// which steers through the level as a player would, so levels are won and
// lost and every way off a level's screens is used.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <map>
#include <queue>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/commands.hpp"
#include "app/game_session.hpp"
#include "app/soak_figures.hpp"
#include "bot/autopilot.hpp"
#include "core/game_state.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/input.hpp"
#include "run/ex_game_manager.hpp"
#include "ui/ex_ui_manager.hpp"
#include "ui/front_screen.hpp"
#include "ui/ui_manager.hpp"

namespace app {

namespace {

using Kind = platform::Input::EventKind;
using Clock = std::chrono::steady_clock;

// Queues the pointer input of ride frame `frame` (0: the frame after the
// first tap) on engine.input(). The soak releases the pointer itself when the
// ride ends.
using Pilot = std::function<void(platform::Engine& engine, long frame)>;

// The pilot of every soak: the careful autopilot, a fresh one for every
// ride (the soak itself presses the screens' buttons and lifts the finger
// when a ride ends, so the autopilot only steers: goOn off), seeded from
// the run's seed and the ride's number, so a soak repeats exactly.
Pilot MakePilot(unsigned seed) {
    auto pilot = std::make_shared<std::unique_ptr<bot::Autopilot>>();
    auto rides = std::make_shared<uint64_t>(0);
    return [pilot, rides, seed](platform::Engine& engine, long frame) {
        if (frame == 0 || !*pilot)
            *pilot = std::make_unique<bot::Autopilot>(bot::AutopilotOptions{bot::Policy::careful, seed + (*rides)++, false});
        (*pilot)->Act(engine);
    };
}

// Game time a load may take from the request (interstitial, loading screen
// and build included) before the soak gives up, and the longest an end
// screen may take to offer its button.
constexpr long kLoadTimeoutFrames = 120 * 60;
constexpr long kEndScreenTimeoutFrames = 60 * 60;

enum class Phase {
    Loading,  // a load was asked for (or the first one runs): waiting for it to complete
    Start,    // the game scene is up: waiting for its start screen
    Ride,     // the pilot plays
    Leave,    // the ride is over: leaving the level through a screen
};

class Soak {
public:
    explicit Soak(const SoakOptions& o) : o_(o), pilot_(MakePilot(o.seed)) {}

    int Run() {
        std::string error;
        if (!session_.Start(o_, error)) return Fail(error);
        session_.SetTrace(InputTrace{});  // the soak gives the input itself
        rideFrames_ = std::lround(static_cast<double>(o_.seconds) * 60.0);
        const Clock::time_point begin = Clock::now();
        PrintHeader();
        while (loads_ < o_.loads) {
            if (!Before()) return Fail(error_);
            const Clock::time_point t0 = Clock::now();
            if (!session_.Step()) return Fail(session_.error());
            const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
            // The first load reads every asset from disk: its frames are not timed.
            if (loads_ > 0) TimeFrame(ms);
            ++frames_;
            if (!After()) return Fail(error_);
        }
        wallSeconds_ = std::chrono::duration<double>(Clock::now() - begin).count();
        return Finish();
    }

private:
    platform::Engine& engine() { return session_.engine(); }

    int Fail(const std::string& why) {
        std::fflush(stdout);
        std::fprintf(stderr, "tillrider soak: %s\n", why.c_str());
        return 1;
    }

    bool Press(const char* name) {
        glm::vec2 centre;
        std::string known;
        if (!FindButtonCentre(engine(), name, centre, known)) return false;
        engine().input().Queue(Kind::Down, centre);
        engine().input().Queue(Kind::Up, centre);
        return true;
    }

    // Input and screen presses for the frame about to run.
    bool Before() {
        switch (phase_) {
        case Phase::Loading:
            if (++waited_ > kLoadTimeoutFrames) {
                error_ = fmt::format("load {} did not complete in {} s of game time (screen '{}')", loads_ + 1,
                                     kLoadTimeoutFrames / 60, FrontScreenName(engine()));
                return false;
            }
            return true;
        case Phase::Start:
            if (FrontScreenName(engine()) != "start") {
                if (++waited_ > kEndScreenTimeoutFrames) {
                    error_ = fmt::format("load {}: the start screen did not come up (screen '{}')", loads_,
                                         FrontScreenName(engine()));
                    return false;
                }
                return true;
            }
            if (!Press("PlayButton")) {
                error_ = fmt::format("load {}: the start screen has no play button", loads_);
                return false;
            }
            phase_ = Phase::Ride;
            rideFrame_ = -1;  // the tap's own frame; the pilot starts with the next
            return true;
        case Phase::Ride:
            if (rideFrame_ >= 0) pilot_(engine(), rideFrame_);
            ++rideFrame_;
            return true;
        case Phase::Leave:
            return Leave();
        }
        return true;
    }

    // The ride's end, after the frame has run.
    bool After() {
        const int loads = session_.gameSceneLoads();
        if (loads > loads_) {
            loads_ = loads;
            Sample();
            phase_ = Phase::Start;
            waited_ = 0;
            return true;
        }
        if (phase_ == Phase::Ride) {
            const std::string_view screen = FrontScreenName(engine());
            if (screen != "play" || rideFrame_ >= rideFrames_) {
                const platform::Input& in = engine().input();
                if (in.GetRawButton()) engine().input().Queue(Kind::Up, in.mousePosition());
                phase_ = Phase::Leave;
                waited_ = 0;
            }
        }
        return true;
    }

    bool Leave() {
        const std::string_view screen = FrontScreenName(engine());
        const char* button = screen == "levelComplete" ? "NextButton"
                             : screen == "gameOver"    ? "ReplayButton"
                             : screen == "revive"      ? "SkipButton"
                                                       : nullptr;
        if (button && Press(button)) {
            ++left_[button];
            // Skipping the revive screen opens the game-over screen: leave again.
            if (screen == "revive") waited_ = 0;
            else ToLoading();
            return true;
        }
        if (screen == "play") {
            EX_GameManager* gm = engine().FindObjectOfType<EX_GameManager>();
            EX_UIManager* ui = engine().FindObjectOfType<EX_UIManager>();
            // Still riding (or stuck): the level designers' way on to the next level.
            if (ui && (!gm || gm->state == GameState::Play || gm->state == GameState::Pause)) {
                const int count = ui_manager_detail::LevelCount();
                const int next = count > 0 ? (ui_manager_detail::CurrentLevelNumber() + 1) % count : 0;
                ui_manager_detail::StoreLevel(next);
                ui->HomeButton();
                ++left_["movedOn"];
                ToLoading();
                return true;
            }
        }
        // An end screen on its way (the finish column rises, the next-level
        // button shows a second after the screen): wait for it.
        if (++waited_ > kEndScreenTimeoutFrames) {
            error_ = fmt::format("load {}: the level did not offer a way on within {} s (screen '{}')", loads_,
                                 kEndScreenTimeoutFrames / 60, screen);
            return false;
        }
        return true;
    }

    void ToLoading() {
        phase_ = Phase::Loading;
        waited_ = 0;
    }

    void Sample() {
        soak::Figures f;
        f.rssMiB = soak::ResidentMiB();
        f.fds = soak::OpenFileDescriptors();
        const platform::Engine::ObjectFigures objects = engine().objectFigures();
        f.gameObjects = static_cast<long>(objects.gameObjects);
        f.liveObjects = static_cast<long>(objects.liveObjects);
        f.slots = static_cast<long>(objects.slots);
        if (loads_ == 1)
            if (const int levels = ui_manager_detail::LevelCount(); o_.every < levels)
                std::printf("soak: note: a window of %ld loads holds fewer than the catalogue's %d levels; its peaks "
                            "depend on which levels fall into it\n",
                            o_.every, levels);
        if (window_.firstLoad == 0) window_.firstLoad = loads_;
        window_.lastLoad = loads_;
        soak::TakePeak(window_.peak, f);
        if (loads_ % o_.every == 0 || loads_ == o_.loads) CloseWindow();
    }

    // Keeps the window's ten longest frames.
    void TimeFrame(double ms) {
        window_.peak.longestFrameMs = std::max(window_.peak.longestFrameMs, ms);
        if (slowest_.size() < kSlowFrames) slowest_.push(ms);
        else if (ms > slowest_.top()) {
            slowest_.pop();
            slowest_.push(ms);
        }
    }

    void CloseWindow() {
        if (!slowest_.empty()) window_.peak.tenthFrameMs = slowest_.top();
        slowest_ = {};
        windows_.push_back(window_);
        const soak::Window& w = windows_.back();
        std::printf("%5ld-%-5ld %9.1f %5ld %12ld %12ld %10ld %12.1f %12.1f\n", w.firstLoad, w.lastLoad,
                    w.peak.rssMiB, w.peak.fds, w.peak.gameObjects, w.peak.liveObjects, w.peak.slots,
                    w.peak.longestFrameMs, w.peak.tenthFrameMs);
        std::fflush(stdout);
        window_ = soak::Window{};
    }

    void PrintHeader() {
        std::printf("soak: %ld loads, a window of %ld, at most %.1f s of play a load; a row: the peaks of its window\n",
                    o_.loads, o_.every, static_cast<double>(o_.seconds));
        std::printf("%-11s %9s %5s %12s %12s %10s %12s %12s\n", "loads", "rss MiB", "fds", "game objects",
                    "live objects", "slots", "frame ms max", "10th longest");
    }

    static nlohmann::json FiguresJson(const soak::Figures& f) {
        return {{"rssMiB", std::round(f.rssMiB * 10) / 10},
                {"fds", f.fds},
                {"gameObjects", f.gameObjects},
                {"liveObjects", f.liveObjects},
                {"slots", f.slots},
                {"longestFrameMs", std::round(f.longestFrameMs * 10) / 10},
                {"tenthFrameMs", std::round(f.tenthFrameMs * 10) / 10}};
    }

    int Finish() {
        std::vector<std::string> growth;
        nlohmann::json j;
        j["loads"] = loads_;
        j["every"] = o_.every;
        j["seconds"] = o_.seconds;
        j["frames"] = frames_;
        j["wallSeconds"] = std::round(wallSeconds_ * 10) / 10;
        nlohmann::json ws = nlohmann::json::array();
        for (const soak::Window& w : windows_) {
            nlohmann::json row = FiguresJson(w.peak);
            row["firstLoad"] = w.firstLoad;
            row["lastLoad"] = w.lastLoad;
            ws.push_back(row);
        }
        j["windows"] = ws;
        j["left"] = left_;
        const bool judged = windows_.size() > 1;
        j["judged"] = judged;
        j["memoryJudged"] = soak::kMemoryJudged;
        if (!soak::kMemoryJudged)
            std::printf("soak: note: built with AddressSanitizer, whose quarantine holds freed memory: resident "
                        "memory is printed, not judged\n");
        if (judged) {
            j["limits"] = FiguresJson(soak::Limits(windows_.front().peak));
            j["limits"]["longestFrameMs"] = nullptr;  // printed, not judged
            for (size_t i = 1; i < windows_.size(); ++i)
                for (std::string& m : soak::GrowthProblems(windows_.front(), windows_[i])) growth.push_back(std::move(m));
        } else {
            j["limits"] = nullptr;
            std::printf("soak: no window after the warm-up of %ld loads: nothing to compare\n", o_.every);
        }
        j["growth"] = growth;
        std::printf("%s\n", j.dump().c_str());
        std::fflush(stdout);
        for (const std::string& m : growth) std::fprintf(stderr, "tillrider soak: %s\n", m.c_str());
        return growth.empty() ? 0 : 1;
    }

    const SoakOptions& o_;
    Pilot pilot_;
    GameSession session_;
    Phase phase_ = Phase::Loading;
    long rideFrames_ = 0;
    long rideFrame_ = 0;
    long waited_ = 0;
    long loads_ = 0;
    long frames_ = 0;
    double wallSeconds_ = 0;
    std::string error_;
    soak::Window window_;
    static constexpr size_t kSlowFrames = 10;
    std::priority_queue<double, std::vector<double>, std::greater<double>> slowest_;  // the window's longest frames
    std::vector<soak::Window> windows_;
    // How the levels were left: by the end screens' buttons, or moved on.
    std::map<std::string, long> left_{{"NextButton", 0}, {"ReplayButton", 0}, {"SkipButton", 0}, {"movedOn", 0}};
};

}  // namespace

int RunSoak(const SoakOptions& o) {
    if (o.loads < 1 || o.every < 1) {
        std::fprintf(stderr, "tillrider soak: --loads and --every must be 1 or more\n");
        return 1;
    }
    if (!(o.seconds >= 0.f) || !std::isfinite(o.seconds)) {
        std::fprintf(stderr, "tillrider soak: --seconds must be a number of seconds, 0 or more\n");
        return 1;
    }
    // The game's own log lines go to stderr; stdout carries the table and the JSON line.
    auto logger = spdlog::get("tillrider-soak");
    spdlog::set_default_logger(logger ? logger : spdlog::stderr_color_mt("tillrider-soak"));
    Soak soak(o);
    return soak.Run();
}

}  // namespace app
