#pragma once
// GameSession: one run of the game without a window, shared by the simulator
// and the window front end. It makes an engine, installs the services
// (recording haptics), loads a scene file through the asset loader, applies
// --set values to the settings store, seeds the random numbers and steps
// frames, feeding the pointer events of an input trace to the frames they
// belong to.
//
// Input traces: app/trace_format.hpp.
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
#include "app/set_option.hpp"
#include "app/trace_format.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"

namespace platform {
class Engine;
class RecordingHaptics;
}  // namespace platform

namespace app {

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
