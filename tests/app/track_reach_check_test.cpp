// Where things stand across the track: `tillrider check` names what the rider
// and its notes must reach but cannot (off the track's edges, the rider's
// clamp at x -3 and 3 in the game's levels) and a finish machine the rider
// could reach, with its x and the edges; the game refuses to run such a
// level. The game's own levels pass.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/asset_copy.hpp"
#include "support/tool_run.hpp"

namespace {

using nlohmann::json;

// The row of a level file whose numbering starts at `first`.
json& RowFrom(json& level, int first) {
    for (auto& o : level["children"])
        if (o.contains("row") && o["row"].value("first", 1) == first) return o["row"];
    throw std::runtime_error("no row numbered from " + std::to_string(first));
}

// The first level object made from `templ`.
json& FirstOf(json& level, const std::string& templ) {
    for (auto& o : level["children"])
        if (o.value("template", "") == templ) return o;
    throw std::runtime_error("no level object from " + templ);
}

struct ReachCase {
    const char* name;
    std::function<void(json& level)> change;  // of levels/level_01.json
    const char* message;                      // a line check writes on stderr
};
class TrackReach : public ::testing::TestWithParam<ReachCase> {};

TEST_P(TrackReach, TheCheckNamesTheObjectItsXAndTheEdges) {
    const ReachCase& c = GetParam();
    support::AssetCopy assets("reach");
    json level = assets.Read("levels/level_01.json");
    c.change(level);
    assets.Write("levels/level_01.json", level);

    const support::ToolRun check = support::RunTool("check", assets.Env());
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_NE(check.err.find(c.message), std::string::npos) << check.err;
    // The game refuses the level with the same words.
    const support::ToolRun sim = support::RunTool("sim --seconds 1", assets.Env());
    EXPECT_EQ(sim.status, 1) << sim.out;
    EXPECT_NE(sim.err.find(c.message), std::string::npos) << sim.err;
}

INSTANTIATE_TEST_SUITE_P(
    FirstLevel, TrackReach,
    ::testing::Values(
        ReachCase{"AGateAtNine", [](json& l) { FirstOf(l, "templates/gate_up.json")["position"][0] = 9; },
                  "an upgrade gate at x 9 lies off the track, whose edges are at x -3 and 3 (the rider's xPosClamp): "
                  "the rider and its notes never reach it; place it between them"},
        // The left lane's first three notes, Note07 to Note09.
        ReachCase{"ANoteJustPastTheLeftEdge", [](json& l) { RowFrom(l, 7)["start"][0] = -3.5; },
                  "object 'Level01/Note07': a note at x -3.5 lies off the track"},
        ReachCase{"ATrapOutside", [](json& l) { FirstOf(l, "templates/trap_spinner.json")["position"][0] = -4; },
                  "a trap at x -4 lies off the track"},
        ReachCase{"TheFinishMachineOnTheRidersPath",
                  [](json& l) { FirstOf(l, "templates/finish_atm.json")["position"][0] = -4; },
                  "the finish machine at x -4 (its box spans x -5.1 to -2.9) is within the rider's reach, x -3.5 to "
                  "3.5 (the track's edges at x -3 and 3 and half the rider's box): the notes of the stack would be "
                  "paid into it on the way; place it further out"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TrackReach, TheGamesLevelsPass) {
    const support::ToolRun check = support::RunTool("check");
    EXPECT_EQ(check.status, 0) << check.err;
    EXPECT_TRUE(check.err.empty()) << check.err;
}

}  // namespace
