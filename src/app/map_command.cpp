/*
 * Resolves the requested level to a template and a zero-based catalogue index, reads a plan from
 * the template, and draws that plan to a PNG. RunMap drives the sequence: FindLevel needs a live
 * engine for its asset library, so the plan is taken while that engine exists, and the engine is
 * dropped before Ride starts a session with its own. Ride fills a RideLine frame by frame, which
 * is drawn over the plan and summed up on stdout. Failures print one message to stderr and come
 * back as an exit status.
 */
#include "app/map_command.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "app/commands.hpp"
#include "app/game_session.hpp"
#include "app/level_map.hpp"
#include "app/run_watch.hpp"
#include "app/set_option.hpp"
#include "bot/autopilot.hpp"
#include "bot/policy.hpp"
#include "core/game_state.hpp"
#include "levels/level.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"

namespace app {

namespace {

constexpr const char* kLevelList = "data/levels.json";

// The limit of five digits keeps std::stoi in FindLevel from overflowing; a longer run of digits
// is taken as a file name.
bool AllDigits(const std::string& s) {
    return !s.empty() && s.size() < 6 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The level's template and its catalogue index (-1 when the list does not
// hold it); a message and a status otherwise.
struct FoundLevel {
    // Not owned: usable only while the engine whose library loaded it is alive.
    platform::GameObject* root = nullptr;
    int index = -1;
    std::string file;
};

// A list that fails to load is fatal only for a numbered level. With a file name the search simply
// finds no match and index stays -1.
int FindLevel(platform::assets::AssetLibrary& lib, const std::string& level, FoundLevel& out) {
    std::vector<platform::assets::AssetError> errors;
    std::string why;
    const platform::assets::DataFile* list = lib.LoadData(kLevelList, errors, why);
    std::vector<platform::GameObject*> levels;
    // Empty entries are kept as null so that positions in levels stay equal to catalogue indices.
    if (list)
        for (const auto& item : list->items)
            levels.push_back(item ? static_cast<const EX_Level*>(item.get())->levelTemplate() : nullptr);
    if (AllDigits(level)) {
        if (!list) {
            std::fprintf(stderr, "tillrider map: %s\n", (errors.empty() ? why : platform::assets::JoinErrors(errors)).c_str());
            return kExitFailed;
        }
        const int n = std::stoi(level);
        if (n < 1 || n > static_cast<int>(levels.size())) {
            std::fprintf(stderr, "tillrider map: level %s: the catalogue (%s) has levels 1 to %zu\n", level.c_str(), kLevelList,
                         levels.size());
            return kExitUsage;
        }
        // People count from 1, the code from 0: "3" gives index 2.
        out.index = n - 1;
        out.root = levels[size_t(n - 1)];
        out.file = out.root ? lib.TemplatePath(*out.root) : std::string();
        if (!out.root) {
            std::fprintf(stderr, "tillrider map: level %d of %s names no template\n", n, kLevelList);
            return kExitFailed;
        }
        return kExitOk;
    }
    // Drops what the list load reported, so a failure below names only the template's own errors.
    errors.clear();
    out.root = lib.LoadTemplate(level, errors, why);
    if (!out.root) {
        std::fprintf(stderr, "tillrider map: %s\n", (errors.empty() ? level + ": " + why : platform::assets::JoinErrors(errors)).c_str());
        return kExitFailed;
    }
    out.file = lib.TemplatePath(*out.root);
    // Matches by pointer, not by path. If the catalogue holds the template twice, the later index
    // wins.
    for (size_t i = 0; i < levels.size(); ++i)
        if (levels[i] == out.root) out.index = static_cast<int>(i);
    return kExitOk;
}

// The autopilot rides catalogue level `index` from the start scene, as `sim --bot` does.
bool Ride(const MapOptions& o, bot::Policy policy, int index, RideLine& ride, std::string& error) {
    RunOptions run;
    // The level setting takes the zero-based index, not the number typed by the user.
    run.sets = {IntSetting("level", index)};
    run.seed = o.seed;
    GameSession session;
    if (!session.Start(run, error)) return false;
    RunWatch watch;  // after the session: it unhooks from the game before the engine goes
    // Holds a reference to ride, so the caller's RideLine must outlive the watch. Height is
    // dropped: the map is drawn from x and z.
    watch.onLoss = [&ride](platform::GameObject& by, int kind, int notes) {
        const glm::vec3 p = by.transform().position();
        ride.losses.push_back({{p.x, p.z}, kind, notes});
    };
    bot::Autopilot pilot({policy, o.seed, false});
    ride.policy = o.bot;
    ride.outcome = "no end";
    bool played = false;
    // Game time is counted in frames of 1/60 s: the default 120 seconds allow 7200 frames.
    const long frames = std::lround(static_cast<double>(o.seconds) * 60.0);
    for (long i = 0; i < frames; ++i) {
        // The pilot acts before the step so that its input is there for this frame; the watch
        // looks at the result afterwards.
        pilot.Act(session.engine());
        if (!session.Step()) {
            error = session.error();
            return false;
        }
        watch.AfterFrame(session.engine(), session.frames());
        // Looked up again on each frame rather than kept, and frames without a manager or runner
        // add nothing to the ride.
        EX_GameManager* gm = session.engine().FindObjectOfType<EX_GameManager>();
        if (!gm || !gm->playerRunnerController) continue;
        if (gm->state == GameState::Play) {
            const glm::vec3 p = gm->playerRunnerController->transform().physicsPosition();
            ride.path.push_back({p.x, p.z});
            played = true;
        }
        ride.score = gm->handScore;
        // Win or Lose counts only after a frame of Play has been seen. If the frames run out
        // first, the outcome stays "no end" and the ride still succeeds.
        if (played && (gm->state == GameState::Win || gm->state == GameState::Lose)) {
            ride.outcome = gm->state == GameState::Win ? "Win" : "Lose";
            nlohmann::json j;
            watch.AddTo(j, session.engine());
            // Indexing a missing key yields null, which is not a number, so ride.seconds then
            // keeps its earlier value.
            if (j["runSeconds"].is_number()) ride.seconds = j["runSeconds"].get<double>();
            break;
        }
    }
    return true;
}

}  // namespace

// The options are bound to o by reference: it must outlive the parsing, and fields whose option is
// absent keep their defaults.
CLI::App* AddMapCommand(CLI::App& cli, MapOptions& o) {
    auto* cmd = cli.add_subcommand("map", "draw a top-down picture of a whole level (PNG), optionally with the autopilot's ride");
    cmd->add_option("level", o.level, "catalogue number from 1 (as balance --levels counts), or a level file such as levels/level_03.json")
        ->required();
    cmd->add_option("--out", o.out, "the PNG file to write (default map.png)");
    cmd->add_option("--bot", o.bot, "ride the level with this autopilot policy (" + bot::PolicyList() +
                                        ") and draw its line and where it lost notes");
    cmd->add_option("--seed", o.seed, "the autopilot's seed (default 1)");
    cmd->add_option("--seconds", o.seconds, "the longest ride, in seconds of game time (default 120)")->check(CLI::Range(1.f, 3600.f));
    return cmd;
}

int RunMap(const MapOptions& o) {
    // The initial value matters only as something for ParsePolicy to overwrite; without --bot no
    // ride reads it.
    bot::Policy policy = bot::Policy::careful;
    if (!o.bot.empty() && !bot::ParsePolicy(o.bot, policy)) {
        std::fprintf(stderr, "tillrider map: --bot %s: no such policy (policies: %s)\n", o.bot.c_str(), bot::PolicyList().c_str());
        return kExitUsage;
    }
    platform::log::SetEnabled(false);
    auto engine = std::make_unique<platform::Engine>();
    auto& lib = engine->GetModule<platform::assets::AssetLibrary>();
    FoundLevel found;
    if (const int status = FindLevel(lib, o.level, found); status != kExitOk) return status;
    // A file outside the catalogue can be drawn but not ridden, since Ride picks its level by
    // index.
    if (!o.bot.empty() && found.index < 0) {
        std::fprintf(stderr, "tillrider map: --bot rides levels of the catalogue (%s), and %s is not one of them\n",
                     kLevelList, found.file.c_str());
        return kExitUsage;
    }
    std::string title = found.index >= 0 ? "Level " + std::to_string(found.index + 1) + " (" + found.file + ")" : found.file;
    const LevelPlan plan = ReadLevelPlan(*found.root, title);
    // From here lib and found.root must not be used; the title and plan carry what the drawing
    // needs.
    engine.reset();

    RideLine ride;
    if (!o.bot.empty()) {
        std::string error;
        if (!Ride(o, policy, found.index, ride, error)) {
            std::fprintf(stderr, "tillrider map: %s\n", error.c_str());
            return kExitFailed;
        }
    }
    Picture pic = DrawLevelMap(plan, o.bot.empty() ? nullptr : &ride);
    // A missing font costs only the labels: the picture is still saved and the status is still
    // kExitOk.
    if (!pic.fontError().empty()) std::fprintf(stderr, "tillrider map: warning: no labels: %s\n", pic.fontError().c_str());
    std::string error;
    if (!pic.Save(o.out, error)) {
        std::fprintf(stderr, "tillrider map: %s\n", error.c_str());
        return kExitFailed;
    }
    std::printf("map: %s -> %s (%dx%d)\n", title.c_str(), o.out.c_str(), pic.width(), pic.height());
    if (!o.bot.empty()) {
        // Notes and losses are counted apart: losses of 3 and 2 notes print as 5 notes lost in 2
        // losses.
        int lost = 0;
        for (const auto& l : ride.losses) lost += l.notes;
        std::printf("ride: %s %s, score %.0f, %.1f s, %d notes lost in %zu losses\n", ride.policy.c_str(), ride.outcome.c_str(),
                    ride.score, ride.seconds, lost, ride.losses.size());
    }
    return kExitOk;
}

}  // namespace app
