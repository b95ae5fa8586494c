// The browser page's entry: the game in the page's canvas, stepped by the
// browser's frame loop (emscripten_set_main_loop: a page cannot block). What
// the loop uses lives on the heap for the page's whole life; main returns at
// once and the runtime stays.
//
// page.js starts it with the page's parameters as arguments:
//   --width W --height H   the canvas in CSS pixels (the window; drawn at the
//                          device's pixel ratio)
//   --trace FILE           an input trace (fetched by page.js from ?trace=URL)
//                          drives the run as `tillrider sim --input FILE` does:
//                          frames of the trace's clock, settings in memory, ads
//                          closing by themselves; at its end the page prints
//                          sim's summary on the console, one JSON line
//   --seconds S, --seed N  as for sim (with --trace)
//   --steps N              trace frames a drawn frame (default 1; tests run faster)
//   --bench-frames N       with --trace: at the trace's end, draw that moment N more
//                          times and print "frame_ms browser_moment <median ms>"
//   --lockstep             the player's game at 1/60 s a frame, each game frame run
//                          only once Module.tillriderGate (set by a test that
//                          plays by touch) is past it: a test's touches land on
//                          the frames its trace names, whatever the browser's pace
//   --analytics-url URL, --ads fill=F,latency=S,show=S   as on the command line
// Without --trace the player plays: touch or mouse, real time, progress and
// settings in the browser's storage (IndexedDB, page.js mounts it).
//
// Every frame the page's status (Module.tillriderStatus: screen, hand score,
// level, the game frame as trace frames count) is handed to page.js; the
// tests read it, and find a button's place on the page with
// tillrider_button_at (CSS pixels of the canvas). A hidden page
// (another tab, the phone locked) is paused: no frame runs, and the clock
// starts again from the frame it shows again.
//
// Sound: the player's game opens the audio device at the first touch or
// click (a page may start sound only after a user gesture; SDL's audio then
// makes its AudioContext, which the gesture lets run) and plays the cues
// and music the window plays. While the page is hidden the device is paused
// and its AudioContext suspended (no music from a tab in the background, no
// battery spent on silence). The status also carries the audio's state and
// the cues played so far ("sounds", as sim's summary counts them). A trace's
// run opens no device, as sim does.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <GLES3/gl3.h>

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "app/front_end.hpp"
#include "app/game_session.hpp"
#include "app/sim_run.hpp"
#include "app/sound_summary.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/gl/front_end.hpp"
#include "run/ex_game_manager.hpp"
#include "levels/ex_level_manager.hpp"
#include "ui/front_screen.hpp"

namespace {

struct Page {
    Page() : front(app::AssetsDir()) {}
    platform::render::FrontEnd front;
    std::unique_ptr<app::SceneRun> play;  // the player's game
    std::unique_ptr<app::SimRun> sim;     // a trace's run
    platform::Engine* engine = nullptr;
    bool hidden = false;
    bool finished = false;
    bool failed = false;
    int steps = 1;
    int benchFrames = 0;
    bool lockstep = false;
    double lastMs = 0.0;
};

Page* g_page = nullptr;  // made once, never freed: the page lives until it is closed
int g_steps = 1;

void Report(Page& p) {
    platform::Engine& e = *p.engine;
    EX_GameManager* gm = e.FindObjectOfType<EX_GameManager>();
    const EX_LevelManager* catalogue = e.FindObjectOfType<EX_LevelManager>();
    const std::string screen(FrontScreenName(e));
    const auto& audio = e.GetModule<platform::audio::AudioModule>();
    // "off" before the first touch (or in a trace's run), "running", "paused"
    // (the page hidden), or why the device did not open.
    const std::string audioState = audio.devicePlaying() ? "running"
                                   : audio.deviceOpen()  ? "paused"
                                   : !audio.deviceError().empty() ? "failed: " + audio.deviceError()
                                                                  : "off";
    const std::string sounds = app::SoundsSummary(e).dump();
    MAIN_THREAD_EM_ASM(
        {
            if (Module["tillriderReport"])
                Module["tillriderReport"](UTF8ToString($0), $1, $2, $3, $4, $5, UTF8ToString($6), UTF8ToString($7));
        },
        screen.c_str(), gm ? static_cast<double>(gm->handScore) : -1.0, catalogue ? catalogue->currentLevelNumber : -1,
        p.finished ? 1 : 0,
        static_cast<double>(p.sim ? p.sim->session().gameFrame() : p.play ? p.play->gameFrame() : -1),
        e.input().GetRawButton() ? 1 : 0, audioState.c_str(), sounds.c_str());
}

// The moment on the screen drawn again and again, each frame waited for (a
// pixel read back).
void BenchMoment(Page& p) {
    p.front.SetStep([](platform::Engine&, float) {});
    std::vector<double> ms;
    for (int i = 0; i < p.benchFrames + 5; ++i) {
        const double t0 = emscripten_get_now();
        p.front.Frame(*p.engine, 0.f);
        // WebGL's glFinish does not wait; reading a pixel back does.
        unsigned char pixel[4];
        glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        if (i >= 5) ms.push_back(emscripten_get_now() - t0);
    }
    std::nth_element(ms.begin(), ms.begin() + ms.size() / 2, ms.end());
    std::printf("frame_ms browser_moment %.2f\n", ms[ms.size() / 2]);
    std::fflush(stdout);
}

void Frame(void*) {
    Page& p = *g_page;
    if (p.failed) return;
    if (p.hidden) {
        p.lastMs = 0.0;
        return;
    }
    const double now = emscripten_get_now();
    if (p.sim) {
        if (p.finished) return;
        if (p.sim->Done()) {
            // One line, as `tillrider sim` prints it.
            std::printf("%s\n", p.sim->Summary().dump().c_str());
            std::fflush(stdout);
            if (p.benchFrames > 0) BenchMoment(p);
            p.finished = true;
            Report(p);
            return;
        }
        // The trace's clock: the step ignores the frame time it is given.
        for (int i = 1; i < p.steps && !p.sim->Done() && !p.failed; ++i)
            if (!p.sim->Step()) p.failed = true;
        if (!p.failed && !p.sim->Done()) p.front.Frame(*p.engine, app::kTraceFrameSeconds);
    } else if (p.lockstep) {
        const long frame = p.play->gameFrame();
        // Until the test sets the gate, the game waits at its first frame.
        const double gate = MAIN_THREAD_EM_ASM_DOUBLE({ return Module["tillriderGate"] === undefined ? 0 : Module["tillriderGate"]; });
        if (frame >= 0 && static_cast<double>(frame) >= gate) {
            Report(p);
            return;
        }
        p.front.Frame(*p.engine, app::kTraceFrameSeconds);
    } else {
        // A stall (a slow frame, a tab switch) must not become one huge step.
        const float dt = p.lastMs > 0.0 ? static_cast<float>(std::min((now - p.lastMs) / 1000.0, 0.1)) : 1.f / 60.f;
        p.front.Frame(*p.engine, dt);
    }
    p.lastMs = now;
    Report(p);
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    Page& p = *g_page;
    p.hidden = e->hidden != 0;
    // The game pauses a ride when the page is hidden (it sees the loss at its next frame).
    if (p.engine) p.engine->SetApplicationFocus(!p.hidden);
    if (p.play) {
        // The mixer stops, and so does the browser's audio output (SDL makes
        // one AudioContext, kept in Module.SDL2; none before the first touch).
        p.engine->GetModule<platform::audio::AudioModule>().SetPaused(p.hidden);
        EM_ASM(
            {
                const c = Module["SDL2"] && Module["SDL2"].audioContext;
                if (c) ($0 ? c.suspend() : c.resume()).catch(() => {});
            },
            p.hidden ? 1 : 0);
        // The status shows it at once: no frame runs while hidden.
        Report(p);
    }
    return EM_FALSE;
}

}  // namespace

// The centre of the active button named `name` in CSS pixels from the
// canvas's top left, as "x y"; empty when there is none.
extern "C" EMSCRIPTEN_KEEPALIVE const char* tillrider_button_at(const char* name) {
    static std::string out;
    out.clear();
    if (!g_page || !g_page->engine) return out.c_str();
    glm::vec2 centre;
    std::string known;
    if (!app::FindButtonCentre(*g_page->engine, name, centre, known)) return out.c_str();
    const auto& w = g_page->front.window();
    const glm::ivec2 ws = w.windowSize(), ds = w.drawableSize();
    const glm::ivec4 v = w.view();
    const float sx = ds.x > 0 ? static_cast<float>(ws.x) / ds.x : 1.f, sy = ds.y > 0 ? static_cast<float>(ws.y) / ds.y : 1.f;
    out = std::to_string((v.x + centre.x) * sx) + " " + std::to_string((ds.y - (v.y + centre.y)) * sy);
    return out.c_str();
}

int main(int argc, char** argv) {
    setenv("TILLRIDER_ASSETS", "/assets", 1);
    CLI::App cli{"Tillrider in the browser"};
    app::SimOptions simOptions;
    app::PlayOptions play;
    std::string trace, analyticsUrl, ads;
    int width = 540, height = 960;
    unsigned seed = 1;
    cli.add_option("--width", width);
    cli.add_option("--height", height);
    cli.add_option("--trace", trace);
    cli.add_option("--seconds", simOptions.seconds);
    cli.add_option("--seed", seed);
    cli.add_option("--analytics-url", analyticsUrl);
    cli.add_option("--ads", ads);
    cli.add_option("--steps", g_steps)->check(CLI::Range(1, 1000));
    bool lockstep = false;
    cli.add_flag("--lockstep", lockstep);
    int benchFrames = 0;
    cli.add_option("--bench-frames", benchFrames)->check(CLI::Range(0, 10000));
    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        std::fprintf(stderr, "tillrider page: %s\n", e.what());
        return 2;
    }
    g_page = new Page();
    Page& p = *g_page;
    p.steps = g_steps;
    p.lockstep = lockstep;
    p.benchFrames = benchFrames;
    platform::render::WindowOptions wo;
    wo.title = "Tillrider";
    wo.width = std::max(width, 16);
    wo.height = std::max(height, 16);
    std::string error;
    app::RunOptions* options = &play;
    if (!trace.empty()) {
        simOptions.inputTrace = trace;
        simOptions.secondsGiven = cli.count("--seconds") > 0;
        simOptions.seedGiven = cli.count("--seed") > 0;
        options = &simOptions;
    }
    options->seed = seed;
    options->analyticsUrl = analyticsUrl;
    if (!ads.empty()) {
        options->ads = ads;
        options->adsGiven = true;
    }
    if (!trace.empty()) {
        // The engine's screen is the trace's, so the run is sim's to the byte;
        // the canvas draws it at that size and the page scales it to fit.
        app::InputTrace t;
        if (!app::LoadInputTrace(trace, t, error)) {
            std::fprintf(stderr, "tillrider page: %s\n", error.c_str());
            return 1;
        }
        wo.width = t.width;
        wo.height = t.height;
        wo.highDpi = false;
        wo.resizable = false;
    }
    if (p.front.Open(wo, error) != platform::render::OpenResult::Ok) {
        std::fprintf(stderr, "tillrider page: cannot draw in this browser: %s\n", error.c_str());
        return 1;
    }
    if (!trace.empty()) {
        p.sim = std::make_unique<app::SimRun>();
        if (p.sim->Start(simOptions) != 0) return 1;
        p.engine = &p.sim->session().engine();
        p.front.SetStep([](platform::Engine&, float) {
            if (!g_page->sim->Step()) g_page->failed = true;
        });
    } else {
        const glm::ivec4 view = p.front.window().view();
        p.play = std::make_unique<app::SceneRun>();
        if (!p.play->Start(play, view.z, view.w, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        p.engine = &p.play->engine();
        // The device opens at the player's first touch; until then the cues are counted only.
        p.engine->GetModule<platform::audio::AudioModule>().OpenDeviceAtFirstPress();
        p.front.SetStep([](platform::Engine&, float dt) {
            if (!g_page->play->Step(dt)) std::fprintf(stderr, "tillrider: %s\n", g_page->play->error().c_str());
        });
    }
    std::vector<std::string> errors;
    if (!p.front.renderer().Preload(*p.engine, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "tillrider page: %s\n", e.c_str());
        return 1;
    }
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, OnVisibility);
    // 0: the browser's own frame rate (requestAnimationFrame).
    emscripten_set_main_loop_arg(Frame, nullptr, 0, 0);
    return 0;
}
