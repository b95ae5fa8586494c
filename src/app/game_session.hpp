#pragma once
// GameSession: one run of the game without a window, shared by the simulator
// and the window front end. It makes an engine, installs the services
// (recording haptics), loads a scene file through the asset loader, applies
// --set values to the settings store, seeds the random numbers and steps
// frames, feeding the pointer events of an input trace to the frames they
// belong to.
//
// Input traces are small text files (format in the README, "Input traces"):
//
//   # comment
//   screen 1080 1920
//   0 down 540 960
//   12 move 600 960
//   90 up 600 960
//   120 press NextButton      # a click at the centre of the active button object "NextButton"
//   300 dt 0.02               # from frame 300 on a frame lasts 0.02 s (default 1/60 s)
//
// A recorded trace (app/trace_record.hpp) adds header lines before the first
// event: seed N, set KEY=VALUE, ads fill=F,latency=S,show=S (as --ads),
// scene PATH, adsclose auto|button, stored KEY=VALUE, assets DIGEST,
// loading N (frames -N to -1 are then the loading screen's) and frames N
// (the recorded end).
//
// Without --scene a session starts in the scene list's first scene (the start
// scene, whose loader loads the game scene); with it, that scene runs alone.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "app/commands.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"

namespace platform {
class Engine;
class RecordingHaptics;
}  // namespace platform

namespace app {

struct TraceEvent {
    long frame = 0;  // 0 is the game scene's first frame; negative: the loading screen's (with `loading`)
    platform::Input::EventKind kind = platform::Input::EventKind::Down;
    glm::vec2 position{0.f};  // pixels on the trace's screen, origin bottom left, y up
    int line = 0;             // line of the trace text, for messages
    std::string button;       // a press: the button object's name (kind and position unused)
    bool isDelta = false;     // a "dt" line: from this frame on a frame lasts `delta` s (nothing else used)
    float delta = 0.f;        // s, 0 to 60
};

// The frame time of a run without "dt" lines: the headless clock.
inline constexpr float kTraceFrameSeconds = 1.f / 60.f;

struct InputTrace {
    std::string name;                 // the file, for messages
    int width = 1080, height = 1920;  // the screen the positions refer to
    std::vector<TraceEvent> events;   // frames never decrease

    // What a recorded run depended on (header lines; README, "Input
    // traces"). A hand-written trace names none of it.
    std::optional<unsigned> seed;                            // seed N
    std::vector<std::pair<std::string, std::string>> sets;  // set KEY=VALUE, in order
    std::optional<std::string> ads;                          // ads fill=F,latency=S,show=S
    std::string scene;            // scene PATH (--scene); empty: the game from its start scene
    std::string assets;           // assets DIGEST (AssetSetDigest), empty when not named
    std::optional<bool> adsAutoClose;                          // adsclose auto|button
    std::vector<std::pair<std::string, std::string>> stored;  // stored KEY=VALUE: the settings file at the start
    long loading = -1;  // loading N: frames before the game scene's first; -1 when not named
    long frames = -1;   // frames N: game frames the recorded run ran (its end); -1 when not named
    // True when any of seed, set, ads, scene, adsclose or stored is named:
    // the trace then says how it was run, and a replay is compared with it.
    bool namesOptions = false;
};

// The centre, in the engine's screen pixels, of the active, enabled UI button
// whose object is named `name` (the first in creation order) that would take
// a press there: interactable, and not under another element that takes the
// pointer (an open ad's panel). False when there is none; `known` then lists
// the names of the buttons that would, and `blocked`, when given, says why a
// button of that name would not ("'ReplayButton' is covered by 'Panel'").
bool FindButtonCentre(platform::Engine& engine, const std::string& name, glm::vec2& centre, std::string& known,
                      std::string* blocked = nullptr);
// The message for a press that finds no button to take it.
std::string NoButtonError(const InputTrace& trace, const TraceEvent& e, const std::string& known,
                          const std::string& blocked = {});

// Parses trace text. On bad input returns false and sets `error` to a message
// that starts with "<name>:<line>: ".
bool ParseInputTrace(std::string_view text, const std::string& name, InputTrace& out, std::string& error);
// Reads and parses a trace file; errors name the file (and the line).
bool LoadInputTrace(const std::string& path, InputTrace& out, std::string& error);
// The trace used when none is given: a tap in the middle of the screen on
// frames 0 and 1 (the first tap), then from frame 2 a press held still for
// the rest of the run, which rides straight ahead.
InputTrace DefaultInputTrace();

// A --set argument KEY=VALUE split at its first '=' (the value may hold more).
// False with a message quoting the argument when it has no '=' or no key.
bool SplitSetOption(const std::string& argument, std::string& key, std::string& value, std::string& error);

// A --set value: an int, or a float when the text has a decimal point.
struct SettingValue {
    bool isFloat = false;
    int i = 0;
    float f = 0.f;
};
// False with a message naming the key for anything else.
bool ParseSettingValue(const std::string& key, const std::string& text, SettingValue& out, std::string& error);

// References and companions that the game's components need and that the
// scene file must supply (an asset reference may legally be left empty, so
// the loader cannot know which ones matter). One error per problem, naming
// the scene file, the object and the field, as the asset loader's do. It runs
// as a scene validator of the asset loader, so a scene that misses one is not
// started, and `tillrider check` reports it.
void CheckSceneRequirements(const std::string& sceneFile, const std::vector<platform::GameObject*>& objects,
                            std::vector<platform::assets::AssetError>& out);

class GameSession {
public:
    GameSession();
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    // Builds the engine for a screen of the given pixels and loads o.scene
    // (an asset path under assets/). --data-dir keeps the settings in that
    // folder; without it they live in memory only, so a run is reproducible.
    // False with a message on bad options or a scene that fails validation;
    // nothing of the scene runs then.
    bool Start(const RunOptions& o, std::string& error, int screenWidth = 1080, int screenHeight = 1920);
    // The events to feed, by frame; positions are scaled from the trace's
    // screen to the engine's.
    // A trace plays the game, not the loading screen: its frame 0 is the
    // game scene's first frame (with --scene, the run's first frame).
    void SetTrace(InputTrace trace);
    bool UseTrace(const std::string& path, std::string& error);

    // One frame of `dt` seconds (the headless clock is 1/60 s); this frame's
    // trace events are queued first. A press whose button is not on the
    // screen stops the run: false, with the message in error() (trace file
    // and line), the frame is not run and no later one. A scene load that
    // failed in this frame (asset errors): false once, with the errors in
    // error(); the running scene goes on.
    // Without `dt`, the frame lasts what the trace's "dt" lines say
    // (kTraceFrameSeconds without any): a replay runs the recorded clock.
    bool Step();
    bool Step(float dt);
    // The trace frame the next Step runs: the game frame once the game
    // scene runs; before it, with the trace's `loading N`, N frames before
    // it (negative); otherwise none (std::nullopt).
    std::optional<long> traceFrame() const;
    // The run frame of the game scene's first frame, -1 before it.
    long gameStartFrame() const { return gameStart_; }
    // Set once the game scene's first frame came after another number of
    // loading frames than the trace's `loading` line names: the replay may
    // end elsewhere. Empty otherwise.
    const std::string& warning() const { return warning_; }
    long frames() const { return frame_; }
    // Frames run since the game scene's first frame (0 in that frame, before
    // it runs); -1 while the game scene has not loaded yet.
    long gameFrame() const;
    const std::string& error() const { return error_; }

    // The scene file the session started in.
    const std::string& startScene() const { return startScene_; }
    // Completed loads of the game scene (build index Game_Scene of the scene
    // list; with --scene, of that scene, the start included).
    int gameSceneLoads() const;

    platform::Engine& engine() { return *engine_; }
    // The haptics installed for the run (counts per pulse kind).
    platform::RecordingHaptics& haptics() { return *haptics_; }

private:
    bool Advance(std::optional<float> dt);
    std::unique_ptr<platform::Engine> engine_;
    platform::RecordingHaptics* haptics_ = nullptr;  // owned by platform::Services
    InputTrace trace_;
    size_t nextEvent_ = 0;
    long frame_ = 0;
    std::string error_;
    bool traceFailed_ = false;
    bool loadFailureShown_ = false;
    long gameStart_ = -1;  // run frame of the game scene's first frame
    float delta_ = kTraceFrameSeconds;  // the trace's frame time in force
    std::string warning_;
    std::string startScene_;
    int gameSceneIndex_ = -1;
};

}  // namespace app
