// The screens in the play command's window under SDL's offscreen driver, the
// buttons pressed as a person would: mouse events at the buttons' places on
// the screen (TILLRIDER_PLAY_SCRIPT), through the window's own input. The
// first level is won, NEXT reloads the game scene (no interstitial is filled,
// so at once), and PLAY on the new load starts the next run. The game scene
// alone (--scene) has no scene loader to reload it, so the rows past NEXT run
// from the start scene, as the game is launched: its loader brings the game
// scene up behind the loading screen and loads it again for LEVEL 2.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "support/tool_run.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using ProgramRun = support::ToolRun;
using support::LastJsonLine;

ProgramRun Execute(const std::string& cmd) { return support::RunCommand(cmd); }

const char* kEnv = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 TILLRIDER_DATA_DIR=$(mktemp -d) ";

// `scene`: the --scene to run alone, or "" for the start scene.
std::string Play(int frames, const std::string& scene) {
    const std::string trace = std::string(TILLRIDER_TEST_DIR) + "/ui/traces/win_then_next.txt";
    return std::string(kEnv) + "TILLRIDER_PLAY_FRAMES=" + std::to_string(frames) + " TILLRIDER_PLAY_SCRIPT='" + trace + "' " +
           TILLRIDER_BINARY + " play" + (scene.empty() ? "" : " --scene " + scene) + " --ads fill=0 --width 270 --height 480";
}

struct Stop {
    const char* name;
    const char* scene;  // run alone with --scene, or "" from the start scene
    int frames;         // the window runs this many frames
    const char* state;
    const char* screen;
    int level;          // the catalogue's level number (the label shows it + 1); -1: no game scene yet
    int loads;          // completed loads of the game scene
};

class ScreensWindow : public ::testing::TestWithParam<Stop> {
protected:
    void SetUp() override {
        if (!fs::exists(TILLRIDER_BINARY)) GTEST_SKIP() << "the tillrider program is not built";
    }
};

TEST_P(ScreensWindow, ButtonsPressedInTheWindowMoveThePlayerOn) {
    const Stop s = GetParam();
    const ProgramRun r = Execute(Play(s.frames, s.scene));
    ASSERT_EQ(r.status, 0) << r.out;
    const json j = LastJsonLine(r.out);
    ASSERT_TRUE(j.is_object()) << r.out;
    EXPECT_EQ(j["state"], s.state) << r.out;
    EXPECT_EQ(j["screen"], s.screen) << r.out;
    EXPECT_EQ(j["level"], s.level < 0 ? json(nullptr) : json(s.level)) << r.out;
    EXPECT_EQ(j["loads"], s.loads) << r.out;
}

constexpr const char* kGame = "scenes/game.json";

INSTANTIATE_TEST_SUITE_P(
    FirstLevel, ScreensWindow,
    ::testing::Values(Stop{"BeforeTheFirstTap", kGame, 1, "Pause", "start", 0, 1},
                      Stop{"Riding", kGame, 120, "Play", "play", 0, 1},
                      Stop{"Won", kGame, 1690, "Win", "levelComplete", 0, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Trace frames count from the game scene's first frame, so the loading
// screen's frames shift the window's count: the start scene's loader keeps
// its screen up for at least 0.6 s (36 frames) at the start and again on the
// reload after NEXT (trace frame 1700, the new level in about 1738, its PLAY
// at 1760). The stops leave room.
INSTANTIATE_TEST_SUITE_P(
    FromTheStartScene, ScreensWindow,
    ::testing::Values(Stop{"Loading", "", 1, "none", "loading", -1, 0},
                      Stop{"Won", "", 1720, "Win", "levelComplete", 0, 1},
                      Stop{"NextReloadsOnLevel2", "", 1785, "Pause", "start", 1, 2},
                      Stop{"PlayStartsLevel2", "", 1830, "Play", "play", 1, 2}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
