// Recorded play and exact replays: a window session recorded with
// `play --record` (driven by mouse events under SDL's offscreen driver) and
// replayed by `sim --input` ends where the window ended; the ten levels'
// winning traces replayed again give the same bytes, with options and with
// the program's worker threads busy; a recorded trace's options apply to its
// replay, and a replay that differs from them says so and still runs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using support::LastJsonLine;
using support::Slurp;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

std::string Trace(const std::string& name) { return std::string(TILLRIDER_TEST_DIR) + "/app/traces/" + name; }

// Paths in a fresh folder of this process's own, removed when it ends. A
// name made of the pid alone is not enough: a full run starts thousands of
// processes, pids come round again, and a data folder left by an earlier
// process with the same pid kept its stored level (the replay then started
// on the second level).
fs::path TempPath(const std::string& stem) {
    static const support::TempDir dir("replay_test");
    static int n = 0;
    return fs::path(dir.path()) / (stem + "_" + std::to_string(n++));
}

std::string WriteTrace(const std::string& text) {
    const fs::path p = TempPath("trace").replace_extension(".txt");
    std::ofstream(p) << text;
    return p.string();
}

// ---------------------------------------------------------------- the window recorded

// A window session scripted with mouse events (TILLRIDER_PLAY_SCRIPT, its
// "dt" lines standing for a wall clock's uneven frames), recorded, and the
// recording replayed headless.
struct SessionCase {
    const char* name;
    const char* options;   // play's options (the recording names them)
    const char* script;    // the window's script
    int frames;            // TILLRIDER_PLAY_FRAMES
    const char* stored;    // settings.json in the player's data folder before the session, "" for none
    const char* recorded;  // a line the recording must hold
    const char* state;     // where the session ends
    int level, loads;
    int dtLines = -1;      // "dt" lines the recording must hold (one per change of the frame time), -1: any
};

class RecordedSession : public ::testing::TestWithParam<SessionCase> {
protected:
    void SetUp() override {
        if (!fs::exists(TILLRIDER_BINARY)) GTEST_SKIP() << "the tillrider program is not built";
    }
};

TEST_P(RecordedSession, ReplaysInSimToTheWindowsEnd) {
    const SessionCase& c = GetParam();
    const fs::path data = TempPath("player");
    fs::create_directories(data);
    if (*c.stored) std::ofstream(data / "settings.json") << c.stored;
    const std::string record = (TempPath("recorded") += ".txt").string();
    const std::string env = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 TILLRIDER_DATA_DIR=" + Quoted(data.string()) +
                            " TILLRIDER_PLAY_FRAMES=" + std::to_string(c.frames) +
                            " TILLRIDER_PLAY_SCRIPT=" + Quoted(WriteTrace(c.script));
    const support::ToolRun window = support::RunTool(std::string("play --width 270 --height 480 --record ") +
                                                         Quoted(record) + " " + c.options,
                                                     env);
    ASSERT_EQ(window.status, 0) << window.err;
    const json w = LastJsonLine(window.out);
    ASSERT_TRUE(w.is_object()) << window.out;
    EXPECT_EQ(w["state"], c.state);
    EXPECT_EQ(w["level"], c.level);
    EXPECT_EQ(w["loads"], c.loads);

    const std::string text = Slurp(record);
    EXPECT_NE(text.find("screen 270 480\n"), std::string::npos) << text.substr(0, 400);
    EXPECT_NE(text.find("adsclose button\n"), std::string::npos) << "the window waits for an ad's close button";
    EXPECT_NE(text.find(std::string(c.recorded) + "\n"), std::string::npos) << text.substr(0, 400);
    if (c.dtLines >= 0) {
        int dtLines = 0;
        for (size_t at = text.find(" dt "); at != std::string::npos; at = text.find(" dt ", at + 1)) ++dtLines;
        EXPECT_EQ(dtLines, c.dtLines) << text.substr(0, 600);
    }

    // No --seconds: the replay stops where the recording ended.
    const support::ToolRun replay = support::RunTool("sim --input " + Quoted(record));
    ASSERT_EQ(replay.status, 0) << replay.err;
    EXPECT_TRUE(replay.err.empty()) << replay.err;
    const json s = json::parse(replay.out, nullptr, false);
    ASSERT_TRUE(s.is_object()) << replay.out;
    for (const char* field : {"frames", "state", "screen", "level", "loads", "moneys"}) EXPECT_EQ(s[field], w[field]) << field;
    EXPECT_FLOAT_EQ(s["handScore"].get<float>(), w["handScore"].get<float>());
    ASSERT_EQ(s["runner"].size(), 3u);
    for (int i = 0; i < 3; ++i)  // the window prints three decimals
        EXPECT_NEAR(s["runner"][i].get<double>(), w["runner"][i].get<double>(), 0.0005) << "runner " << i;
    fs::remove_all(data);
}

// First row: the loading screen's frames and the run's are of uneven length
// (the fixed steps' phase at the first tap follows from them), the first
// level is won. Second: the level-complete screen's NEXT shows an
// interstitial whose close button (after its 1 s countdown) the player
// presses; the game scene loads again on the second level and PLAY starts it.
// Third: the player's stored level (1: the second level) and income unit,
// and a --set speed. Fourth: frames of 1/60 s but one: the recording says
// when the frame time changed and when it came back, and nothing else.
INSTANTIATE_TEST_SUITE_P(
    Window, RecordedSession,
    ::testing::Values(SessionCase{"UnevenFramesWinTheFirstLevel", "--seed 5 --ads fill=0",
                                  "screen 1080 1920\nloading 30\n-30 dt 0.021\n-12 dt 0.013\n0 dt 0.02\n0 press PlayButton\n"
                                  "2 down 540 960\n300 dt 0.0125\n700 dt 0.025\n1000 move 560 960\n1003 move 540 960\n",
                                  1700, "", "seed 5", "Win", 0, 1},
                      SessionCase{"NextLevelThroughAnAd", "--ads show=1",
                                  "0 press PlayButton\n2 down 540 960\n1640 up 540 960\n1800 press NextButton\n"
                                  "1900 press AdCloseButton\n2020 press PlayButton\n2022 down 540 960\n",
                                  2150, "", "ads show=1", "Play", 1, 2},
                      SessionCase{"StoredLevelAndIncome", "--set PlayerSpeed=10",
                                  "0 press PlayButton\n2 down 540 960\n", 700,
                                  R"({"ints": {"level": 1}, "floats": {"IncomeValue": 1.5}})", "stored IncomeValue=1.5",
                                  "Play", 1, 1},
                      SessionCase{"OneSlowFrameMidRide", "",
                                  "0 press PlayButton\n2 down 540 960\n300 dt 0.05\n301 dt 0.016666668\n", 600, "",
                                  "300 dt 0.05", "Play", 0, 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- same run, same bytes

struct WinReplayCase {
    int level;            // stored level number: the trace level_<level+1>_win.txt
    const char* options;  // besides --set level=N
    const char* tag;
};

class WinningTraceReplay : public ::testing::TestWithParam<WinReplayCase> {};

TEST_P(WinningTraceReplay, TwiceGivesTheSameBytes) {
    const WinReplayCase c = GetParam();
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d_win.txt", c.level + 1);
    const std::string args = "sim --seconds 60 --set level=" + std::to_string(c.level) + " " + c.options + " --input " +
                             Quoted(Trace(name));
    const support::ToolRun a = support::RunTool(args), b = support::RunTool(args);
    ASSERT_EQ(a.status, 0) << a.err;
    ASSERT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(a.out, b.out);
    const json s = json::parse(a.out, nullptr, false);
    ASSERT_TRUE(s.is_object()) << a.out;
    EXPECT_EQ(s["level"], c.level);
}

std::vector<WinReplayCase> WinReplayCases() {
    std::vector<WinReplayCase> out;
    for (int level = 0; level < 10; ++level)
        for (const auto& [options, tag] : {std::pair{"", "Plain"}, std::pair{"--set IncomeValue=2 --set PlayerSpeed=9", "Set"},
                                           std::pair{"--ads fill=0.5 --seed 3", "HalfFill"}})
            out.push_back({level, options, tag});
    return out;
}

INSTANTIATE_TEST_SUITE_P(TenLevels, WinningTraceReplay, ::testing::ValuesIn(WinReplayCases()), [](const auto& info) {
    return "Level" + std::to_string(info.param.level + 1) + "_" + info.param.tag;
});

// The analytics queue's writer thread (--data-dir) and its uploader thread
// (--analytics-url, here a port nobody listens on, so it keeps retrying) and
// the ads SDK's worker run beside the game, on many cores or on one; none of
// them changes the run.
struct ThreadCase {
    const char* name;
    const char* options;  // "DIR" is replaced by a fresh folder
    const char* prefix;   // in front of the program: "taskset -c 0" puts every thread on one core
};
class ThreadsLeaveTheRunAlone : public ::testing::TestWithParam<ThreadCase> {};

TEST_P(ThreadsLeaveTheRunAlone, SameSummaryAsWithoutThem) {
    std::string options = GetParam().options;
    if (const size_t at = options.find("DIR"); at != std::string::npos) options.replace(at, 3, Quoted(TempPath("data").string()));
    // The fifth level lost, played again after the loss's interstitial, won and replayed.
    const std::string base = "sim --seconds 75 --set level=4 --input " +
                             Quoted(Trace("level_05_lose_then_replay.txt"));
    const support::ToolRun plain = support::RunTool(base);
    const support::ToolRun busy = support::RunTool(base + " " + options, GetParam().prefix);
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(busy.status, 0) << busy.err;
    EXPECT_EQ(busy.out, plain.out);
    EXPECT_EQ(json::parse(plain.out)["loads"], 2);
}

INSTANTIATE_TEST_SUITE_P(
    Threads, ThreadsLeaveTheRunAlone,
    ::testing::Values(ThreadCase{"QueueWriter", "--data-dir DIR", ""},
                      ThreadCase{"Uploader", "--analytics-url http://127.0.0.1:9/events", ""},
                      ThreadCase{"WriterAndUploader", "--data-dir DIR --analytics-url http://127.0.0.1:9/events", ""},
                      ThreadCase{"AllOnOneCore", "--data-dir DIR --analytics-url http://127.0.0.1:9/events", "taskset -c 0"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- recorded options

// The first level's winning line under a header: the first tap on the
// start screen's play button, then a press held straight ahead.
std::string FirstLevelWin(const std::string& header) {
    return "screen 1080 1920\n" + header + "0 down 540 480\n1 up 540 480\n2 down 540 960\n";
}

struct OptionsCase {
    const char* name;
    const char* header;   // the trace's header lines
    const char* options;  // the replay's command line
    const char* warning;  // expected on stderr; "" for none
    int level;
    float handScore;
    unsigned seed;
    const char* scene = "scenes/start.json";  // the summary's
};
class RecordedOptions : public ::testing::TestWithParam<OptionsCase> {};

TEST_P(RecordedOptions, ApplyOrAreWarnedAbout) {
    const OptionsCase& c = GetParam();
    const std::string trace = WriteTrace(FirstLevelWin(c.header));
    std::string options = c.options;
    if (const size_t at = options.find("DIR"); at != std::string::npos) options.replace(at, 3, Quoted(TempPath("data").string()));
    const support::ToolRun r = support::RunTool("sim --seconds 45 --input " + Quoted(trace) + " " + options);
    ASSERT_EQ(r.status, 0) << r.err;
    if (*c.warning) EXPECT_NE(r.err.find("tillrider sim: warning: " + trace + ": " + c.warning), std::string::npos) << r.err;
    else EXPECT_EQ(r.err.find("tillrider sim: warning"), std::string::npos) << r.err;  // --scene keeps the game's log on
    const json s = json::parse(r.out, nullptr, false);
    ASSERT_TRUE(s.is_object()) << r.out;
    EXPECT_EQ(s["state"], "Win") << "the replay runs";
    EXPECT_EQ(s["level"], c.level);
    EXPECT_FLOAT_EQ(s["handScore"].get<float>(), c.handScore);
    EXPECT_EQ(s["seed"], c.seed);
    EXPECT_EQ(s["scene"], c.scene);
}

// The first level pays 24 income units, the second 32 (sim_test.cpp).
INSTANTIATE_TEST_SUITE_P(
    Traces, RecordedOptions,
    ::testing::Values(
        OptionsCase{"SeedApplies", "seed 7\n", "", "", 0, 24.f, 7},
        OptionsCase{"SetApplies", "seed 1\nset IncomeValue=2\n", "", "", 0, 48.f, 1},
        OptionsCase{"StoredLevelApplies", "seed 1\nstored level=1\n", "", "", 1, 32.f, 1},
        OptionsCase{"SameOptionsNoWarning", "seed 2\nset IncomeValue=2.0\nads fill=1\n",
                    "--seed 2 --set IncomeValue=2 --ads fill=1,latency=0.5", "", 0, 48.f, 2},
        OptionsCase{"OtherSeed", "seed 3\n", "--seed 4", "recorded with --seed 3, replayed with --seed 4", 0, 24.f, 4},
        OptionsCase{"OtherSet", "seed 1\nset IncomeValue=2\n", "--set IncomeValue=3",
                    "recorded with --set IncomeValue=2, replayed with --set IncomeValue=3", 0, 72.f, 1},
        OptionsCase{"ExtraSet", "seed 1\n", "--set IncomeValue=0.5", "--set IncomeValue=0.5 was not set in the recorded run",
                    0, 12.f, 1},
        OptionsCase{"OtherAds", "seed 1\nads fill=0.5\n", "--ads fill=1", "recorded with --ads fill=0.5, replayed with --ads fill=1",
                    0, 24.f, 1},
        OptionsCase{"AdsOnlyHere", "seed 1\n", "--ads fill=0", "recorded with the default ads, replayed with --ads fill=0", 0,
                    24.f, 1},
        OptionsCase{"SceneApplies", "seed 1\nscene scenes/game.json\n", "", "", 0, 24.f, 1, "scenes/game.json"},
        OptionsCase{"OtherScene", "seed 1\n", "--scene scenes/game.json",
                    "recorded in the start scene, replayed in --scene scenes/game.json", 0, 24.f, 1, "scenes/game.json"},
        OptionsCase{"OtherAssets", "assets 0123456789abcdef\n", "", "recorded with the asset set 0123456789abcdef, replayed with ",
                    0, 24.f, 1},
        OptionsCase{"StoredButDataDir", "seed 1\nstored level=1\n", "--data-dir DIR",
                    "the recorded run started from the stored settings level=1; --data-dir ", 0, 24.f, 1},
        OptionsCase{"OtherLoading", "loading 5\n", "",
                    "the game scene's first frame came after ", 0, 24.f, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------- bad header lines

struct BadLineCase {
    const char* name;
    const char* text;
    const char* message;  // after "<file>:"
};
class RecordedTraceBadLine : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(RecordedTraceBadLine, NamesTheLine) {
    const std::string path = WriteTrace(GetParam().text);
    const support::ToolRun r = support::RunTool("sim --seconds 1 --input " + Quoted(path));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(path + ":" + GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Traces, RecordedTraceBadLine,
    ::testing::Values(
        BadLineCase{"SeedNotANumber", "seed x\n", "1: expected 'seed N' with N a whole number from 0 to 4294967295"},
        BadLineCase{"SeedTwice", "seed 1\nseed 2\n", "2: a second 'seed' line (give it once)"},
        BadLineCase{"HeaderAfterEvents", "0 down 1 1\nset IncomeValue=2\n", "2: 'set' must come before the first event"},
        BadLineCase{"SetWithoutValue", "set IncomeValue\n", "1: expected 'set KEY=VALUE'"},
        BadLineCase{"StoredNotANumber", "stored level=abc\n", "1: stored level=abc: 'abc' is not a number"},
        BadLineCase{"AdsOutOfRange", "ads fill=2\n", "1: --ads fill=2: fill 2 is outside 0 to 1"},
        BadLineCase{"AdsCloseUnknown", "adsclose maybe\n", "1: expected 'adsclose auto' or 'adsclose button'"},
        BadLineCase{"BeforeTheLoadingScreen", "loading 3\n-4 dt 0.02\n",
                    "2: frame -4 comes before the loading screen's first frame (-3 with 'loading 3')"},
        BadLineCase{"NegativeWithoutLoading", "-1 dt 0.02\n", "1: frame -1 is negative (frames count from 0)"},
        BadLineCase{"NegativeFrameTime", "5 dt -0.5\n", "1: expected 'FRAME dt SECONDS' with SECONDS from 0 to 60"},
        BadLineCase{"FramesNotANumber", "frames many\n", "1: expected 'frames N' with N the game frames the recorded run ran"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- frame times

// "dt" lines set the frame time of a replay: the first level (--scene) at
// 1/30 s a frame reaches in 150 frames what the headless clock reaches in
// 300 (5 s: the first 6 notes, made gold at the gate); without them a frame
// is 1/60 s.
TEST(RecordedFrameTimes, AFrameLastsWhatTheTraceSays) {
    const std::string ride = "0 down 540 960\n1 up 540 960\n2 down 540 960\n";
    const support::ToolRun slow = support::RunTool("sim --scene scenes/game.json --seconds 5 --input " + Quoted(WriteTrace(ride)));
    const support::ToolRun fast =
        support::RunTool("sim --scene scenes/game.json --seconds 2.5 --input " + Quoted(WriteTrace("0 dt 0.033333335\n" + ride)));
    ASSERT_EQ(slow.status, 0) << slow.err;
    ASSERT_EQ(fast.status, 0) << fast.err;
    const json a = json::parse(slow.out), b = json::parse(fast.out);
    EXPECT_EQ(b["frames"], 150);
    EXPECT_EQ(a["frames"], 300);
    EXPECT_FLOAT_EQ(a["handScore"].get<float>(), 12.f);
    EXPECT_EQ(b["handScore"], a["handScore"]);
    EXPECT_EQ(b["haptics"]["soft"], a["haptics"]["soft"]);
    EXPECT_EQ(b["moneys"], a["moneys"]);
    EXPECT_NEAR(b["runner"][2].get<float>(), a["runner"][2].get<float>(), 0.5f);
}

}  // namespace

namespace {

// shot --input takes a recorded trace's options as sim does: the stored
// second level of the trace draws the picture that --set level=1 draws, not
// the first level's, and another asset set is warned about.
TEST(RecordedShot, TakesTheTracesOptions) {
    if (!fs::exists(TILLRIDER_BINARY)) GTEST_SKIP() << "the tillrider program is not built";
    const std::string ride = "0 down 540 480\n1 up 540 480\n2 down 540 960\n";
    auto shot = [](const std::string& trace, const std::string& options, std::string& err) {
        const fs::path dir = TempPath("shots");
        const support::ToolRun r = support::RunTool("shot --width 90 --height 160 --at 3 --out " + Quoted(dir.string()) +
                                                        " --input " + Quoted(trace) + " " + options,
                                                    "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1");
        EXPECT_EQ(r.status, 0) << r.err;
        err = r.err;
        const std::string png = Slurp(dir / "shot_3.00.png");
        fs::remove_all(dir);
        return png;
    };
    std::string recordedErr, setErr, firstErr;
    const std::string recorded =
        shot(WriteTrace("screen 1080 1920\nseed 1\nstored level=1\nassets 0123456789abcdef\n" + ride), "", recordedErr);
    const std::string withSet = shot(WriteTrace(ride), "--set level=1", setErr);
    const std::string first = shot(WriteTrace(ride), "", firstErr);
    ASSERT_FALSE(recorded.empty());
    EXPECT_EQ(recorded, withSet);
    EXPECT_NE(recorded, first);
    EXPECT_NE(recordedErr.find("tillrider shot: warning: "), std::string::npos) << recordedErr;
    EXPECT_NE(recordedErr.find("recorded with the asset set 0123456789abcdef"), std::string::npos) << recordedErr;
    EXPECT_EQ(setErr.find("warning"), std::string::npos) << setErr;
}

}  // namespace

namespace {

TEST(RecordedSessionFile, AnUnwritableFileStopsPlayBeforeTheFirstFrame) {
    if (!fs::exists(TILLRIDER_BINARY)) GTEST_SKIP() << "the tillrider program is not built";
    const support::ToolRun r =
        support::RunTool("play --width 270 --height 480 --record /nonexistent/folder/run.txt",
                         "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 TILLRIDER_DATA_DIR=" +
                             Quoted(TempPath("player").string()) + " TILLRIDER_PLAY_FRAMES=5");
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << "no frame ran: " << r.out;
    EXPECT_NE(r.err.find("tillrider play: --record /nonexistent/folder/run.txt: cannot write the trace file"),
              std::string::npos)
        << r.err;
}

}  // namespace

namespace {

// Keys that would end, split or comment out a header line, or lose a blank:
// recorded, they read back as the same keys, and none adds a header line of
// its own (the newline key once replayed the run in another scene).
TEST(RecordedSessionFile, OddSettingKeysReadBackAsTheSameKeys) {
    if (!fs::exists(TILLRIDER_BINARY)) GTEST_SKIP() << "the tillrider program is not built";
    const fs::path data = TempPath("player");
    fs::create_directories(data);
    std::ofstream(data / "settings.json")
        << R"({"ints": {" lead": 4, "a#b": 1, "line\nscene scenes/game.json": 3, "pct%23": 5, "x=y": 2}})";
    const std::string record = (TempPath("recorded") += ".txt").string();
    const support::ToolRun window = support::RunTool(
        "play --width 270 --height 480 --record " + Quoted(record) + " --set 'k#1=2' --set ' pad =3'",
        "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 TILLRIDER_DATA_DIR=" + Quoted(data.string()) +
            " TILLRIDER_PLAY_FRAMES=5");
    ASSERT_EQ(window.status, 0) << window.err;

    // Given again on the command line and with a data folder of its own, the
    // replay compares every key with the recorded ones and lists the stored.
    const support::ToolRun replay = support::RunTool("sim --seconds 0 --input " + Quoted(record) +
                                                     " --set 'k#1=2' --set ' pad =3' --data-dir " +
                                                     Quoted(TempPath("replay").string()));
    ASSERT_EQ(replay.status, 0) << replay.err << "\n" << Slurp(record).substr(0, 600);
    EXPECT_EQ(replay.err.find("was not set in the recorded run"), std::string::npos) << replay.err;
    EXPECT_EQ(replay.err.find("recorded with --set"), std::string::npos) << replay.err;
    for (const char* stored : {"settings  lead=4, a#b=1, line\nscene scenes/game.json=3, pct%23=5, x=y=2;"})
        EXPECT_NE(replay.err.find(stored), std::string::npos) << replay.err;
    const json s = json::parse(replay.out, nullptr, false);
    ASSERT_TRUE(s.is_object()) << replay.out;
    EXPECT_EQ(s["scene"], "scenes/start.json") << "a key wrote a header line of its own";
    fs::remove_all(data);
}

}  // namespace
