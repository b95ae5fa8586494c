// `tillrider soak`: the game scene reloaded again and again through the
// game's own loop, level after level of the catalogue, and the figures of
// every window judged against the warm-up (the judgement itself:
// soak_growth_test.cpp). A shortened soak must not grow; the levels are left
// through the screens the way the ride ends them; bad command lines are
// refused.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "support/tool_run.hpp"

namespace {

using nlohmann::json;

struct SoakRun : support::ToolRun {
    json summary;  // the last line of stdout
};

SoakRun Soak(const std::string& args) {
    SoakRun r;
    static_cast<support::ToolRun&>(r) = support::RunTool("soak " + args);
    r.summary = support::LastJsonLine(r.out);
    return r;
}

// A hundred loads in windows of 25 (each holds every level of the catalogue
// at least twice), each level ridden for up to 4 s: nothing grows past the
// warm-up. Short rides keep it quick, also under the sanitizers; the long
// soak is `tillrider soak --loads 1000`.
//
// Frame times are wall time: on a machine busy with other tests a window's
// tenth longest frame may pass the warm-up's by more than the allowance
// without any fault of the game's, so the test lets a run fail on frame
// time alone and judges what the game controls: memory, descriptors and
// objects.
TEST(Soak, AHundredReloadsGrowNothing) {
    const SoakRun r = Soak("--loads 100 --every 25 --seconds 4");
    const json& s = r.summary;
    ASSERT_TRUE(s.is_object()) << r.out << r.err;
    ASSERT_TRUE(s["growth"].is_array()) << r.out;
    for (const json& g : s["growth"]) EXPECT_NE(g.get<std::string>().find("frame"), std::string::npos) << g;
    ASSERT_EQ(r.status, s["growth"].empty() ? 0 : 1) << r.out << r.err;
    EXPECT_EQ(s["loads"], 100);
    EXPECT_TRUE(s["judged"].get<bool>());
    EXPECT_TRUE(s["memoryJudged"].is_boolean());
    ASSERT_EQ(s["windows"].size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const json& w = s["windows"][i];
        EXPECT_EQ(w["firstLoad"], 1 + 25 * static_cast<int>(i));
        EXPECT_EQ(w["lastLoad"], 25 * static_cast<int>(i + 1));
        EXPECT_GT(w["rssMiB"].get<double>(), 1.0);
        EXPECT_GT(w["fds"].get<int>(), 2) << "stdin, stdout and stderr at least";
        EXPECT_GT(w["gameObjects"].get<long>(), 100);
        EXPECT_GT(w["liveObjects"].get<long>(), w["gameObjects"].get<long>()) << "every object has its transform";
        EXPECT_GE(w["slots"].get<long>(), w["liveObjects"].get<long>());
        EXPECT_GT(w["longestFrameMs"].get<double>(), 0.0);
        EXPECT_GT(w["tenthFrameMs"].get<double>(), 0.0);
        EXPECT_LE(w["tenthFrameMs"].get<double>(), w["longestFrameMs"].get<double>());
    }
    // Four seconds never reach a finish: every level is moved on from (the
    // soak ends as the last load completes).
    EXPECT_EQ(s["left"]["movedOn"], 99);
    // The table: a header and a row a window before the JSON line.
    EXPECT_NE(r.out.find("   76-100 "), std::string::npos) << r.out;
}

// Ridden for 30 s, the autopilot wins the first two levels, whose
// next-level buttons (through the interstitial) load the next one; the third
// is not over by then and the soak moves on. (One window: four different
// levels cannot be compared with each other.)
TEST(Soak, LevelsAreLeftThroughTheirScreens) {
    const SoakRun r = Soak("--loads 4 --every 4 --seconds 30");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    const json& s = r.summary;
    EXPECT_EQ(s["loads"], 4);
    EXPECT_EQ(s["left"]["NextButton"], 2);
    EXPECT_EQ(s["left"]["movedOn"], 1);
    EXPECT_EQ(s["left"]["ReplayButton"], 0);
    EXPECT_NE(r.out.find("a window of 4 loads holds fewer than the catalogue's 10 levels"), std::string::npos) << r.out;
}

TEST(Soak, WithoutAWindowAfterTheWarmUpNothingIsJudged) {
    const SoakRun r = Soak("--loads 3 --every 5 --seconds 1");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_FALSE(r.summary["judged"].get<bool>());
    EXPECT_TRUE(r.summary["limits"].is_null());
    EXPECT_NE(r.out.find("nothing to compare"), std::string::npos) << r.out;
}

struct BadSoakCase {
    const char* name;
    const char* args;
    const char* message;  // a part of stderr
};
class SoakBadCommandLine : public ::testing::TestWithParam<BadSoakCase> {};

TEST_P(SoakBadCommandLine, IsRefusedWithAMessage) {
    const BadSoakCase& c = GetParam();
    const SoakRun r = Soak(c.args);
    EXPECT_EQ(r.status, 2);  // a usage error
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("rss MiB"), std::string::npos) << "nothing ran";
}

INSTANTIATE_TEST_SUITE_P(
    Soak, SoakBadCommandLine,
    ::testing::Values(BadSoakCase{"NoLoads", "--every 5", "--loads"},
                      BadSoakCase{"ZeroLoads", "--loads 0", "--loads"},
                      BadSoakCase{"NotANumber", "--loads many", "--loads"},
                      BadSoakCase{"ZeroWindow", "--loads 5 --every 0", "--every"},
                      BadSoakCase{"ASceneOfItsOwn", "--loads 5 --scene scenes/game.json", "--scene"},
                      BadSoakCase{"BadAds", "--loads 5 --ads fill=2", "fill"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
