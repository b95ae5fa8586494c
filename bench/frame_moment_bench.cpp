// Frame cost of one moment of a traced run, drawn offscreen natively (Mesa's
// software rasteriser, the picture waited for with glFinish): the figure the
// browser build's frame of the same moment is held against (scripts/web
// bench runs both and prints "ratio browser_frame <browser / native>").
//
//   frame_moment_bench [TRACE] [SECONDS] [FRAMES]
//
// Defaults: level 1's winning trace at 26 s (the finish column rising past
// the multiplier steps, the level's heaviest picture), 60 timed frames, at
// the trace's screen size with 4 samples, as the page draws it. Prints
// "frame_ms native_moment <median ms>".
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/front_end.hpp"
#include "app/game_session.hpp"
#include "app/sim_run.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/gl/offscreen.hpp"

int main(int argc, char** argv) {
    app::SimOptions o;
    o.inputTrace = argc > 1 ? argv[1] : std::string(TILLRIDER_TEST_TRACES) + "/level_01_win.txt";
    o.seconds = argc > 2 ? std::strtof(argv[2], nullptr) : 26.f;
    o.secondsGiven = true;
    const int frames = argc > 3 ? std::max(1, std::atoi(argv[3])) : 60;
    app::InputTrace trace;
    std::string error;
    if (!app::LoadInputTrace(o.inputTrace, trace, error)) {
        std::fprintf(stderr, "frame_moment_bench: %s\n", error.c_str());
        return 1;
    }
    app::SimRun sim;
    if (sim.Start(o) != 0) return 1;
    while (!sim.Done())
        if (!sim.Step()) return 1;
    platform::render::OffscreenRenderer out(app::AssetsDir());
    if (!out.Open(trace.width, trace.height, 4, error)) {
        std::fprintf(stderr, "frame_moment_bench: %s\n", error.c_str());
        return 1;
    }
    platform::Engine& engine = sim.session().engine();
    std::vector<double> ms;
    for (int i = 0; i < frames + 5; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        out.renderer().Advance(engine, 0.f);
        out.DrawOnly(engine);
        if (i >= 5) ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    std::printf("frame_ms native_moment %.2f\n", ms[ms.size() / 2]);
    return 0;
}
