// tillrider: the game (play, the default) and its tools (sim, shot, check, balance, soak, map).
//
// Exit status, the same for every command (said in the --help footer and the
// README): 0 success, 1 a failed run or bad data, 2 a usage error. Usage
// errors are all found while the command line is parsed, before anything
// runs: CLI11's own (unknown option or command, value of the wrong type or
// out of range, missing required option) and ours, which an option's
// callback or check reports by throwing CLI::ValidationError. Every one of
// them ends in the one catch in main(), which maps it to status 2 (CLI11's own
// codes, 105, 106, 109, ..., never leave the program); --help exits 0 there.
// A command returns 0 or 1 (app::kExitOk, app::kExitFailed), or 2 for a usage
// error only it can judge (sim: --bot with --input; balance: --levels past
// the catalogue).
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <exception>
#include <string>

#include "app/ads_options.hpp"
#include "app/bot_options.hpp"
#include "app/commands.hpp"
#include "app/game_session.hpp"
#include "app/map_command.hpp"
#include "platform/services/analytics_url.hpp"

namespace {

constexpr const char* kExitStatusHelp =
    "Exit status:\n"
    "  0  success\n"
    "  1  a failed run or bad data (asset files, input trace, settings file)\n"
    "  2  a usage error (unknown command or option, malformed value, missing required option)";

// A number of seconds: finite and not negative (CLI11's Range lets NaN through).
const CLI::Validator kSeconds(
    [](std::string& text) -> std::string {
        double v = 0.0;
        if (!CLI::detail::lexical_cast(text, v) || !std::isfinite(v) || v < 0.0)
            return "'" + text + "' is not a number of seconds (0 or more)";
        return {};
    },
    "");

void AddRunOptions(CLI::App& cmd, app::RunOptions& o, bool sceneRequired) {
    auto* s = cmd.add_option("--scene", o.scene, "run this scene file (under assets/, e.g. scenes/game.json) on its own instead of the game from its start scene");
    if (sceneRequired) s->required();
    cmd.add_option("--seed", o.seed, "random seed (reproducible runs)");
    cmd.add_option("--data-dir", o.dataDir, "folder for the settings and analytics files (default: the user's data folder)");
    cmd.add_option_function<std::vector<std::string>>(
           "--set",
           [&o](const std::vector<std::string>& kvs) {
               for (const auto& kv : kvs) {
                   std::string key, value, error;
                   if (!app::SplitSetOption(kv, key, value, error)) throw CLI::ValidationError("--set", error);
                   app::SetOption parsed;
                   if (!app::ParseSetOption(key, value, parsed, error)) throw CLI::ValidationError(error);
                   o.sets.push_back(std::move(parsed));
               }
           },
           "store a settings value for this run (KEY=VALUE; an int, or a float with a decimal point)")
        ->allow_extra_args(false);
    cmd.add_option_function<std::string>(
        "--ads",
        [&o](const std::string& v) {
            platform::SimulatedAdsOptions ads;
            std::string error;
            if (!app::ParseAdsOption(v, ads, error)) throw CLI::ValidationError(error);
            o.ads = v;
            o.adsGiven = true;
        },
        "simulated ads: fill=F,latency=S,show=S (defaults fill=1,latency=0.5,show=5)");
    cmd.add_option_function<std::string>(
        "--analytics-url",
        [&o](const std::string& url) {
            platform::analytics::Endpoint e;
            std::string error;
            if (!platform::analytics::ParseEndpoint(url, e, error))
                throw CLI::ValidationError("--analytics-url: " + error);
            o.analyticsUrl = url;
        },
        "upload the analytics events in batches to this http://HOST[:PORT][/PATH] (loopback or a host you name)");
    cmd.add_flag("--log", o.log, "keep the game's log output on (the game switches it off at start)");
}

// A usage error's message: "tillrider: <what is wrong>" and where to look.
std::string UsageMessage(const CLI::App* app, const CLI::Error& e) {
    return std::string("tillrider: ") + e.what() + "\nRun with --help for more information.\n";
}

// The one place a parse error becomes the exit status: --help (and CLI11's
// other successes) print their text and give 0, everything else prints its
// message on stderr and gives 2.
int ExitForParseError(const CLI::App& cli, const CLI::ParseError& e) {
    return cli.exit(e) == static_cast<int>(CLI::ExitCodes::Success) ? app::kExitOk : app::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App cli{"Tillrider: ride, stack the notes, cash in."};
    cli.require_subcommand(0, 1);

    app::PlayOptions play;
    auto* playCmd = cli.add_subcommand("play", "play in a window (the default)");
    AddRunOptions(*playCmd, play, false);
    playCmd->add_option("--width", play.width, "window width in pixels")->check(CLI::Range(120, 8192));
    playCmd->add_option("--height", play.height, "window height in pixels")->check(CLI::Range(120, 8192));
    playCmd->add_flag("--mute", play.mute, "no sound and no music for this session (demos); the stored switches are kept");
    playCmd->add_option("--record", play.record,
                        "write the session's input to this trace file when the window closes, with the seed, --set, "
                        "--ads, --scene, the stored settings, the asset set and every frame time (replay it with "
                        "sim --input or shot --input)");
    playCmd->add_flag("--watch", play.watch,
                      "when a file under assets/ is saved: check the assets and reload the game scene at the same "
                      "level (a problem is shown in the window and here, and the running scene goes on)");
    playCmd->add_option_function<std::string>(
        "--fps",
        [&play](const std::string& v) {
            // Whole frames a second; anything else is a usage error (status 2).
            size_t used = 0;
            int fps = 0;
            try {
                fps = std::stoi(v, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used == 0 || used != v.size() || fps < app::kMinPlayFps || fps > app::kMaxPlayFps)
                throw CLI::ValidationError("--fps: expected whole frames a second from " +
                                               std::to_string(app::kMinPlayFps) + " to " +
                                               std::to_string(app::kMaxPlayFps) + ", got '" + v + "'",
                                           2);
            play.fps = fps;
        },
        "frames a second the window runs at, from 10 to 1000 (default: the game's target frame rate, with vsync)");

    app::SimOptions sim;
    auto* simCmd = cli.add_subcommand("sim", "run the game (or one scene) headless at 1/60 s a frame and print a JSON summary");
    AddRunOptions(*simCmd, sim, false);
    simCmd->add_option("--input", sim.inputTrace,
                       "input trace file (see README); a recorded one's seed, --set, --ads, --scene and stored settings "
                       "apply unless given here (a difference, or another asset set, is warned about)");
    simCmd->add_option("--seconds", sim.seconds, "seconds to run, counted in frames of 1/60 s (default 30; a recorded trace without it: to its recorded end)")->check(kSeconds)->check(CLI::Range(0.f, 3600.f));

    simCmd->footer(
        "A run depends on the seed, the --set values, the stored settings, --ads, --scene, the asset files and every "
        "frame's time. A trace recorded by `play --record` names them: its seed, --set values, --ads, --scene and "
        "stored settings apply unless given here; what differs (the asset set included) is warned about on stderr and "
        "the replay runs; without --seconds it stops at the recorded end. Same scene, trace, seed and options: the same "
        "summary, byte for byte.");
    app::AddBotOptions(*simCmd, sim);

    app::ShotOptions shot;
    auto* shotCmd = cli.add_subcommand("shot", "render moments of a run offscreen to PNG files");
    AddRunOptions(*shotCmd, shot, false);
    shotCmd->add_option("--input", shot.inputTrace, "input trace file (see README); a recorded one's options apply as in sim");
    shotCmd->add_option("--at", shot.at, "moments in seconds of game time")->required()->expected(1, -1)->check(kSeconds);
    shotCmd->add_option("--out", shot.outDir, "output folder")->required();
    shotCmd->add_option("--width", shot.width, "image width")->check(CLI::Range(16, 8192));
    shotCmd->add_option("--height", shot.height, "image height")->check(CLI::Range(16, 8192));

    app::BalanceOptions balance;
    auto* balanceCmd = app::AddBalanceCommand(cli, balance);
    app::SoakOptions soak;
    auto* soakCmd = cli.add_subcommand(
        "soak", "reload the game scene N times, playing each level a while; fail if memory, objects, file "
                "descriptors or frame time grow with the loads");
    AddRunOptions(*soakCmd, soak, false);
    soakCmd->remove_option(soakCmd->get_option("--scene"));  // the whole game, from its start scene
    soakCmd->add_option("--loads", soak.loads, "completed loads of the game scene")->required()->check(CLI::Range(1L, 10000000L));
    soakCmd->add_option("--every", soak.every, "loads of a row of figures; the first row is the warm-up (default 100)")
        ->check(CLI::Range(1L, 10000000L));
    soakCmd->add_option("--seconds", soak.seconds, "the most a level is played before moving on, in seconds of game time (default 90: the autopilot finishes every level in less)")
        ->check(kSeconds)->check(CLI::Range(0.f, 3600.f));

    app::MapOptions map;
    auto* mapCmd = app::AddMapCommand(cli, map);

    std::vector<std::string> checkPaths;
    auto* checkCmd = cli.add_subcommand("check", "validate every asset (or the given ones)");
    checkCmd->add_option("paths", checkPaths, "asset paths under assets/");

    // Commands and options are added above this line: a value found
    // malformed throws CLI::ValidationError from its callback or check (a
    // usage error, status 2), and every command's help ends with the exit
    // statuses.
    cli.footer(kExitStatusHelp);
    for (CLI::App* cmd : cli.get_subcommands({})) cmd->footer(kExitStatusHelp);
    cli.failure_message(UsageMessage);

    try {
        cli.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return ExitForParseError(cli, e);
    }
    sim.seedGiven = simCmd->count("--seed") > 0;
    sim.secondsGiven = simCmd->count("--seconds") > 0;
    shot.seedGiven = shotCmd->count("--seed") > 0;
    play.seedGiven = playCmd->count("--seed") > 0;
    // A command reports its own failures (status 1); an exception that
    // escapes one is a failed run too, said in one line instead of an abort.
    try {
        if (*simCmd) return app::RunSim(sim);
        if (*shotCmd) return app::RunShot(shot);
        if (*checkCmd) return app::RunCheck(checkPaths);
        if (*balanceCmd) return app::RunBalance(balance);
        if (*soakCmd) return app::RunSoak(soak);
        if (*mapCmd) return app::RunMap(map);
        return app::RunPlay(play);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tillrider: stopped by an unexpected error: %s\n", e.what());
        return app::kExitFailed;
    }
}
