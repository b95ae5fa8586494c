// The tools' --ads option (src/app/ads_options.hpp): malformed values are
// usage errors naming the option; the simulator's summary counts the ads of a run, the same for the
// same seed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "support/tool_run.hpp"


namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using support::ToolRun;

ToolRun Tool(const std::string& args) { return support::RunTool(args); }

// One malformed value and the complaint it must cause. The name becomes part of the test's name,
// so it has to be unique in the table and made of letters, digits or underscores.
struct BadAds {
    const char* name;
    const char* value;
    const char* message;  // part of the error
};
class AdsOptionBad : public ::testing::TestWithParam<BadAds> {};

// The single quotes keep the value one argument for the shell, so the empty row still arrives as
// an empty value and not as a missing one. With --seconds 0 there is no play to wait for if a
// value is wrongly accepted.
TEST_P(AdsOptionBad, IsAUsageErrorNamingTheOption) {
    const ToolRun r = Tool(std::string("sim --scene scenes/game.json --seconds 0 --ads '") + GetParam().value + "'");
    EXPECT_EQ(r.status, 2) << r.err;
    // The error repeats the whole value as typed before the reason, for example "--ads
    // show=1,show=2: ". For the empty row the text looked for is "--ads : ".
    EXPECT_NE(r.err.find(std::string("--ads ") + GetParam().value + ": "), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

// The rows keep two kinds of bad number apart: one that parses but is out of range is printed bare
// (fill 1.5), one that does not parse is printed in quotes ('5s'). "inf" belongs to the second
// kind, so it never reaches the range check. "fill=" is a pair with an empty value, while "fill"
// is no pair at all.
INSTANTIATE_TEST_SUITE_P(
    Values, AdsOptionBad,
    ::testing::Values(BadAds{"fillAboveOne", "fill=1.5", "fill 1.5 is outside 0 to 1"},
                      BadAds{"fillNegative", "fill=-0.1", "fill -0.1 is outside 0 to 1"},
                      BadAds{"notANumber", "latency=soon", "latency 'soon' is not a number"},
                      BadAds{"trailingJunk", "show=5s", "show '5s' is not a number"},
                      BadAds{"noValue", "fill=", "fill '' is not a number"},
                      BadAds{"notAPair", "fill", "'fill' is not KEY=VALUE"},
                      BadAds{"unknownKey", "rate=1", "unknown key 'rate'"},
                      BadAds{"twice", "show=1,show=2", "'show' is given twice"},
                      BadAds{"emptyEntry", "fill=1,,show=2", "an empty entry"},
                      BadAds{"negativeTime", "latency=-1", "latency -1 is outside 0 to 3600 seconds"},
                      BadAds{"infinite", "show=inf", "show 'inf' is not a number"},
                      BadAds{"empty", "", "no value"}),
    [](const auto& info) { return std::string(info.param.name); });

// Zero seconds suffice, since only the acceptance of the value is tested. The rows leave out keys
// and change their order, so neither may matter to the parser.
TEST(AdsOption, KeysInAnyOrderAndAnySubset) {
    for (const char* good : {"show=2,fill=0.25", "latency=0", "fill=1,latency=0.5,show=5"}) {
        const ToolRun r = Tool(std::string("sim --scene scenes/game.json --seconds 0 --ads ") + good);
        EXPECT_EQ(r.status, 0) << good << ": " << r.err;
    }
}

struct CommandCase {
    const char* name;
    const char* args;
};
class AdsOptionCommands : public ::testing::TestWithParam<CommandCase> {};

// The bad option is appended to arguments that are otherwise complete. For shot, status 2 with the
// --ads message also shows that the option is judged before the output path /nonexistent can cause
// a failure of its own.
TEST_P(AdsOptionCommands, ExitWithStatus2AndSayWhy) {
    const ToolRun r = Tool(std::string(GetParam().args) + " --ads fill=2");
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--ads fill=2: fill 2 is outside 0 to 1"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

INSTANTIATE_TEST_SUITE_P(Tools, AdsOptionCommands,
                         ::testing::Values(CommandCase{"sim", "sim --scene scenes/game.json --seconds 1"},
                                           CommandCase{"shot", "shot --scene scenes/game.json --at 1 --out /nonexistent"},
                                           CommandCase{"play", "play"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Returns the "ads" part of the summary of a two-second run. Parsing is told not to throw, so
// output that is not JSON fails the is_object check and gives null. The checks are EXPECT because
// gtest's ASSERT macros need a function that returns void.
json SimAds(const std::string& ads, unsigned seed = 1) {
    const ToolRun r = Tool("sim --scene scenes/game.json --seconds 2 --seed " + std::to_string(seed) + " --ads " + ads);
    EXPECT_EQ(r.status, 0) << r.err;
    const json j = json::parse(r.out, nullptr, false);
    EXPECT_TRUE(j.is_object()) << r.out;
    return j.is_object() ? j["ads"] : json();
}

TEST(SimAdsSummary, CountsEachFormatOfTheRun) {
    const json full = SimAds("fill=1,latency=0.5");
    // The whole object is compared, so a counter added to the summary has to be added here too.
    // The half second of latency lets the answer arrive within the two seconds of the run.
    EXPECT_EQ(full["interstitial"], (json{{"requested", 1}, {"loaded", 1}, {"failed", 0}, {"shown", 0}, {"closed", 0}, {"rewards", 0}}));
    EXPECT_EQ(full["rewarded"]["loaded"], 1);
    EXPECT_EQ(full["banner"]["requested"], 1);  // the level's banner, asked for at its start
    // Latency keeps its default here, which has to be short enough for the refusals to come back
    // before the run ends.
    const json none = SimAds("fill=0");
    EXPECT_EQ(none["interstitial"]["failed"], 1);
    EXPECT_EQ(none["rewarded"]["failed"], 1);
    EXPECT_EQ(none["interstitial"]["loaded"], 0);
    // Longer than the run: nothing has come back yet.
    const json slow = SimAds("latency=10");
    EXPECT_EQ(slow["interstitial"]["requested"], 1);
    EXPECT_EQ(slow["interstitial"]["loaded"], 0);
    EXPECT_EQ(slow["interstitial"]["failed"], 0);
}

// A fill of 0.5 leaves each outcome to chance, so that the seed matters; at 0 or 1 the runs would
// agree without it. Zero latency lets the answers come back inside the short run.
TEST(SimAdsSummary, TheSameSeedGivesTheSameOutcomes) {
    const json a = SimAds("fill=0.5,latency=0", 3);
    EXPECT_EQ(SimAds("fill=0.5,latency=0", 3), a);
}

}  // namespace
