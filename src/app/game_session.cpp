#include "app/game_session.hpp"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

#include <fmt/format.h>

#include "app/ads_options.hpp"
#include "app/analytics_setup.hpp"
#include "camera/camera_follow.hpp"
#include "camera/conveyer_belt.hpp"
#include "core/dp_manager.hpp"
#include "core/scene_checks.hpp"
#include "core/singleton.hpp"
#include "levels/scene_index.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/assets/file_builder.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/settings_store.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/services/services.hpp"
#include "platform/services/simulated_ads.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/ui_system.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"
#include "ui/ex_ui_manager.hpp"

namespace app {

using Kind = platform::Input::EventKind;

namespace {

// The button that a press at `pixel` would go to, as the UI system decides:
// the top-most element that takes the pointer there, or its nearest ancestor
// with an enabled button (not past its canvas). The element hit is left in `hit`.
platform::ui::Button* ButtonPressedAt(platform::ui::UISystem& ui, glm::vec2 pixel, platform::GameObject*& hit) {
    hit = ui.Raycast(pixel);
    for (platform::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent()) {
        platform::GameObject& go = t->gameObject();
        if (auto* b = go.GetComponent<platform::ui::Button>(); b && b->enabled()) return b;
        if (auto* c = go.GetComponent<platform::ui::Canvas>(); c && c->enabled()) break;
    }
    return nullptr;
}

}  // namespace

bool FindButtonCentre(platform::Engine& engine, const std::string& name, glm::vec2& centre, std::string& known,
                      std::string* blocked) {
    auto& ui = engine.GetModule<platform::ui::UISystem>();
    known.clear();
    std::string firstBlocked;
    for (platform::ui::Button* b : engine.FindObjectsOfType<platform::ui::Button>()) {
        if (!b->enabled()) continue;
        const std::optional<platform::ui::Rect> r = ui.ScreenRect(b->gameObject());
        if (!r) continue;
        // A button that would not take a press at its centre (not
        // interactable, or under another element such as an open ad) is no
        // more pressable than a hidden one.
        const glm::vec2 middle = (r->min + r->max) * 0.5f;
        platform::GameObject* hit = nullptr;
        std::string why;
        if (!b->interactable) why = "is not interactable";
        else if (ButtonPressedAt(ui, middle, hit) != b)
            why = hit ? "is covered by '" + hit->name + "'" : "takes no press at its centre";
        if (b->gameObject().name == name) {
            if (why.empty()) {
                centre = middle;
                return true;
            }
            if (firstBlocked.empty()) firstBlocked = "'" + name + "' " + why;
            continue;
        }
        if (why.empty()) known += (known.empty() ? "'" : ", '") + b->gameObject().name + "'";
    }
    if (blocked) *blocked = firstBlocked;
    return false;
}

std::string NoButtonError(const InputTrace& trace, const TraceEvent& e, const std::string& known,
                          const std::string& blocked) {
    const std::string active = known.empty() ? "no button is active" : "active buttons: " + known;
    return fmt::format("{}:{}: no active button named '{}' on the screen at frame {} ({})", trace.name, e.line,
                       e.button, e.frame, blocked.empty() ? active : blocked + "; " + active);
}

// ---------------------------------------------------------------- scene requirements

namespace {
// Every scene file the game loads or `tillrider check` validates gets the
// checks the components declare (core/scene_checks.hpp); the program
// registers them once, at start.
const bool kRequirementsRegistered = (platform::assets::AddSceneValidator(scene_checks::CheckScene), true);
// The assets folder a tool or test names (commands.hpp).
const bool kAssetsVariableSet = (platform::assets::SetAssetsRootVariable(kAssetsVariable), true);
}  // namespace

// ---------------------------------------------------------------- session

GameSession::GameSession() = default;

// The order matters: the engine quits and is destroyed while the singletons are still set, and
// they are reset last. The engine is null when Start never ran or failed early, and the rest of
// the clean-up runs all the same.
GameSession::~GameSession() {
    if (engine_) engine_->Quit();
    engine_.reset();
    ShutDownAnalytics();  // after the last frame and quit: their events are written too
    ResetSingletonsForTests();
}

bool GameSession::Start(const RunOptions& o, std::string& error, int screenWidth, int screenHeight) {
    // A session starts from clean class-wide state: the single-instance
    // accessors must not hand out anything of an earlier engine.
    platform::SimulatedAdsOptions ads;
    ads.seed = o.seed;
    ads.autoClose = o.adsAutoClose;
    if ((o.adsGiven || !o.ads.empty()) && !ParseAdsOption(o.ads, ads, error)) return false;

    ResetSingletonsForTests();
    platform::Services::Reset();
    haptics_ = &platform::Services::Install(std::make_unique<platform::RecordingHaptics>());
    // The ads SDK of every run: the simulated one, seeded by --seed.
    platform::Services::Install(std::make_unique<platform::SimulatedAdsSdk>(ads));
    platform::log::KeepOn(o.log);
    if (!InstallAnalytics(o, error)) return false;

    engine_ = std::make_unique<platform::Engine>();
    // Play keeps the player's settings in the user's data folder; the tools
    // run on memory only (reproducible) unless --data-dir names a folder. A
    // corrupt settings file is kept aside by the store itself and the run
    // goes on with defaults (the store logs it).
    if (!o.dataDir.empty())
        engine_->SetSettings(std::make_unique<platform::SettingsStore>(o.dataDir));
    else if (o.persistSettings)
        engine_->SetSettings(std::make_unique<platform::SettingsStore>(platform::SettingsStore::DefaultFolder(kAppName, kDataDirVariable)));
    // A replay's stored settings stand for the recorded player's file; a
    // folder of the command line's has its own.
    if (o.dataDir.empty() && !o.persistSettings)
        for (const SetOption& s : o.storedAtStart) {
            if (s.value.isFloat) engine_->settings().SetFloat(s.key, s.value.f);
            else engine_->settings().SetInt(s.key, s.value.i);
        }
    // --set is for this run only: it never changes the stored file.
    for (const SetOption& s : o.sets) {
        if (s.value.isFloat) engine_->settings().OverrideFloat(s.key, s.value.f);
        else engine_->settings().OverrideInt(s.key, s.value.i);
    }
    engine_->random().InitState(o.seed);
    engine_->input().SetScreenSize(screenWidth, screenHeight);
    // The cue table and its sounds: every run counts the cues it raises; a
    // window also opens a device and plays them (play_command.cpp).
    std::vector<platform::audio::TableProblem> soundProblems;
    if (!engine_->GetModule<platform::audio::AudioModule>().Load(
            engine_->GetModule<platform::assets::AssetLibrary>().root(), platform::audio::kCueTablePath, soundProblems)) {
        std::vector<platform::assets::AssetError> errors;
        for (const auto& p : soundProblems) errors.push_back({p.file, "", "", p.field, p.message});
        error = platform::assets::JoinErrors(errors);
        return false;
    }
    // The stored switches hold from the first frame (the start scene's music
    // too); the game scene applies them again at each of its starts.
    auto& audio = engine_->GetModule<platform::audio::AudioModule>();
    audio.SetSoundActive(engine_->settings().GetInt(settings_keys::SoundActive, 1) == 1);
    audio.SetMusicActive(engine_->settings().GetInt(settings_keys::MusicActive, 1) == 1);

    int index = 0;
    if (o.scene.empty()) {
        // As the application starts: the scene list, then its first scene.
        std::vector<platform::assets::AssetError> listErrors;
        std::vector<std::string> paths;
        if (!platform::assets::LoadSceneList(*engine_, kSceneList, listErrors, &paths)) {
            error = platform::assets::JoinErrors(listErrors);
            return false;
        }
        if (engine_->scenes().sceneCountInBuildSettings() <= Game_Scene) {
            error = fmt::format("assets: {}: the scene list names {} scene(s); the game needs the start scene and the "
                                "game scene (build indices 0 and 1)",
                                kSceneList, engine_->scenes().sceneCountInBuildSettings());
            return false;
        }
        startScene_ = paths[persistantScene];
        gameSceneIndex_ = Game_Scene;
        index = persistantScene;
    } else {
        index = platform::assets::AddSceneFile(*engine_, o.scene);
        startScene_ = o.scene;
        gameSceneIndex_ = index;
    }
    if (!engine_->scenes().LoadScene(index)) {
        const auto& errors = engine_->GetModule<platform::assets::AssetLibrary>().lastSceneErrors();
        error = errors.empty() ? fmt::format("{}: the scene could not be loaded", startScene_)
                               : platform::assets::JoinErrors(errors);
        return false;
    }
    return true;
}

// Answers 0 before the engine exists, which lets gameFrame and SetTrace work before Start.
int GameSession::gameSceneLoads() const { return engine_ ? engine_->scenes().completedLoads(gameSceneIndex_) : 0; }

// The start frame is noted by the first step after the load. Until then a finished load answers 0,
// the frame about to run. Later the difference counts: a start at 120 and a current frame of 125
// give 5.
long GameSession::gameFrame() const {
    if (gameStart_ >= 0) return frame_ - gameStart_;
    return gameSceneLoads() > 0 ? 0 : -1;
}

void GameSession::SetTrace(InputTrace trace) {
    trace_ = std::move(trace);
    nextEvent_ = 0;
    delta_ = kTraceFrameSeconds;
    // Set while the game runs already (--scene): what came before is past.
    const long now = gameFrame();
    // Touches and presses of past frames are dropped, but their dt events still count, since a
    // frame time holds until the next one. With now at 10 and events at 4, 9 and 10, the cursor
    // stops at the last. Before the game scene now is -1 and nothing is skipped.
    while (now >= 0 && nextEvent_ < trace_.events.size() && trace_.events[nextEvent_].frame < now) {
        if (trace_.events[nextEvent_].isDelta) delta_ = trace_.events[nextEvent_].delta;
        ++nextEvent_;
    }
}

bool GameSession::UseTrace(const std::string& path, std::string& error) {
    InputTrace t;
    if (!LoadInputTrace(path, t, error)) return false;
    SetTrace(std::move(t));
    return true;
}

// Translates the run's frame into the trace's count. With "loading 120", run frame 0 is -120 and
// run frame 119 is -1. If the loading screen lasts longer than that, or the trace has no loading
// line, there is no value until the game scene has loaded, and events wait.
std::optional<long> GameSession::traceFrame() const {
    if (gameStart_ >= 0) return frame_ - gameStart_;
    if (gameSceneLoads() > 0) return 0;
    if (trace_.loading >= 0 && frame_ < trace_.loading) return frame_ - trace_.loading;
    return std::nullopt;
}

bool GameSession::Step() { return Advance(std::nullopt); }
bool GameSession::Step(float dt) { return Advance(dt); }

bool GameSession::Advance(std::optional<float> dt) {
    if (traceFailed_) return false;
    platform::Input& input = engine_->input();
    const glm::vec2 scale(static_cast<float>(input.screenWidth()) / static_cast<float>(trace_.width),
                          static_cast<float>(input.screenHeight()) / static_cast<float>(trace_.height));
    if (gameStart_ < 0 && gameSceneLoads() > 0) {
        gameStart_ = frame_;
        // The loading screen's events not reached (it was shorter than
        // recorded) are dropped; their frame times still count for what follows.
        while (nextEvent_ < trace_.events.size() && trace_.events[nextEvent_].frame < 0) {
            if (trace_.events[nextEvent_].isDelta) delta_ = trace_.events[nextEvent_].delta;
            ++nextEvent_;
        }
        if (trace_.loading >= 0 && trace_.loading != gameStart_)
            warning_ = fmt::format("{}: the game scene's first frame came after {} loading frame(s), the recorded run's "
                                   "after {} (a changed loading screen or asset set): the replay may end elsewhere",
                                   trace_.name, gameStart_, trace_.loading);
    }
    const std::optional<long> tf = traceFrame();
    // A press clicks only from a released pointer: one still held (a hold
    // the trace never ended) turns the press into nothing at all.
    bool held = input.GetRawButton();
    while (tf && nextEvent_ < trace_.events.size() && trace_.events[nextEvent_].frame == *tf) {
        const TraceEvent& e = trace_.events[nextEvent_++];
        if (e.isDelta) {
            delta_ = e.delta;
            continue;
        }
        if (e.button.empty()) {
            input.Queue(e.kind, e.position * scale);
            if (e.kind == Kind::Down) held = true;
            if (e.kind == Kind::Up) held = false;
            continue;
        }
        if (held) {
            std::string known, blocked;
            glm::vec2 unused;
            FindButtonCentre(*engine_, e.button, unused, known, &blocked);
            error_ = NoButtonError(trace_, e, known,
                                   "the pointer is still held down: end the hold with an 'up' line before the press");
            traceFailed_ = true;
            return false;
        }
        // A press and a release in one frame, at the button's centre in the
        // engine's own pixels: it clicks at once, wherever the layout put it.
        glm::vec2 centre;
        std::string known, blocked;
        if (!FindButtonCentre(*engine_, e.button, centre, known, &blocked)) {
            error_ = NoButtonError(trace_, e, known, blocked);
            traceFailed_ = true;
            return false;
        }
        input.Queue(Kind::Down, centre);
        input.Queue(Kind::Up, centre);
    }
    engine_->Frame(dt ? *dt : delta_);
    ++frame_;
    // A scene load of the game (the loader's) that failed leaves the running
    // scene in place, with the log switched off: say so, once per failure.
    const auto& failed = engine_->GetModule<platform::assets::AssetLibrary>().lastSceneErrors();
    if (failed.empty()) {
        loadFailureShown_ = false;
    } else if (!loadFailureShown_) {
        loadFailureShown_ = true;
        error_ = platform::assets::JoinErrors(failed);
        return false;
    }
    return true;
}

}  // namespace app
