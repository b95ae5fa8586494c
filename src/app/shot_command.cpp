// tillrider shot: renders moments of a run offscreen and writes PNG files.
// Frames advance by the headless clock (1/60 s), so a moment's picture is the
// same on every run; the moment t shows the state after round(t * 60) frames
// (at least one). Without --input the run is the simulator's default: the
// first tap, then a still press (a straight ride down the middle).
#include <cstdio>
#include <string>
#include <vector>

#include "app/commands.hpp"
#include "app/front_end.hpp"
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
    SceneRun run;
    if (!run.Start(o, o.width, o.height, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    if (o.inputTrace.empty()) {
        run.UseDefaultTrace();
    } else if (!run.UseTrace(o.inputTrace, error)) {
        std::fprintf(stderr, "tillrider shot: %s\n", error.c_str());
        return 1;
    }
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
