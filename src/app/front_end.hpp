#pragma once
// What the window and the shot command run: the scene of --scene (loaded
// through the game session once scene files can be loaded), or the built-in
// showcase scene when no scene is given.
#include <memory>
#include <string>

#include "app/commands.hpp"

namespace platform {
class Engine;
}

namespace app {

// The scene name of the built-in showcase (no file).
inline constexpr const char* kShowcaseScene = "@showcase";

class SceneRun {
public:
    SceneRun();
    ~SceneRun();
    // Builds the engine and the scene; false with a message naming what is wrong.
    bool Start(const RunOptions& o, int screenWidth, int screenHeight, std::string& error);
    // Reads an input trace for the run (shots); false with a message naming file and line.
    bool UseTrace(const std::string& path, std::string& error);
    // One headless frame of 1/60 s with the trace's events of that frame.
    void StepHeadless();
    platform::Engine& engine();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The assets folder: TILLRIDER_ASSETS if set, else the one the build knows.
std::string AssetsDir();

}  // namespace app
