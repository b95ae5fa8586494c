// tillrider sim: runs a scene headless at 1/60 s per frame, fed by an input
// trace (or, without one, the first tap and a straight ride), and prints one
// JSON object at the end:
//
//   {"scene": ..., "seed": 1, "frames": 1800, "seconds": 30.0, "state": "Play", "screen": "play",
//    "handScore": 24.0, "atmCollectedMoney": 16.0, "moneys": 0,
//    "runner": [0.0, 0.0, 223.5],
//    "haptics": {"light": 1, "selection": 0, "soft": 14, ...},
//    "ads": {"banner": {"requested": 0, "loaded": 0, "failed": 0, "shown": 0,
//                       "closed": 0, "rewards": 0}, "interstitial": {...}, "rewarded": {...}},
//    "analytics": [{"name": "app_open", "param": null, "value": null}, ...]}
//
// Problems (bad options, trace or scene) go to stderr with exit status 1.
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
#include "stack/ex_game_manager.hpp"
#include "track/player_runner_controller.hpp"
#include "ui/front_screen.hpp"

namespace app {

namespace {

nlohmann::json Summary(GameSession& session, const SimOptions& o) {
    nlohmann::json j;
    j["scene"] = o.scene;
    j["seed"] = o.seed;
    j["frames"] = session.frames();
    j["seconds"] = static_cast<double>(session.frames()) / 60.0;
    EX_GameManager* gm = EX_GameManager::Instance();
    if (gm) {
        j["state"] = StateName(gm->state);
        j["handScore"] = gm->handScore;
        j["atmCollectedMoney"] = gm->atmCollectedMoney;
        size_t live = 0;
        for (const auto& m : gm->moneys)
            if (m) ++live;
        j["moneys"] = live;
    } else {
        j["state"] = nullptr;
        j["handScore"] = nullptr;
        j["atmCollectedMoney"] = nullptr;
        j["moneys"] = nullptr;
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
    return j;
}

}  // namespace

int RunSim(const SimOptions& o) {
    if (!(o.seconds >= 0.f) || !std::isfinite(o.seconds)) {
        std::fprintf(stderr, "tillrider sim: --seconds must be a number of seconds, 0 or more\n");
        return 1;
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
    for (long i = 0; i < frames; ++i) session.Step();
    std::printf("%s\n", Summary(session, o).dump().c_str());
    return 0;
}

}  // namespace app
