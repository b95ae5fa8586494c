#pragma once
// The subcommands of the tillrider program. Each lives in its own file
// (<name>_command.cpp); main.cpp only parses the command line.
#include <string>
#include <utility>
#include <vector>

namespace app {

// The program's exit statuses, the same for every command (the --help footer
// and the README say them). A command returns kExitOk or kExitFailed; usage
// errors are found while main() parses the command line.
inline constexpr int kExitOk = 0;      // success
inline constexpr int kExitFailed = 1;  // a failed run or bad data (asset files, input trace, settings file)
inline constexpr int kExitUsage = 2;   // unknown command or option, malformed value, missing required option

// The game's name for its user data folder (settings, analytics queue) and
// the environment variable that names another folder (tests, tools).
inline constexpr const char* kAppName = "Tillrider";
inline constexpr const char* kDataDirVariable = "TILLRIDER_DATA_DIR";

// The scene list (build index = position), read when no --scene is given.
inline constexpr const char* kSceneList = "scenes.json";

// Options every command that runs the game shares.
struct RunOptions {
    std::string scene;                                   // asset path of the scene, empty: the game's start scene
    std::vector<std::pair<std::string, std::string>> sets;  // --set KEY=VALUE, applied to the settings store
    unsigned seed = 1;                                    // --seed
    std::string dataDir;                                  // --data-dir: settings/analytics folder
    bool persistSettings = false;  // without --data-dir: the user's data folder (play) or memory only (tools)
    std::string ads;               // --ads fill=F,latency=S,show=S (app/ads_options.hpp)
    bool adsGiven = false;         // --ads was on the command line (an empty value is malformed)
    bool adsAutoClose = true;      // an opened ad closes by itself (headless); the window waits for its close button
    bool log = false;              // --log: the game's log stays on when the game switches it off
    std::string analyticsUrl;      // --analytics-url: upload the analytics queue there (http only)
    bool recordAnalytics = true;   // keep the run's events for the summary (tools; not play)
};

struct PlayOptions : RunOptions {
    PlayOptions() {
        persistSettings = true;
        adsAutoClose = false;
        recordAnalytics = false;
    }
    int width = 540, height = 960;  // window size in pixels
};
struct SimOptions : RunOptions {
    std::string inputTrace;  // --input
    float seconds = 30.f;    // --seconds
};
struct ShotOptions : RunOptions {
    std::string inputTrace;
    std::vector<float> at;  // --at SECONDS...
    std::string outDir;     // --out
    int width = 540, height = 960;
};

int RunPlay(const PlayOptions& o);
int RunSim(const SimOptions& o);
int RunShot(const ShotOptions& o);
int RunCheck(const std::vector<std::string>& paths);

}  // namespace app
