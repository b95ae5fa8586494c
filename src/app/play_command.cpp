// tillrider play: the game in a portrait window, paced to the game's target
// frame rate with vsync, or with --fps N to N frames a second (vsync off), to
// see the motion at any display rate. The mouse (left button) or
// the first finger is the pointer; F1 shows the debug overlay (frame time,
// game state, hand score, stack size, recent haptic pulses).
//
// For tests of the window itself (under SDL_VIDEODRIVER=offscreen) two
// environment variables script a run: TILLRIDER_PLAY_SCRIPT names an input
// trace (README, "Input traces") whose events are pushed as SDL mouse events
// at the window's coordinates, so they take the same road as a real mouse;
// TILLRIDER_PLAY_FRAMES=N runs N frames of exactly 1/60 s (1/N s with
// --fps N), then prints one
// JSON line (state, screen, level, loads, handScore, moneys, runner, sounds,
// and "audio" when a device played: SoundLines below) and exits; "level" is the catalogue's currentLevelNumber (null while no game
// scene runs) and "loads" the completed loads of the game scene, as in sim.
// The script's "dt" lines set the frame time of those frames.
//
// --watch reloads the game scene when an asset file is saved (app/play_watch.hpp).
//
// Sound plays through SDL's default audio device (SDL_AUDIODRIVER picks
// another: "disk" writes the mix to SDL_DISKAUDIOFILE); --mute opens none.
//
// --record FILE notes the session as an input trace (app/trace_record.hpp)
// and writes it when the window closes (or the scripted frames end).
#include <SDL2/SDL.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include "app/commands.hpp"
#include "app/front_end.hpp"
#include "app/game_session.hpp"
#include "app/play_watch.hpp"
#include "app/sound_summary.hpp"
#include "app/trace_record.hpp"
#include "platform/audio/audio_module.hpp"
#include "core/game_state.hpp"
#include "levels/ex_level_manager.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/gl/debug_overlay.hpp"
#include "platform/render/gl/front_end.hpp"
#include "platform/services/haptics.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"
#include "ui/front_screen.hpp"

namespace app {

namespace {

void AddGameLines(platform::render::DebugOverlay& overlay, platform::Engine& engine, platform::RecordingHaptics* haptics) {
    overlay.SetLine("time", [&engine] {
        return fmt::format("{:.1f} s, scale {:.2f}, target {} fps", engine.time().time, engine.time().timeScale,
                           engine.time().targetFrameRate);
    });
    overlay.SetLine("game", [&engine] {
        // Found, never created: between loads there is none, and a stand-in would outlive the level.
        EX_GameManager* gm = engine.FindObjectOfType<EX_GameManager>();
        if (!gm) return std::string("no game manager");
        size_t stack = 0;
        for (const auto& m : gm->moneys) stack += m ? 1 : 0;
        return fmt::format("{}, hand {:.0f}, stack {}, atm {:.0f}", StateName(gm->state), gm->handScore, stack, gm->atmCollectedMoney);
    });
    if (haptics)
        overlay.SetLine("haptics", [&engine, haptics] {
            // The pulses of the last two seconds, newest first.
            std::string out;
            const auto recent = haptics->recent();
            for (auto it = recent.rbegin(); it != recent.rend(); ++it) {
                const float ago = engine.time().unscaledTime - it->unscaledTime;
                if (ago > 2.f) break;
                out += fmt::format("{}{} {:.1f}s", out.empty() ? "" : ", ", platform::HapticKindName(it->kind), ago);
            }
            return fmt::format("{} total{}{}", haptics->total(), out.empty() ? "" : ": ", out);
        });
    overlay.SetLine("pointer", [&engine] {
        const platform::Input& in = engine.input();
        return fmt::format("{} at {:.0f},{:.0f} of {}x{}", in.GetRawButton() ? "down" : "up", in.mousePosition().x,
                           in.mousePosition().y, in.screenWidth(), in.screenHeight());
    });
}

// Pushes the trace's events of `frame` as SDL mouse events: the trace's
// screen is the game's view, events are in window points from the top left.
// A press clicks the centre of its button, found in the engine as the frame
// comes; false with `error` set when the button is not on the screen.
bool PushScriptEvents(const InputTrace& t, size_t& next, long frame, const platform::render::GameWindow& w,
                      platform::Engine& engine, float& dt, std::string& error) {
    const glm::ivec2 ws = w.windowSize(), ds = w.drawableSize();
    const glm::ivec4 v = w.view();
    const glm::vec2 points(ds.x > 0 ? static_cast<float>(ws.x) / ds.x : 1.f, ds.y > 0 ? static_cast<float>(ws.y) / ds.y : 1.f);
    // Frames the run did not have (a loading screen shorter than the
    // script's): their events are dropped, their frame times kept.
    for (; next < t.events.size() && t.events[next].frame < frame; ++next)
        if (t.events[next].isDelta) dt = t.events[next].delta;
    for (; next < t.events.size() && t.events[next].frame == frame; ++next) {
        const TraceEvent& e = t.events[next];
        using K = platform::Input::EventKind;
        if (e.isDelta) {
            dt = e.delta;
            continue;
        }
        if (!e.button.empty()) {
            glm::vec2 centre;  // the engine's pixels are the view's
            std::string known, blocked;
            if (!FindButtonCentre(engine, e.button, centre, known, &blocked)) {
                error = NoButtonError(t, e, known, blocked);
                return false;
            }
            const int x = static_cast<int>((v.x + centre.x) * points.x);
            const int y = static_cast<int>((ds.y - (v.y + centre.y)) * points.y);
            for (const bool down : {true, false}) {
                SDL_Event ev{};
                ev.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
                ev.button.button = SDL_BUTTON_LEFT;
                ev.button.x = x;
                ev.button.y = y;
                SDL_PushEvent(&ev);
            }
            continue;
        }
        const float px = v.x + e.position.x * v.z / t.width, py = v.y + e.position.y * v.w / t.height;  // drawable, y up
        const int x = static_cast<int>(px * points.x);
        const int y = static_cast<int>((ds.y - py) * points.y);
        SDL_Event ev{};
        ev.type = e.kind == K::Down ? SDL_MOUSEBUTTONDOWN : e.kind == K::Up ? SDL_MOUSEBUTTONUP : SDL_MOUSEMOTION;
        if (e.kind == K::Move) {
            ev.motion.x = x;
            ev.motion.y = y;
        } else {
            ev.button.button = SDL_BUTTON_LEFT;
            ev.button.x = x;
            ev.button.y = y;
        }
        SDL_PushEvent(&ev);
    }
    return true;
}

// The scripted run's sound: "sounds" (plays per cue, as in sim) and, when a
// device played them, "audio": its driver, output rate and where each played
// cue entered the output: [cue, engine frame, first mixed frame, output
// frames long] (the device is closed first, so its log is complete).
std::string SoundLines(platform::Engine& engine) {
    auto& audio = engine.GetModule<platform::audio::AudioModule>();
    const bool played = audio.deviceOpen();
    // The scripted frames run faster than the device plays: let it play out what they raised.
    if (played) audio.Drain(5.f);
    audio.CloseDevice();
    nlohmann::json j;
    j["sounds"] = SoundsSummary(engine);
    if (played) {
        nlohmann::json plays = nlohmann::json::array();
        const auto starts = audio.deviceStarts();
        for (const auto& s : starts)
            for (int i = 0; i < audio.playLogSize(); ++i) {
                const auto& p = audio.playLog()[i];
                if (p.seq != s.tag) continue;
                const auto& sound = audio.bank()[static_cast<size_t>(s.sound)];
                const double length = static_cast<double>(sound.frames()) / sound.rate / p.rate * audio.outputRate();
                plays.push_back({audio.table().cues[static_cast<size_t>(p.cue)].name, p.frame, s.frame, std::lround(length)});
            }
        // "mixed": the frames the mixer made; a device's output may hold more (the
        // silence it wrote before the mixer's first callback, while it started paused).
        j["audio"] = {{"driver", audio.driver()}, {"rate", audio.outputRate()},
                      {"mixed", audio.mixer() ? audio.mixer()->framesMixed() : 0}, {"plays", plays}};
    }
    const std::string text = j.dump();
    return text.substr(1, text.size() - 2);  // the members, for the summary's object
}

std::string ScriptSummary(long frames, int loads) {
    platform::Engine* engine = platform::Engine::Current();
    EX_GameManager* gm = engine ? engine->FindObjectOfType<EX_GameManager>() : nullptr;
    const EX_LevelManager* catalogue = engine ? engine->FindObjectOfType<EX_LevelManager>() : nullptr;
    const std::string level = catalogue ? std::to_string(catalogue->currentLevelNumber) : "null";
    auto* runner = platform::Engine::Current() ? platform::Engine::Current()->FindObjectOfType<PlayerRunnerController>() : nullptr;
    size_t stack = 0;
    if (gm)
        for (const auto& m : gm->moneys) stack += m ? 1 : 0;
    const glm::vec3 p = runner ? runner->transform().physicsPosition() : glm::vec3(0.f);  // the physics pose, as sim reports it
    const std::string_view screen = platform::Engine::Current() ? FrontScreenName(*platform::Engine::Current()) : "none";
    return fmt::format(
        R"({{"frames": {}, "state": "{}", "screen": "{}", "level": {}, "loads": {}, "handScore": {}, "moneys": {}, "runner": [{:.3f}, {:.3f}, {:.3f}], {}}})",
        frames, gm ? StateName(gm->state) : "none", screen, level, loads, gm ? gm->handScore : 0.f, stack, p.x, p.y, p.z,
        engine ? SoundLines(*engine) : std::string(R"("sounds": {})"));
}

}  // namespace

int RunPlay(const PlayOptions& o) {
    std::string why;
    if (platform::render::NoDisplayAvailable(why)) {
        std::fprintf(stderr,
                     "tillrider play: %s: this machine has no screen; run the game headless with "
                     "`tillrider sim --scene scenes/game.json` or render pictures with "
                     "`tillrider shot --scene scenes/game.json --at 1 5 --out shots/`\n",
                     why.c_str());
        return 1;
    }
    // The game's log lines go to stderr: stdout is the scripted run's summary.
    auto logger = spdlog::get("tillrider-play");
    spdlog::set_default_logger(logger ? logger : spdlog::stderr_color_mt("tillrider-play"));
    platform::render::FrontEnd front(AssetsDir());
    platform::render::WindowOptions wo;
    wo.title = "Tillrider";
    wo.width = o.width;
    wo.height = o.height;
    // A chosen rate is paced by the loop alone: vsync would hold it to the display's.
    if (o.fps > 0) wo.vsync = false;
    std::string error;
    if (front.Open(wo, error) != platform::render::OpenResult::Ok) {
        std::fprintf(stderr, "tillrider play: cannot open the game window: %s\n", error.c_str());
        return 1;
    }
    const glm::ivec4 view = front.window().view();
    SceneRun run;
    if (!run.Start(o, view.z, view.w, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    platform::Engine& engine = run.engine();
    front.SetFrameRate(o.fps);
    std::vector<std::string> errors;
    if (!front.renderer().Preload(engine, errors)) {
        for (const std::string& e : errors) std::fprintf(stderr, "tillrider play: %s\n", e.c_str());
        return 1;
    }
    AddGameLines(engine.GetModule<platform::render::DebugOverlay>(), engine, run.haptics());
    // Sound: a machine without a device, or a sound server that refuses, plays the game silent.
    if (!o.mute) {
#ifdef __EMSCRIPTEN__
        // A page may start sound only after a user gesture: the first touch opens the device.
        engine.GetModule<platform::audio::AudioModule>().OpenDeviceAtFirstPress();
#else
        std::string why;
        if (!engine.GetModule<platform::audio::AudioModule>().OpenDevice(why))
            std::fprintf(stderr, "tillrider play: warning: no sound: %s; the game runs silent\n", why.c_str());
#endif
    }
    // --record: every frame's time and the pointer events the engine takes,
    // noted before the frame runs them; the file is written at the end.
    TraceRecorder recorder;
    const bool recording = !o.record.empty();
    if (recording) {
        if (!std::ofstream(o.record, std::ios::app)) {
            std::fprintf(stderr, "tillrider play: --record %s: cannot write the trace file (%s)\n", o.record.c_str(),
                         std::strerror(errno));
            return 1;
        }
        recorder.Begin(o, engine.settings(), view.z, view.w, AssetSetDigest(platform::assets::DefaultAssetsRoot()));
    }
    auto saveRecording = [&]() {
        if (!recording) return true;
        const std::string text = FormatInputTrace(recorder.Finish(run.gameStartFrame()));
        std::ofstream out(o.record, std::ios::binary | std::ios::trunc);
        out << text;
        out.flush();
        if (!out) {
            std::fprintf(stderr, "tillrider play: --record %s: cannot write the trace file (%s)\n", o.record.c_str(),
                         std::strerror(errno));
            return false;
        }
        return true;
    };
    std::unique_ptr<PlayWatch> watch;
    if (o.watch) watch = std::make_unique<PlayWatch>(engine, platform::assets::DefaultAssetsRoot());
    // A load that fails keeps the scene that runs; the player's terminal hears why.
    front.SetStep([&run, &recorder, recording, &watch](platform::Engine& e, float dt) {
        if (watch) watch->Poll();
        if (recording) recorder.Frame(dt, e.input().queued(), e.input().screenWidth(), e.input().screenHeight());
        if (!run.Step(dt)) std::fprintf(stderr, "tillrider play: %s\n", run.error().c_str());
    });

    const char* script = std::getenv("TILLRIDER_PLAY_SCRIPT");
    const char* frames = std::getenv("TILLRIDER_PLAY_FRAMES");
    if (frames && *frames) {
        InputTrace trace;
        if (script && *script && !LoadInputTrace(script, trace, error)) {
            std::fprintf(stderr, "tillrider play: %s\n", error.c_str());
            return 1;
        }
        const long n = std::strtol(frames, nullptr, 10);
        size_t next = 0;
        long done = 0;
        // Frames of 1/60 s (1/N s with --fps N), or what the script's "dt"
        // lines say (a wall clock's uneven frames, made repeatable for tests).
        float dt = o.fps > 0 ? 1.f / static_cast<float>(o.fps) : kTraceFrameSeconds;
        for (; done < n; ++done) {
            // Trace frames count from the game scene's first frame, as in sim;
            // with the script's `loading N`, its loading screen's from -N.
            long scriptFrame = run.gameFrame();
            const bool due = scriptFrame >= 0 || trace.loading > done;
            if (scriptFrame < 0) scriptFrame = done - trace.loading;
            if (due && !PushScriptEvents(trace, next, scriptFrame, front.window(), engine, dt, error)) {
                std::fprintf(stderr, "tillrider play: %s\n", error.c_str());
                engine.Quit();
                saveRecording();
                return 1;
            }
            if (!front.Frame(engine, dt)) break;
        }
        std::printf("%s\n", ScriptSummary(done, run.gameSceneLoads()).c_str());
        engine.Quit();
        return saveRecording() ? 0 : 1;
    }
    front.Run(engine);
    engine.Quit();
    return saveRecording() ? 0 : 1;
}

}  // namespace app
