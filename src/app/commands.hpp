#pragma once
// The subcommands of the tillrider program. Each lives in its own file
// (<name>_command.cpp); main.cpp only parses the command line.
#include <string>
#include <utility>
#include <vector>

#include "app/set_option.hpp"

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
// The environment variable that names another assets folder (tests, tools);
// the program hands it to the asset loader at start (game_session.cpp).
inline constexpr const char* kAssetsVariable = "TILLRIDER_ASSETS";

// The scene list (build index = position), read when no --scene is given.
inline constexpr const char* kSceneList = "scenes.json";

// Options every command that runs the game shares.
struct RunOptions {
    std::string scene;                                   // asset path of the scene, empty: the game's start scene
    std::vector<SetOption> sets;                          // --set KEY=VALUE, applied to the settings store
    unsigned seed = 1;                                    // --seed
    bool seedGiven = false;                               // --seed was on the command line
    // Stored settings a run starts from when it keeps them in memory (a
    // replay's, from its trace's "stored" lines); KEY, VALUE as for --set.
    std::vector<SetOption> storedAtStart;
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
    std::string record;             // --record: write the session's input trace there
    bool mute = false;              // --mute: no audio device (cues are still counted)
    // Frames a second the window runs at (kMinPlayFps..kMaxPlayFps), paced
    // by the front end with vsync off; 0: the game's targetFrameRate, with vsync.
    int fps = 0;
    bool watch = false;  // --watch: check and reload the scene when a file under assets/ is saved (app/play_watch.hpp)
};
inline constexpr int kMinPlayFps = 10, kMaxPlayFps = 1000;
struct SimOptions : RunOptions {
    std::string inputTrace;  // --input
    float seconds = 30.f;    // --seconds
    bool secondsGiven = false;  // without it a recorded trace runs to its recorded end ("frames")
    std::string bot;         // --bot POLICY (bot/policy.hpp): the autopilot plays; empty: a trace does
    int botLevels = 0;       // --bot-levels N: the run ends once the autopilot has seen N levels end (0: never)
    std::string botBuys;     // --bot-buys CHOICE (bot/buys.hpp): what the autopilot buys on the start screen; empty: none
};
struct ShotOptions : RunOptions {
    std::string inputTrace;
    std::vector<float> at;  // --at SECONDS...
    std::string outDir;     // --out
    int width = 540, height = 960;
};

// tillrider balance (balance_command.cpp): every chosen level ridden by every
// chosen autopilot policy `runs` times, each run a `sim --bot` child process.
struct BalanceOptions {
    std::string levels;                                     // --levels A-B (catalogue numbers from 1); empty: all
    std::vector<std::string> policies;                      // --bot POLICY...; empty: careful
    int runs = 3;                                           // --runs N, seeds seed .. seed + N - 1
    std::string format = "table";                           // --format table|csv|json
    std::vector<SetOption> sets;                            // --set KEY=VALUE, passed to every run
    unsigned seed = 1;                                      // --seed: the first run's
    int jobs = 0;                                           // --jobs N: runs at once; 0: one per core
    float seconds = 300.f;                                  // --seconds: a run that has not ended by then counts as lost
    std::string chart;                                      // --chart FILE.png: the report drawn too (app/balance_chart.hpp)
    std::string botBuys;                                    // --bot-buys CHOICE: also a campaign that buys (bot/buys.hpp)
};
struct SoakOptions : RunOptions {
    SoakOptions() { recordAnalytics = false; }  // a kept event list would grow with every load
    long loads = 0;        // --loads: completed loads of the game scene
    long every = 100;      // --every: loads of a window (the first is the warm-up)
    float seconds = 90.f;  // --seconds: the most a level is played before the soak moves on (the longest level takes about 60)
};

int RunPlay(const PlayOptions& o);
int RunBalance(const BalanceOptions& o);
int RunSim(const SimOptions& o);
int RunShot(const ShotOptions& o);
int RunSoak(const SoakOptions& o);
int RunCheck(const std::vector<std::string>& paths);

}  // namespace app
