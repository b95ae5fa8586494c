// The finish as the simulator's summary reports it ("steps": the tower's
// multiplier steps, how many the column lit, how many the rider still stands
// in, how far any other step stands from its place): a column of the largest
// piles, rising past the tower faster than a physics step, still lights every
// step; and however the rider leaves the steps, each ends where it started.
#include <gtest/gtest.h>

#include <string>

#include <nlohmann/json.hpp>

#include "support/tool_run.hpp"

namespace {

using nlohmann::json;

struct StepsCase {
    const char* name;
    std::string args;  // of sim
    int pile, steps, lit;
};
class FinishSteps : public ::testing::TestWithParam<StepsCase> {};

TEST_P(FinishSteps, EveryStepPassedIsLitAndBackInItsPlace) {
    const StepsCase& c = GetParam();
    const support::ToolRun r = support::RunTool("sim --seconds 60 " + c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const json s = json::parse(r.out, nullptr, false);
    ASSERT_TRUE(s.is_object()) << r.out;
    EXPECT_EQ(s["state"], "Win");
    EXPECT_EQ(s["pileCount"], c.pile);
    EXPECT_EQ(s["steps"]["count"], c.steps);
    EXPECT_EQ(s["steps"]["lit"], c.lit);
    EXPECT_EQ(s["steps"]["underRider"], 0) << "the column ends above the tower";
    EXPECT_EQ(s["steps"]["offPlace"], 0.0);
}

const std::string kTraces = std::string(TILLRIDER_TEST_DIR) + "/app/traces/";

INSTANTIATE_TEST_SUITE_P(
    Piles, FinishSteps,
    ::testing::Values(
        // The ninth level's line at six times the income: 755 notes.
        StepsCase{"NinthLevelAt755", "--set level=8 --set IncomeValue=6 --input '" + kTraces + "level_09_win.txt'", 755,
                  54, 54},
        // The first level's line at the income that buys the largest pile:
        // the tower's top step is passed within the first frames of the rise.
        StepsCase{"FirstLevelAt832", "--set level=0 --set IncomeValue=50000 --input '" + kTraces + "level_01_win.txt'",
                  832, 12, 12},
        // The careful autopilot on the tenth level: the rider leaves most
        // steps within their 0.2 s press.
        StepsCase{"TenthLevelCareful", std::string("--set level=9 --bot careful"), 200, 38, 38}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
