// The screens in the play command's window under SDL's offscreen driver, the
// buttons pressed as a person would: mouse events at the buttons' places on
// the screen (TILLRIDER_PLAY_SCRIPT), through the window's own input. The
// first level is won, NEXT reloads the game scene (no interstitial is filled,
// so at once), and PLAY on the new load starts the next run.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct ProgramRun {
    int status = -1;
    std::string out;
};

ProgramRun Execute(const std::string& cmd) {
    ProgramRun r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) r.out += buf;
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

json LastJsonLine(const std::string& out) {
    std::string text = out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t start = text.rfind('\n');
    return json::parse(start == std::string::npos ? text : text.substr(start + 1), nullptr, false);
}

const char* kEnv = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 TILLRIDER_DATA_DIR=$(mktemp -d) ";

std::string Play(int frames) {
    const std::string trace = std::string(TILLRIDER_TEST_DIR) + "/ui/traces/win_then_next.txt";
    return std::string(kEnv) + "TILLRIDER_PLAY_FRAMES=" + std::to_string(frames) + " TILLRIDER_PLAY_SCRIPT='" + trace + "' " +
           TILLRIDER_BINARY + " play --scene scenes/game.json --ads fill=0 --width 270 --height 480";
}

struct Stop {
    const char* name;
    int frames;         // the window runs this many frames
    const char* state;
    const char* screen;
};

class ScreensWindow : public ::testing::TestWithParam<Stop> {
protected:
    void SetUp() override {
        if (!fs::exists(TILLRIDER_BINARY)) GTEST_SKIP() << "the tillrider program is not built";
    }
};

TEST_P(ScreensWindow, ButtonsPressedInTheWindowMoveThePlayerOn) {
    const Stop s = GetParam();
    const ProgramRun r = Execute(Play(s.frames));
    ASSERT_EQ(r.status, 0) << r.out;
    const json j = LastJsonLine(r.out);
    ASSERT_TRUE(j.is_object()) << r.out;
    EXPECT_EQ(j["state"], s.state) << r.out;
    EXPECT_EQ(j["screen"], s.screen) << r.out;
}

INSTANTIATE_TEST_SUITE_P(
    FirstLevel, ScreensWindow,
    ::testing::Values(Stop{"BeforeTheFirstTap", 1, "Pause", "start"}, Stop{"Riding", 120, "Play", "play"},
                      Stop{"Won", 1690, "Win", "levelComplete"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
