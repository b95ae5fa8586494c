// tillrider sim: runs the game from its start scene (or the one scene of
// --scene) headless at 1/60 s per frame, through every scene load, fed by an
// input trace (or, without one, the first tap once the game scene is up and a
// straight ride), and prints one JSON object at the end; "level" is the
// catalogue's currentLevelNumber (null while no game scene runs), "settings"
// the stored values after the run, "loads" the completed loads of the game
// scene, "pileCount" the finish pile's note count (the game manager's moneyHs,
// 0 until the finish line), "runner" the rider's physics pose (the one the
// game plays on; the picture shows it interpolated, platform/engine/interpolation.hpp):
//
//   {"scene": ..., "seed": 1, "frames": 1800, "seconds": 30.0, "state": "Play", "screen": "play",
//    "handScore": 24.0, "atmCollectedMoney": 16.0, "moneys": 0, "pileCount": 24,
//    "runner": [0.0, 0.0, 223.5],
//    "haptics": {"light": 1, "selection": 0, "soft": 14, ...},
//    "sounds": {"atm": 2, "collect": 14, "win": 1, ...},   (plays per cue, app/sound_summary.hpp)
//    "level": 0, "settings": {"level": 1}, "loads": 1, "wallet": 72, "reward": 72,
//    "upgrades": {"income": 0, "stack": 0, "incomeValue": 1.0},
//    "ads": {"banner": {"requested": 0, "loaded": 0, "failed": 0, "shown": 0,
//                       "closed": 0, "rewards": 0}, "interstitial": {...}, "rewarded": {...}},
//    "analytics": [{"name": "app_open", "param": null, "value": null}, ...],
//    "notesLost": {"card": 0, ...}, "highestStep": 7, "runSeconds": 24.5, "bot": "careful"}
//
// "wallet" is the player's money after the run (the stored "Wallet") and
// "reward" what the level in play paid on its win (0 before; null while no
// game scene runs); "upgrades" the levels bought on the start screen and
// the worth of a money note in force ("IncomeValue", which Income raises):
// {"income": 1, "stack": 0, "incomeValue": 1.5} (core/upgrades.hpp).
//
// "notesLost", "highestStep" and "runSeconds" are RunWatch's (run_watch.hpp);
// "bot" is the autopilot's policy, null when a trace plays. With --bot the
// autopilot (bot/autopilot.hpp) plays instead of a trace, seeded by --seed;
// --bot-levels N ends the run once it has seen N levels end; --bot-buys
// CHOICE has it buy upgrades on the start screen first (bot/buys.hpp).
//
// Problems (bad trace or scene, a failed step) go to stderr with exit status 1;
// usage errors (options that do not go together, an unknown policy) with 2.
//
// A recorded trace (app/trace_record.hpp) brings its options; a difference
// from the command line or the asset set is a warning on stderr, and the run
// goes on. Without --seconds a recording runs to its recorded end.
//
// The summary is a function of the scene, the trace, the seed and the
// options alone: frames step the trace's clock, never the wall clock; the
// game's random numbers and the ads' outcomes come from --seed; the threads
// beside the game (the ads SDK's worker, the analytics queue's writer and
// uploader) hand their results over at fixed places of the frame or not at
// all, so their timing never shows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/ads_options.hpp"
#include "app/analytics_setup.hpp"
#include "app/commands.hpp"
#include "app/game_session.hpp"
#include "app/run_watch.hpp"
#include "app/sim_run.hpp"
#include "app/sound_summary.hpp"
#include "app/trace_record.hpp"
#include "bot/autopilot.hpp"
#include "core/dp_manager.hpp"
#include "core/upgrades.hpp"
#include "core/wallet.hpp"
#include "levels/ex_level_manager.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/haptics.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"
#include "ui/front_screen.hpp"

namespace app {

namespace {

nlohmann::json Summary(GameSession& session, const RunWatch& watch, const SimOptions& o) {
    nlohmann::json j;
    platform::Engine& engine = session.engine();
    j["scene"] = session.startScene();
    j["seed"] = o.seed;
    j["frames"] = session.frames();
    j["seconds"] = static_cast<double>(session.frames()) / 60.0;
    // Found, never created: while a load runs there is none.
    EX_GameManager* gm = engine.FindObjectOfType<EX_GameManager>();
    if (gm) {
        j["state"] = StateName(gm->state);
        j["handScore"] = gm->handScore;
        j["atmCollectedMoney"] = gm->atmCollectedMoney;
        size_t live = 0;
        for (const auto& m : gm->moneys)
            if (m) ++live;
        j["moneys"] = live;
        j["pileCount"] = gm->moneyHs;
    } else {
        j["state"] = nullptr;
        j["handScore"] = nullptr;
        j["atmCollectedMoney"] = nullptr;
        j["moneys"] = nullptr;
        j["pileCount"] = nullptr;
    }
    if (gm && gm->playerRunnerController) {
        const glm::vec3 p = gm->playerRunnerController->transform().physicsPosition();
        j["runner"] = {p.x, p.y, p.z};
    } else {
        j["runner"] = nullptr;
    }
    nlohmann::json h = nlohmann::json::object();
    for (int k = 0; k < platform::kHapticKindCount; ++k) {
        const auto kind = static_cast<platform::HapticKind>(k);
        h[std::string(platform::HapticKindName(kind))] = session.haptics().count(kind);
    }
    j["haptics"] = h;
    j["sounds"] = SoundsSummary(engine);
    j["ads"] = AdsSummary();
    j["analytics"] = AnalyticsEventsJson();
    j["screen"] = std::string(FrontScreenName(session.engine()));
    const EX_LevelManager* catalogue = engine.FindObjectOfType<EX_LevelManager>();
    j["level"] = catalogue ? nlohmann::json(catalogue->currentLevelNumber) : nlohmann::json(nullptr);
    j["settings"] = {{"level", engine.settings().GetInt(settings_keys::level, 0)}};
    j["loads"] = session.gameSceneLoads();
    j["wallet"] = wallet::Balance(engine.settings());
    j["reward"] = gm ? nlohmann::json(gm->levelReward) : nlohmann::json(nullptr);
    j["upgrades"] = nlohmann::json::object();
    for (const upgrades::Kind k : upgrades::kKinds)
        j["upgrades"][std::string(upgrades::Name(k))] = upgrades::Level(engine.settings(), k);
    j["upgrades"]["incomeValue"] = tunables::IncomeValue();
    watch.AddTo(j, engine);
    j["bot"] = o.bot.empty() ? nlohmann::json(nullptr) : nlohmann::json(o.bot);
    return j;
}

}  // namespace

struct SimRun::Impl {
    SimOptions run;
    bot::Policy policy = bot::Policy::careful;
    bot::Buys buys = bot::Buys::none;
    long recordedFrames = -1, recordedLoading = 0, frames = 0, i = 0;
    bool warned = false;
    GameSession session;
    std::unique_ptr<RunWatch> watch;  // after the session: it unhooks from the game before the engine goes
    std::unique_ptr<bot::Autopilot> pilot;
};

SimRun::SimRun() : impl_(std::make_unique<Impl>()) {}
SimRun::~SimRun() = default;
GameSession& SimRun::session() { return impl_->session; }

int SimRun::Start(const SimOptions& o) {
    if (!(o.seconds >= 0.f) || !std::isfinite(o.seconds)) {
        // The command line's check refuses it first; a caller that skips it made the same usage error.
        std::fprintf(stderr, "tillrider sim: --seconds must be a number of seconds, 0 or more\n");
        return kExitUsage;
    }
    std::string error;
    // Usage errors (status 2): the options that only go together.
    if (o.botLevels > 0 && o.bot.empty()) {
        std::fprintf(stderr, "tillrider sim: --bot-levels needs --bot (the autopilot counts the levels)\n");
        return 2;
    }
    if (!o.bot.empty() && !o.inputTrace.empty()) {
        std::fprintf(stderr, "tillrider sim: --bot and --input both drive the pointer: give one of them\n");
        return 2;
    }
    Impl& m = *impl_;
    if (!o.botBuys.empty() && o.bot.empty()) {
        std::fprintf(stderr, "tillrider sim: --bot-buys needs --bot (the autopilot does the buying)\n");
        return 2;
    }
    if (!o.botBuys.empty() && !bot::ParseBuys(o.botBuys, m.buys)) {
        std::fprintf(stderr, "tillrider sim: --bot-buys %s: no such choice (choices: %s)\n", o.botBuys.c_str(),
                     bot::BuysList().c_str());
        return 2;
    }
    if (!o.bot.empty() && !bot::ParsePolicy(o.bot, m.policy)) {
        std::fprintf(stderr, "tillrider sim: --bot %s: no such policy (policies: %s)\n", o.bot.c_str(),
                     bot::PolicyList().c_str());
        return 2;
    }
    // The autopilot's pointer replaces the trace's.
    InputTrace trace = o.bot.empty() ? DefaultInputTrace() : InputTrace{};
    if (!o.inputTrace.empty() && !LoadInputTrace(o.inputTrace, trace, error)) {
        std::fprintf(stderr, "tillrider sim: %s\n", error.c_str());
        return 1;
    }
    // A recorded trace's options apply unless the command line gives them.
    m.run = o;
    std::vector<std::string> warnings;
    if (!o.inputTrace.empty())
        ApplyTraceOptions(trace, trace.assets.empty() ? std::string() : AssetSetDigest(platform::assets::DefaultAssetsRoot()),
                          m.run, warnings);
    for (const std::string& w : warnings) std::fprintf(stderr, "tillrider sim: warning: %s\n", w.c_str());
    // The game's own log lines go to stderr; stdout carries the summary only.
    auto logger = spdlog::get("tillrider-sim");
    spdlog::set_default_logger(logger ? logger : spdlog::stderr_color_mt("tillrider-sim"));
    if (!m.session.Start(m.run, error, trace.width, trace.height)) {
        std::fprintf(stderr, "tillrider sim: %s\n", error.c_str());
        return 1;
    }
    // A recording runs to its recorded end: as many game frames as it had,
    // or, when the game scene never came up, as many frames of loading.
    m.recordedFrames = o.secondsGiven ? -1 : trace.frames;
    m.recordedLoading = std::max(trace.loading, 0L);
    m.session.SetTrace(std::move(trace));
    m.watch = std::make_unique<RunWatch>();
    m.pilot = std::make_unique<bot::Autopilot>(bot::AutopilotOptions{m.policy, m.run.seed, true, m.buys});
    // Otherwise the frames of --seconds at the headless 1/60 s, whatever the trace's frame times.
    m.frames = std::lround(static_cast<double>(o.seconds) * 60.0);
    return 0;
}

bool SimRun::Done() {
    Impl& m = *impl_;
    if (!m.run.bot.empty() && m.run.botLevels > 0 && m.pilot->levelsEnded() >= m.run.botLevels) return true;
    if (m.recordedFrames < 0) return m.i >= m.frames;
    const long start = m.session.gameStartFrame();
    return start >= 0 ? m.session.frames() - start >= m.recordedFrames
                      : m.session.frames() >= m.recordedLoading + m.recordedFrames;
}

bool SimRun::Step() {
    Impl& m = *impl_;
    if (!m.run.bot.empty()) m.pilot->Act(m.session.engine());
    if (!m.session.Step()) {
        std::fprintf(stderr, "tillrider sim: %s\n", m.session.error().c_str());
        return false;
    }
    if (!m.warned && !m.session.warning().empty()) {
        std::fprintf(stderr, "tillrider sim: warning: %s\n", m.session.warning().c_str());
        m.warned = true;
    }
    m.watch->AfterFrame(m.session.engine(), m.session.frames());
    ++m.i;
    return true;
}

nlohmann::json SimRun::Summary() { return app::Summary(impl_->session, *impl_->watch, impl_->run); }

int RunSim(const SimOptions& o) {
    SimRun sim;
    if (const int status = sim.Start(o); status != 0) return status;
    while (!sim.Done())
        if (!sim.Step()) return 1;
    std::printf("%s\n", sim.Summary().dump().c_str());
    return 0;
}

}  // namespace app
