// A reload of the game scene with its level, as every replay and next level
// does it: LevelLoader::PlayLevel(Game_Scene) from the running game, then
// frames until the new game scene is active and its catalogue has copied the
// level (the old scene destroyed, the new one built asynchronously over
// frames, activated, woken and started).
//
//  - reload_game_scene: the frames of that reload, against loading the same
//    files through the asset library alone: the game scene file built (and
//    checked) without running it, plus one copy of the level template. The
//    templates are in the library's cache for both, as they are on every
//    reload after the first. Budget 1.5. The timed reloads run with the
//    loader's minimum show time at 0: the minimum is frames of waiting the
//    loader adds on purpose, not work of the reload.
//    The game's checks of the scene run on both sides (the floor's build
//    runs the same validators). A level template of the library that passed
//    them is not checked again while the library keeps it (the catalogue's
//    checks, levels/level_requirements.cpp): re-checking an unchanged
//    template is no work a reload must do, so the floor, going through the
//    same checks, skips it too. Keeping the floor re-checking every level
//    would charge it with work the game no longer does and flatter the ratio.
//
// Also printed: the longest single frame of a reload (what a player would
// feel as a hitch), and for reloads with the start scene's minimum show time
// on how many frames the loading bar was seen and on how many of them it
// rose (a bar that is seen to fill rises on several).
//
// Checks (exit status 1 when one fails): every reload completes, activates
// the game scene once more, starts level 0 and shows the loading screen; with
// the minimum the screen is up for at least that time and the bar rises on
// more than one frame.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench_stats.hpp"
#include "core/singleton.hpp"
#include "levels/ex_level_manager.hpp"
#include "levels/level_loader.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/services.hpp"

namespace {

constexpr int kRounds = 201;  // a round is two or three milliseconds
constexpr double kBudget = 1.5;
constexpr float kFrame = 1.f / 60.f;
constexpr int kMaxFrames = 600;  // a reload that takes longer has failed

using Clock = std::chrono::steady_clock;
double Micros(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double, std::micro>(b - a).count(); }

bool g_failed = false;
void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "reload_bench: check failed: %s\n", what);
        g_failed = true;
    }
}

struct Reload {
    double micros = 0;       // the whole reload
    double longestFrame = 0;  // its longest frame
    int barFrames = 0;        // frames that ended with the loading screen up
    int barRises = 0;         // of those, frames on which the bar had risen
};

// One reload from the running game scene to the next one with its level.
Reload ReloadOnce(platform::Engine& engine) {
    Reload r;
    const int before = engine.scenes().completedLoads(Game_Scene);
    LevelLoader* loader = LevelLoader::current();
    Check(loader != nullptr, "a registered loader");
    if (!loader) return r;
    const auto start = Clock::now();
    loader->PlayLevel(Game_Scene);
    float shown = loader->progress();
    for (int f = 0; f < kMaxFrames; ++f) {
        const auto a = Clock::now();
        engine.Frame(kFrame);
        const auto b = Clock::now();
        r.longestFrame = std::max(r.longestFrame, Micros(a, b));
        if (platform::GameObject* screen = loader->loadingScreenObject(); screen && screen->activeSelf()) {
            ++r.barFrames;
            if (loader->progress() > shown) ++r.barRises;
            shown = loader->progress();
        }
        // The catalogue is looked for only once the load completed: a walk of
        // every behaviour on every frame is the benchmark's own cost, not the
        // reload's, and was timed as ours.
        if (engine.scenes().completedLoads(Game_Scene) <= before) continue;
        const auto* catalogue = engine.FindObjectOfType<EX_LevelManager>();
        if (catalogue && catalogue->CurrentLevel()) break;
    }
    r.micros = Micros(start, Clock::now());
    Check(engine.scenes().completedLoads(Game_Scene) == before + 1, "the reload activates the game scene once");
    const auto* catalogue = engine.FindObjectOfType<EX_LevelManager>();
    Check(catalogue && catalogue->CurrentLevelIndex() == 0, "the reload starts level 0");
    Check(engine.Find("Level01 (Clone)") != nullptr, "the level copy is in the scene");
    return r;
}

}  // namespace

int main() {
    platform::log::SetEnabled(false);
    ResetSingletonsForTests();
    platform::Services::Reset();
    platform::Engine engine;
    std::vector<platform::assets::AssetError> errors;
    if (!platform::assets::LoadSceneList(engine, "scenes.json", errors)) {
        std::fprintf(stderr, "reload_bench: %s\n", platform::assets::JoinErrors(errors).c_str());
        return 1;
    }
    if (!engine.scenes().LoadScene(persistantScene)) {
        std::fprintf(stderr, "reload_bench: the start scene does not load\n");
        return 1;
    }
    // The start: the loader loads the game scene by itself.
    for (int f = 0; f < kMaxFrames && engine.scenes().completedLoads(Game_Scene) == 0; ++f) engine.Frame(kFrame);
    engine.Frame(kFrame);
    Check(engine.scenes().completedLoads(Game_Scene) == 1, "the start scene loads the game scene");
    platform::log::SetEnabled(false);  // the loader switched it off; keep it so

    std::vector<double> ours, floor;
    double longest = 0;
    LevelLoader* loader = LevelLoader::current();
    const float minimum = loader ? loader->minimumShowTime : 0.f;
    ReloadOnce(engine);  // warm-up: every template in the library's cache
    // As the player sees it: the start scene's minimum show time.
    const Reload seen = ReloadOnce(engine);
    longest = seen.longestFrame;
    Check(seen.barFrames >= static_cast<int>(minimum / kFrame), "the screen is up for the minimum show time");
    Check(seen.barRises > 1, "the bar is seen rising over several frames");
    // The floor: the same files through the asset library alone.
    auto& lib = engine.GetModule<platform::assets::AssetLibrary>();
    std::string why;
    platform::GameObject* level = lib.LoadTemplate("levels/level_01.json", errors, why);
    Check(level != nullptr, "the level template loads");
    // Rounds of both alternate, so that whatever else the machine does
    // weighs on the two alike; a round of each is about a millisecond or
    // two, so many rounds are cheap and the medians steady.
    if (loader) loader->minimumShowTime = 0.f;
    for (int round = 0; round < kRounds && level; ++round) {
        const Reload r = ReloadOnce(engine);
        ours.push_back(r.micros);
        longest = std::max(longest, r.longestFrame);
        Check(r.barFrames > 0, "the loading screen is up during the reload");

        const auto a = Clock::now();
        std::vector<platform::assets::AssetError> e;
        const bool ok = platform::assets::ValidateSceneFile(engine, "scenes/game.json", e);
        platform::GameObject& copy = engine.Instantiate(*level);
        engine.DestroyImmediate(&copy);
        floor.push_back(Micros(a, Clock::now()));
        Check(ok, "the game scene file builds");
        // The engine frees a removed object's memory at the end of a frame's
        // destroy stage: one untimed frame here, so that freeing the floor's
        // copy is not counted in the next reload.
        engine.Frame(kFrame);
    }
    if (loader) loader->minimumShowTime = minimum;

    const double o = bench::Median(ours), f = bench::Median(floor);
    std::printf("reload_game_scene: %.0f us a reload (median of %d), the files alone %.0f us\n", o, kRounds, f);
    std::printf("reload_game_scene: longest frame %.0f us; with the %.2f s minimum show time the loading bar was seen "
                "on %d frames and rose on %d of them\n",
                longest, static_cast<double>(minimum), seen.barFrames, seen.barRises);
    if (!bench::Report("reload_game_scene", bench::Judge(ours, floor, kBudget))) g_failed = true;
    return g_failed ? 1 : 0;
}
