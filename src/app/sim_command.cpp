// tillrider sim: runs the game from its start scene (or the one scene of
// --scene) headless at 1/60 s per frame, through every scene load, fed by an
// input trace (or, without one, the first tap once the game scene is up and a
// straight ride), and prints one JSON object at the end; "level" is the
// catalogue's currentLevelNumber (null while no game scene runs), "settings"
// the stored values after the run, "loads" the completed loads of the game
// scene, "pileCount" the finish pile's note count (the game manager's moneyHs,
// 0 until the finish line):
//
//   {"scene": ..., "seed": 1, "frames": 1800, "seconds": 30.0, "state": "Play", "screen": "play",
//    "handScore": 24.0, "atmCollectedMoney": 16.0, "moneys": 0, "pileCount": 24,
//    "runner": [0.0, 0.0, 223.5],
//    "haptics": {"light": 1, "selection": 0, "soft": 14, ...},
//    "level": 0, "settings": {"level": 1}, "loads": 1,
//    "ads": {"banner": {"requested": 0, "loaded": 0, "failed": 0, "shown": 0,
//                       "closed": 0, "rewards": 0}, "interstitial": {...}, "rewarded": {...}},
//    "analytics": [{"name": "app_open", "param": null, "value": null}, ...]}
//
// Problems (bad trace or scene, a failed step) go to stderr with exit status 1.
#include <cmath>
#include <cstdio>
#include <string>

#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/ads_options.hpp"
#include "app/analytics_setup.hpp"
#include "app/commands.hpp"
#include "app/game_session.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/haptics.hpp"
#include "core/dp_manager.hpp"
#include "levels/ex_level_manager.hpp"
#include "stack/ex_game_manager.hpp"
#include "track/player_runner_controller.hpp"
#include "ui/front_screen.hpp"

namespace app {

namespace {

nlohmann::json Summary(GameSession& session, const SimOptions& o) {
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
        const glm::vec3 p = gm->playerRunnerController->transform().position();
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
    j["ads"] = AdsSummary();
    j["analytics"] = AnalyticsEventsJson();
    j["screen"] = std::string(FrontScreenName(session.engine()));
    const EX_LevelManager* catalogue = engine.FindObjectOfType<EX_LevelManager>();
    j["level"] = catalogue ? nlohmann::json(catalogue->currentLevelNumber) : nlohmann::json(nullptr);
    j["settings"] = {{"level", engine.settings().GetInt(settings_keys::level, 0)}};
    j["loads"] = session.gameSceneLoads();
    return j;
}

}  // namespace

int RunSim(const SimOptions& o) {
    if (!(o.seconds >= 0.f) || !std::isfinite(o.seconds)) {
        // The command line's check refuses it first; a caller that skips it made the same usage error.
        std::fprintf(stderr, "tillrider sim: --seconds must be a number of seconds, 0 or more\n");
        return kExitUsage;
    }
    std::string error;
    InputTrace trace = DefaultInputTrace();
    if (!o.inputTrace.empty() && !LoadInputTrace(o.inputTrace, trace, error)) {
        std::fprintf(stderr, "tillrider sim: %s\n", error.c_str());
        return 1;
    }
    // The game's own log lines go to stderr; stdout carries the summary only.
    auto logger = spdlog::get("tillrider-sim");
    spdlog::set_default_logger(logger ? logger : spdlog::stderr_color_mt("tillrider-sim"));
    GameSession session;
    if (!session.Start(o, error, trace.width, trace.height)) {
        std::fprintf(stderr, "tillrider sim: %s\n", error.c_str());
        return 1;
    }
    session.SetTrace(std::move(trace));
    const long frames = std::lround(static_cast<double>(o.seconds) * 60.0);
    for (long i = 0; i < frames; ++i)
        if (!session.Step()) {
            std::fprintf(stderr, "tillrider sim: %s\n", session.error().c_str());
            return 1;
        }
    std::printf("%s\n", Summary(session, o).dump().c_str());
    return 0;
}

}  // namespace app
