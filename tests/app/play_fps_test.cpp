// play --fps N: the window's frame rate, from 10 to 1000 frames a second.
// Anything else is a usage error (status 2) that names the option and the
// range, found before a window opens; a rate in range runs the window (under
// SDL's offscreen driver here) for the scripted frames.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "support/tool_run.hpp"

namespace {

struct BadFps {
    const char* name;
    const char* value;
};
class PlayFpsBad : public ::testing::TestWithParam<BadFps> {};

TEST_P(PlayFpsBad, IsAUsageError) {
    const support::ToolRun r = support::RunTool(std::string("play --fps '") + GetParam().value + "'");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--fps: expected whole frames a second from 10 to 1000, got '" + std::string(GetParam().value) + "'"),
              std::string::npos)
        << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Values, PlayFpsBad,
                         ::testing::Values(BadFps{"belowTen", "9"}, BadFps{"zero", "0"}, BadFps{"negative", "-60"},
                                           BadFps{"aboveThousand", "1001"}, BadFps{"huge", "99999999999"},
                                           BadFps{"fraction", "59.94"}, BadFps{"word", "fast"},
                                           BadFps{"unit", "60fps"}, BadFps{"empty", ""}),
                         [](const auto& info) { return std::string(info.param.name); });

struct GoodFps {
    const char* name;
    int fps;
};
class PlayFpsGood : public ::testing::TestWithParam<GoodFps> {};

TEST_P(PlayFpsGood, RunsTheWindow) {
    const std::string env =
        "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 TILLRIDER_DATA_DIR=$(mktemp -d) TILLRIDER_PLAY_FRAMES=12";
    const support::ToolRun r = support::RunTool(
        "play --width 135 --height 240 --data-dir \"$(mktemp -d)\" --fps " + std::to_string(GetParam().fps), env);
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json j = support::LastJsonLine(r.out);
    ASSERT_TRUE(j.is_object()) << r.out;
    EXPECT_EQ(j["frames"], 12);
}

INSTANTIATE_TEST_SUITE_P(Rates, PlayFpsGood,
                         ::testing::Values(GoodFps{"Lowest", 10}, GoodFps{"Hz144", 144}, GoodFps{"Highest", 1000}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
