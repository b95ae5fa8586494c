// The autopilot and the balance report through the program, as a designer
// runs them: `sim --bot` on the levels of the catalogue, `balance` on two of
// them, and their usage errors.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/tool_run.hpp"

namespace {

using nlohmann::json;

// Parses with exceptions turned off: output that is not JSON comes back as a discarded value, so a
// caller can stop at is_object() before it reads a key. The status is checked with EXPECT because
// ASSERT cannot be used in a function that returns a value.
json BotRun(const std::string& args) {
    const support::ToolRun r = support::RunTool("sim " + args);
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out, nullptr, false);
}

// Stored level K (0-based: the catalogue's entry K + 1), one level, one policy.
json RideLevel(int stored, const std::string& policy, unsigned seed = 1) {
    // --bot-levels 1 keeps the autopilot from riding on into the next level, so the summary
    // describes this level alone. The stored number is one less than the one balance --levels
    // takes: RideLevel(0, ...) plays what balance calls level 1.
    return BotRun("--bot " + policy + " --bot-levels 1 --seconds 150 --seed " + std::to_string(seed) +
                  " --set level=" + std::to_string(stored));
}

// Adds up the counts of all kinds; an empty notesLost gives 0.
long LostNotes(const json& summary) {
    long n = 0;
    for (const auto& [kind, count] : summary["notesLost"].items()) n += count.get<long>();
    return n;
}

// The parameter is the stored level, counted from 0, as RideLevel takes it.
class CarefulBot : public ::testing::TestWithParam<int> {};

// Starts a fresh process per level, so a level that is not won fails under its own name and leaves
// the others to run.
TEST_P(CarefulBot, WinsTheLevel) {
    const json s = RideLevel(GetParam(), "careful");
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["state"], "Win");
    EXPECT_EQ(s["screen"], "levelComplete");
    EXPECT_EQ(s["level"], GetParam());
    EXPECT_EQ(s["bot"], "careful");
    EXPECT_GT(s["handScore"].get<double>(), 0.);
    EXPECT_GE(s["highestStep"].get<int>(), 1);
    EXPECT_TRUE(s["runSeconds"].is_number());
    // The strict comparison demands that the ride ended before the simulated time ran out. A null
    // runSeconds, as a run without a bot reports, would make get<double>() throw.
    EXPECT_LT(s["runSeconds"].get<double>(), s["seconds"].get<double>());
}

// Turns the stored number into the catalogue's: parameter 0 is named Level01. The fixed "0" gives
// two digits up to parameter 8; parameter 9 would become Level010.
INSTANTIATE_TEST_SUITE_P(FirstLevels, CarefulBot, ::testing::Values(0, 1, 2),
                         [](const ::testing::TestParamInfo<int>& i) { return "Level0" + std::to_string(i.param + 1); });

TEST(Bot, GreedyAndCarefulPartWhereTheLevelHasDanger) {
    // The fourth level: cards close lanes, with notes behind them.
    const json careful = RideLevel(3, "careful");
    // Same level and same default seed as the careful ride, so the policy is the only thing that
    // differs between the two commands.
    const json greedy = RideLevel(3, "greedy");
    ASSERT_TRUE(careful.is_object() && greedy.is_object());
    EXPECT_NE(careful["handScore"], greedy["handScore"]);
    // Strictly less, so the level must cost the greedy policy at least one note; two rides without
    // losses would fail here.
    EXPECT_LT(LostNotes(careful), LostNotes(greedy)) << careful["notesLost"] << " / " << greedy["notesLost"];
}

// Compares the whole standard output byte for byte. A summary field that changes from run to run,
// such as a wall-clock time, would break this test.
TEST(Bot, TheSameSeedPlaysTheSameRunAndAnotherSeedMayNot) {
    const support::ToolRun a = support::RunTool("sim --bot careful --bot-levels 1 --seconds 60 --seed 7");
    const support::ToolRun b = support::RunTool("sim --bot careful --bot-levels 1 --seconds 60 --seed 7");
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
}

TEST(Bot, PressesTheNextLevelButtonAndPlaysOn) {
    // Without --bot-levels the autopilot goes on from the level-complete
    // screen, as a player does: the second level loads and is ridden.
    const json s = BotRun("--bot --seconds 40");
    ASSERT_TRUE(s.is_object());
    EXPECT_EQ(s["bot"], "careful");  // the default policy
    // An exact count: 40 s has to be enough to win the first level and press the button, yet too
    // short for a third load. The level is counted from 0, so 1 is the second one, in the summary
    // and in the saved settings alike.
    EXPECT_EQ(s["loads"], 2);
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["settings"]["level"], 1);
}

// Without --bot the summary keeps the autopilot's keys and sets them to null, so a reader finds
// the same keys in both kinds of run.
TEST(Bot, ATraceRunSaysNoBot) {
    const json s = BotRun("--seconds 1");
    ASSERT_TRUE(s.is_object());
    EXPECT_TRUE(s["bot"].is_null());
    EXPECT_TRUE(s["runSeconds"].is_null());
    EXPECT_EQ(s["highestStep"], 0);
    EXPECT_EQ(LostNotes(s), 0);
}

// ---------------------------------------------------------------- balance

std::vector<std::string> Lines(const std::string& text) {
    // getline drops the line ends and gives no extra entry for a final newline, but keeps blank
    // lines inside the text: "a\n\nb\n" gives three entries. The table test counts on that blank
    // line.
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Splits at any run of white space, so column widths and padding can change without breaking the
// tests.
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

TEST(Balance, TwoLevelsTwoPoliciesGiveOneRowEachAndTheSameTableTwice) {
    // Two levels, two policies and two runs make 2 * 2 * 2 = 8 runs, but only four rows. --jobs is
    // added per call, so it is the only difference between the two commands compared.
    const std::string args = "balance --levels 2-3 --bot careful greedy --runs 2";
    const support::ToolRun first = support::RunTool(args + " --jobs 3");
    ASSERT_EQ(first.status, 0) << first.err;
    const auto lines = Lines(first.out);
    // The table, then the economy: a blank line, two caption lines, the
    // levels, per policy its name, rewards and wallet, the first upgrade.
    ASSERT_EQ(lines.size(), 5u + 1 + 2 + 1 + 2 * 3 + 1) << first.out;
    // The size check above makes the fixed indices valid: 0 the header, 1 to 4 the rows, 5 blank,
    // 6 and 7 the captions, 8 the levels, 9 to 11 careful, 12 to 14 greedy, 15 the first upgrade.
    EXPECT_EQ(Words(lines[0]), (std::vector<std::string>{"lv", "policy", "wins", "score", "range", "dep", "pile", "step",
                                                         "secs", "card", "hand", "spin", "htrp", "atm"}));
    // Ordered by level, then by policy as given on the command line. The order in which three
    // parallel jobs happen to finish must not show.
    const std::vector<std::pair<std::string, std::string>> rows{
        {"2", "careful"}, {"2", "greedy"}, {"3", "careful"}, {"3", "greedy"}};
    for (size_t i = 0; i < rows.size(); ++i) {
        const auto w = Words(lines[i + 1]);
        // Fourteen words, one per header column, also means that the bracketed range is printed
        // without a space inside.
        ASSERT_EQ(w.size(), 14u) << lines[i + 1];
        EXPECT_EQ(w[0], rows[i].first);
        EXPECT_EQ(w[1], rows[i].second);
        // Checks only the part from the slash on: for "1/2" that is "/2", the number of runs,
        // whatever the number of wins.
        EXPECT_EQ(w[2].substr(w[2].find('/')), "/2");
        EXPECT_EQ(w[4].front(), '[');
    }
    EXPECT_EQ(lines[5], "");
    EXPECT_EQ(Words(lines[8]), (std::vector<std::string>{"lv", "2", "3"}));
    EXPECT_EQ(lines[9], "careful");
    EXPECT_EQ(Words(lines[10]).front(), "rew");
    EXPECT_EQ(Words(lines[11]).front(), "wal");
    EXPECT_EQ(lines[12], "greedy");
    // rfind with position 0 can match only at the start of the line, so this is a starts-with
    // test; the price after it is left open.
    EXPECT_EQ(lines[15].rfind("the first upgrade costs ", 0), 0u) << lines[15];
    for (const auto& l : lines) EXPECT_LE(l.size(), 80u) << l;
    // The progress went to stderr, one line per run (not a terminal here).
    // Again, one run at a time: the same table.
    EXPECT_EQ(Lines(first.err).size(), 8u) << first.err.substr(0, 3000);

    // One job at a time must give the same bytes as three at once, so neither the results nor
    // their order may depend on scheduling.
    const support::ToolRun second = support::RunTool(args + " --jobs 1");
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_EQ(second.out, first.out);
}

// With --runs 1 the median and the averages are that single run's values, so they can be compared
// directly with a sim summary.
TEST(Balance, TheNumbersAreThoseOfTheRuns) {
    // One run: the row is that run's summary.
    const support::ToolRun r = support::RunTool("balance --levels 1 --runs 1 --format json --seed 3");
    ASSERT_EQ(r.status, 0) << r.err;
    const json report = json::parse(r.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << r.out;
    ASSERT_EQ(report["rows"].size(), 1u);
    const json& row = report["rows"][0];
    // Balance's level 1 is stored level 0, and the seed has to be repeated here. No --bot was
    // given above, so this also holds balance to careful as its default policy.
    const json run = RideLevel(0, "careful", 3);
    EXPECT_EQ(row["score"]["median"], run["handScore"]);
    EXPECT_EQ(row["deposited"], run["atmCollectedMoney"]);
    EXPECT_EQ(row["pileCount"].get<double>(), run["pileCount"].get<double>());
    EXPECT_EQ(row["highestStep"].get<double>(), run["highestStep"].get<double>());
    EXPECT_EQ(row["seconds"], run["runSeconds"]);
    EXPECT_EQ(row["wins"], run["state"] == "Win" ? 1 : 0);
    // Every kind the run reports needs an entry in the row: operator[] on a const json does not
    // add a missing key.
    for (const auto& [kind, n] : run["notesLost"].items()) EXPECT_EQ(row["notesLost"][kind].get<double>(), n.get<double>()) << kind;
}

TEST(Balance, TheEconomyAddsTheRewardsUpAndACampaignBuys) {
    // Levels 1-2, one run each, and the same two levels as a campaign that buys Income.
    const support::ToolRun r = support::RunTool("balance --levels 1-2 --runs 1 --format json --bot-buys income");
    ASSERT_EQ(r.status, 0) << r.err;
    const json report = json::parse(r.out, nullptr, false);
    ASSERT_TRUE(report.is_object()) << r.out;
    const json& rows = report["rows"];
    ASSERT_EQ(rows.size(), 2u);
    // Ridden with seed 1 while balance gets no --seed, so the comparison relies on balance
    // starting from the same seed for both levels.
    const json plain1 = RideLevel(0, "careful"), plain2 = RideLevel(1, "careful");
    EXPECT_EQ(rows[0]["reward"].get<double>(), plain1["reward"].get<double>());
    EXPECT_EQ(rows[1]["reward"].get<double>(), plain2["reward"].get<double>());

    const json& e = report["economy"];
    const long long price = e["firstPrices"]["income"];
    const json& inARow = e["inARow"][0]["levels"];
    // The wallet without purchases is a running sum: rewards of 300 and 200, say, leave 500 after
    // the second level.
    EXPECT_EQ(inARow[1]["wallet"].get<long long>(),
              plain1["reward"].get<long long>() + plain2["reward"].get<long long>());
    // Counted from 1, like --levels, and not an index into the levels array.
    EXPECT_EQ(e["inARow"][0]["firstUpgradeAfterLevel"], 1) << "level 1 pays the first Income level";

    ASSERT_EQ(e["campaigns"].size(), 1u);
    const json& c = e["campaigns"][0];
    EXPECT_EQ(c["buys"], "income");
    ASSERT_EQ(c["levels"].size(), 2u);
    // Upgrades are listed as the level was played with them. Buying happens between levels, so
    // level 1 shows none and level 2 shows what level 1's reward paid for.
    EXPECT_EQ(c["levels"][0]["upgrades"]["income"], 0) << "an empty wallet buys nothing";
    EXPECT_EQ(c["levels"][1]["upgrades"]["income"], 1);
    EXPECT_GT(c["levels"][1]["upgrades"]["incomeValue"].get<double>(), 1.0);
    EXPECT_GT(c["levels"][1]["reward"].get<long long>(), plain2["reward"].get<long long>()) << "notes worth more";
    // Exactly one purchase lies between the two rewards. With a first reward of 300, a price of
    // 100 and a second reward of 250, the wallet ends at 300 - 100 + 250 = 450.
    EXPECT_EQ(c["levels"][1]["wallet"].get<long long>(),
              c["levels"][0]["reward"].get<long long>() - price + c["levels"][1]["reward"].get<long long>());
}

TEST(Balance, ABadSetValueIsNamedOnce) {
    const support::ToolRun r = support::RunTool("balance --levels 1-2 --runs 2 --set IncomeValue=lots");
    EXPECT_EQ(r.status, 2);  // a malformed value is a usage error
    // Four runs would have received the value, yet the complaint is a single line.
    EXPECT_EQ(Lines(r.err).size(), 1u) << r.err;
    EXPECT_NE(r.err.find("IncomeValue=lots"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
}

TEST(Balance, WithoutItsCatalogueItSaysWhich) {
    // The second argument puts a variable in front of the command. The command line itself is
    // valid, so the status is 1 for bad data and not 2 for usage.
    const support::ToolRun r = support::RunTool("balance --runs 1", "TILLRIDER_ASSETS=/nonexistent/assets");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("data/levels.json: cannot read the level catalogue"), std::string::npos) << r.err;
}

TEST(Balance, SetValuesReachEveryRun) {
    const support::ToolRun plain = support::RunTool("balance --levels 1 --runs 1 --format csv");
    const support::ToolRun doubled = support::RunTool("balance --levels 1 --runs 1 --format csv --set IncomeValue=2.0");
    ASSERT_EQ(plain.status, 0) << plain.err;
    ASSERT_EQ(doubled.status, 0) << doubled.err;
    const auto a = Lines(plain.out), b = Lines(doubled.out);
    // A header and one row. The headers must agree, so the difference below can only come from the
    // values.
    ASSERT_EQ(a.size(), 2u);
    ASSERT_EQ(b.size(), 2u);
    EXPECT_EQ(a[0], b[0]);
    EXPECT_NE(a[1], b[1]);
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The message is a fragment to be found in stderr, not the whole text.
struct UsageCase {
    std::string name, args, message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// UsageCase. Without it a parameter is printed as raw bytes.
void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, ExitsTwoWithAClearMessage) {
    const support::ToolRun r = support::RunTool(GetParam().args);
    EXPECT_EQ(r.status, 2) << r.out << r.err;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    // The table's header must not appear: the mistake has to be noticed before any result is
    // printed.
    EXPECT_EQ(r.out.find("lv policy"), std::string::npos);
}

// Covers values that cannot be read ("2-"), values that read well but make no sense (3-1), and
// options that are valid alone but not together (--bot with --input). The range case fixes the
// catalogue at ten levels, so adding a level means changing its message.
INSTANTIATE_TEST_SUITE_P(
    Bot, UsageError,
    ::testing::Values(UsageCase{"SimUnknownPolicy", "sim --bot reckless", "no policy 'reckless' (policies: careful, greedy)"},
                      UsageCase{"BalanceUnknownPolicy", "balance --bot careful reckless", "no policy 'reckless'"},
                      UsageCase{"LevelsPastTheCatalogue", "balance --levels 9-11", "the catalogue has levels 1 to 10"},
                      UsageCase{"LevelZero", "balance --levels 0-2", "1 <= A <= B"},
                      UsageCase{"LevelsBackwards", "balance --levels 3-1", "1 <= A <= B"},
                      UsageCase{"LevelsMalformed", "balance --levels one-two", "not a level or a range"},
                      UsageCase{"LevelsHalfOpen", "balance --levels 2-", "not a level or a range"},
                      UsageCase{"NoRuns", "balance --runs 0", "--runs: 0 runs"},
                      UsageCase{"UnknownFormat", "balance --format xml", "expected table, csv or json"},
                      UsageCase{"BalanceChoosesTheLevels", "balance --set level=3", "comes from --levels"},
                      UsageCase{"UnknownBuys", "sim --bot --bot-buys everything", "no choice 'everything'"},
                      UsageCase{"BuysWithoutBot", "sim --bot-buys income", "--bot-buys needs --bot"},
                      UsageCase{"BalanceUnknownBuys", "balance --bot-buys all", "choices: none, income, stack, cheapest"},
                      UsageCase{"BotLevelsWithoutBot", "sim --bot-levels 1", "--bot"},
                      UsageCase{"BotAndTrace", "sim --bot --input x.txt", "--input"}),
    [](const ::testing::TestParamInfo<UsageCase>& i) { return i.param.name; });

}  // namespace
