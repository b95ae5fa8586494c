// tillrider shot: renders moments of a run offscreen and writes PNG files.
// Frames advance by the headless clock (1/60 s; a recorded trace's own frame
// times when it has "dt" lines), so a moment's picture is the same on every
// run; the moment t shows the state after round(t * 60) frames (at least one). Without --input the run is the simulator's default: the
// first tap, then a still press (a straight ride down the middle).
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/front_end.hpp"
#include "app/game_session.hpp"
#include "app/trace_record.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/gl/offscreen.hpp"

namespace app {

int RunShot(const ShotOptions& o) {
    std::string error;
    platform::render::OffscreenRenderer out(AssetsDir());
    if (!out.Open(o.width, o.height, 4, error)) {
        std::fprintf(stderr, "tillrider shot: %s\n", error.c_str());
        return 1;
    }
    // A recorded trace's options apply unless the command line gives them (as in sim).
    InputTrace trace;
    ShotOptions opts = o;
    if (!o.inputTrace.empty()) {
        if (!LoadInputTrace(o.inputTrace, trace, error)) {
            std::fprintf(stderr, "tillrider shot: %s\n", error.c_str());
            return 1;
        }
        std::vector<std::string> warnings;
        ApplyTraceOptions(trace, trace.assets.empty() ? std::string() : AssetSetDigest(platform::assets::DefaultAssetsRoot()),
                          opts, warnings);
        for (const std::string& w : warnings) std::fprintf(stderr, "tillrider shot: warning: %s\n", w.c_str());
    }
    SceneRun run;
    if (!run.Start(opts, o.width, o.height, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (o.inputTrace.empty()) run.UseDefaultTrace();
    else run.UseTrace(std::move(trace));
    std::vector<std::string> errors;
    if (!out.renderer().Preload(run.engine(), errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "tillrider shot: %s\n", e.c_str());
        return 1;
    }
    std::vector<std::string> written;
    if (!platform::render::TakeShots(out, run.engine(), [&] { run.Step(); }, o.at, o.outDir, written, error)) {
        std::fprintf(stderr, "tillrider %s\n", error.c_str());
        return 1;
    }
    if (!run.error().empty()) {
        std::fprintf(stderr, "tillrider shot: %s\n", run.error().c_str());
        return 1;
    }
    for (const std::string& p : written) std::printf("%s\n", p.c_str());
    return 0;
}

}  // namespace app
