#pragma once
// What the window and the shot command run: the game from its start scene
// (or the one scene of --scene) through the game session. A scene that
// cannot be loaded is an error (Start says why); there is no stand-in scene.
#include <memory>
#include <string>

#include "app/commands.hpp"

namespace platform {
class Engine;
class RecordingHaptics;
}

namespace app {

struct InputTrace;

class SceneRun {
public:
    SceneRun();
    ~SceneRun();
    // Builds the engine and the scene for a screen of the given pixels;
    // false with a message naming what is wrong (file, object, field).
    bool Start(const RunOptions& o, int screenWidth, int screenHeight, std::string& error);
    // Feeds an input trace file to the run; false with a message naming file and line.
    bool UseTrace(const std::string& path, std::string& error);
    // Feeds a parsed trace.
    void UseTrace(InputTrace trace);
    // The run the simulator makes without a trace: the first tap, then a still press.
    void UseDefaultTrace();
    // One frame of `dt` s (without it, the trace's frame time: 1/60 s unless
    // its "dt" lines say otherwise) with the trace's events of that frame;
    // false (and error()) when a trace press finds no button, and from then on.
    bool Step();
    bool Step(float dt);
    // Set when the replay's loading screen took other frames than recorded.
    const std::string& warning() const;
    // Run frame of the game scene's first frame, -1 before it.
    long gameStartFrame() const;
    const std::string& error() const;
    platform::Engine& engine();
    // The run's recording haptics.
    platform::RecordingHaptics* haptics();
    // Frames since the game scene's first frame (-1 before it): what trace frames count.
    long gameFrame() const;
    // Completed loads of the game scene.
    int gameSceneLoads() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The assets folder: TILLRIDER_ASSETS if set, else the one the build knows.
std::string AssetsDir();

}  // namespace app
