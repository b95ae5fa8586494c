#pragma once
// What the window and the shot command run: the game scene of --scene
// (default scenes/game.json) through the game session. A scene that cannot
// be loaded is an error (Start says why); there is no stand-in scene.
#include <memory>
#include <string>

#include "app/commands.hpp"

namespace platform {
class Engine;
class RecordingHaptics;
}

namespace app {

// The scene played when --scene is not given.
inline constexpr const char* kDefaultScene = "scenes/game.json";

class SceneRun {
public:
    SceneRun();
    ~SceneRun();
    // Builds the engine and the scene for a screen of the given pixels;
    // false with a message naming what is wrong (file, object, field).
    bool Start(const RunOptions& o, int screenWidth, int screenHeight, std::string& error);
    // Feeds an input trace file to the run; false with a message naming file and line.
    bool UseTrace(const std::string& path, std::string& error);
    // The run the simulator makes without a trace: the first tap, then a still press.
    void UseDefaultTrace();
    // One frame of `dt` s with the trace's events of that frame.
    void Step(float dt = 1.f / 60.f);
    platform::Engine& engine();
    // The run's recording haptics.
    platform::RecordingHaptics* haptics();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The assets folder: TILLRIDER_ASSETS if set, else the one the build knows.
std::string AssetsDir();

}  // namespace app
