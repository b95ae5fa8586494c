// The start screen's upgrades through the program, as a player and a
// designer meet them: the Income upgrade bought with the first level's
// reward makes the next level's notes worth more, the starting stack rides
// from the first tap, a greyed button refuses a trace's press, the
// autopilot's --bot-buys, and data/upgrades.json's bad values named by
// `check`.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include <nlohmann/json.hpp>

#include "support/asset_copy.hpp"
#include "support/tool_run.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string Trace(const std::string& name) { return "'" + std::string(TILLRIDER_TEST_DIR) + "/app/traces/" + name + "'"; }

std::string WriteTrace(const std::string& text) {
    static int n = 0;
    const fs::path p =
        fs::path(::testing::TempDir()) / ("upgrade_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".txt");
    std::ofstream(p) << text;
    return "'" + p.string() + "'";
}

json Sim(const std::string& args) {
    const support::ToolRun r = support::RunTool("sim " + args);
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out, nullptr, false);
}

// The shipped table's first price of an upgrade.
long long FirstPrice(const char* upgrade) {
    const json t = json::parse(support::Slurp(fs::path(TILLRIDER_ASSETS_DIR) / "data/upgrades.json"));
    const json& u = t[upgrade];
    return u.contains("prices") && !u["prices"].empty() ? u["prices"][0].get<long long>() : u["firstPrice"].get<long long>();
}

TEST(Upgrades, IncomeBoughtWithTheFirstRewardMakesTheNextLevelsNotesWorthMore) {
    const long long price = FirstPrice("income");
    // The same two levels, with and without the purchase on the second start screen.
    const json plain = Sim("--seconds 80 --input " + Trace("win_then_next_level.txt"));
    const json bought = Sim("--seconds 80 --input " + Trace("win_then_buy_income.txt"));
    ASSERT_TRUE(plain.is_object() && bought.is_object());
    ASSERT_EQ(plain["state"], "Win");
    ASSERT_EQ(bought["state"], "Win") << "the second level still wins";
    EXPECT_EQ(bought["level"], 1);
    EXPECT_EQ(plain["upgrades"], (json{{"income", 0}, {"stack", 0}, {"incomeValue", 1.0}}));
    EXPECT_EQ(bought["upgrades"]["income"], 1);
    EXPECT_EQ(bought["upgrades"]["stack"], 0);
    EXPECT_GT(bought["upgrades"]["incomeValue"].get<double>(), 1.0) << "the upgrade raised \"IncomeValue\"";
    EXPECT_GT(bought["handScore"].get<double>(), plain["handScore"].get<double>());
    EXPECT_GT(bought["reward"].get<long long>(), plain["reward"].get<long long>());
    const long long firstReward = 168;  // level 1's straight ride: pile 24 x 7
    ASSERT_LE(price, firstReward) << "a first win pays for the first Income level";
    EXPECT_EQ(bought["wallet"].get<long long>(), firstReward - price + bought["reward"].get<long long>());
    EXPECT_EQ(bought["sounds"]["button"].get<int>(), plain["sounds"]["button"].get<int>() + 1) << "the click cue";

    // On the start screen, a moment after the press: the price is taken at once.
    const json onTheScreen = Sim("--seconds 43.5 --input " + Trace("win_then_buy_income.txt"));
    ASSERT_TRUE(onTheScreen.is_object());
    EXPECT_EQ(onTheScreen["screen"], "start");
    EXPECT_EQ(onTheScreen["wallet"].get<long long>(), firstReward - price);
    EXPECT_EQ(onTheScreen["upgrades"]["income"], 1);
}

TEST(Upgrades, TheStartingStackRidesFromTheFirstTapAsRealNotes) {
    const long long price = FirstPrice("stack");
    const std::string wallet = " --set Wallet=" + std::to_string(price);
    const std::string ride = "5 press PlayButton\n7 down 540 960\n1640 up 540 960\n";
    const std::string plain = WriteTrace("screen 1080 1920\n" + ride);
    const std::string bought = WriteTrace("screen 1080 1920\n0 press UpgradeStackButton\n" + ride);
    // Two seconds in: the plain ride has collected its first notes, the other as many and its starting notes.
    const json a = Sim("--seconds 2" + wallet + " --input " + plain);
    const json b = Sim("--seconds 2" + wallet + " --input " + bought);
    ASSERT_TRUE(a.is_object() && b.is_object());
    EXPECT_EQ(b["upgrades"]["stack"], 1);
    EXPECT_EQ(b["wallet"], 0);
    const int given = b["moneys"].get<int>() - a["moneys"].get<int>();
    EXPECT_GT(given, 0);
    EXPECT_DOUBLE_EQ(b["handScore"].get<double>() - a["handScore"].get<double>(), given) << "each worth one money note";
    // They ride to the finish with the rest: a longer pile, a win.
    const json won = Sim("--seconds 40" + wallet + " --input " + bought);
    const json plainWon = Sim("--seconds 40" + wallet + " --input " + plain);
    ASSERT_TRUE(won.is_object() && plainWon.is_object());
    EXPECT_EQ(won["state"], "Win");
    EXPECT_GT(won["pileCount"].get<int>(), plainWon["pileCount"].get<int>());
}

// A greyed button (the wallet falls short) takes no press: the trace fails
// at its line as for any button that cannot click.
struct GreyedCase {
    const char* name;
    const char* wallet;  // --set Wallet=...
    const char* button;
};
class GreyedUpgrade : public ::testing::TestWithParam<GreyedCase> {};

TEST_P(GreyedUpgrade, RefusesThePress) {
    const GreyedCase& c = GetParam();
    const std::string trace = WriteTrace(std::string("screen 1080 1920\n5 press ") + c.button + "\n");
    const support::ToolRun r = support::RunTool(std::string("sim --seconds 1 --set Wallet=") + c.wallet + " --input " + trace);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(std::string(":2: no active button named '") + c.button + "' on the screen at frame 5 ('" +
                         c.button + "' is not interactable; active buttons: 'PlayButton', 'PlayPill', 'SettingsButton'"),
              std::string::npos)
        << r.err;
}

INSTANTIATE_TEST_SUITE_P(Wallet, GreyedUpgrade,
                         ::testing::Values(GreyedCase{"EmptyIncome", "0", "UpgradeIncomeButton"},
                                           GreyedCase{"OneShortIncome", "149", "UpgradeIncomeButton"},
                                           GreyedCase{"OneShortStack", "149", "UpgradeStackButton"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Upgrades, TheAutopilotBuysWhatItChoosesAndBuysNothingByDefault) {
    const std::string ride = "--bot careful --bot-levels 2 --seconds 120";
    const support::ToolRun plain = support::RunTool("sim " + ride);
    const support::ToolRun none = support::RunTool("sim " + ride + " --bot-buys none");
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(none.out, plain.out) << "none is the default";
    const json p = json::parse(plain.out);
    EXPECT_EQ(p["upgrades"]["income"], 0);

    const json income = Sim(ride + " --bot-buys income");
    const json stack = Sim(ride + " --bot-buys stack --set Wallet=" + std::to_string(FirstPrice("stack")));
    ASSERT_TRUE(income.is_object() && stack.is_object());
    EXPECT_EQ(income["upgrades"]["income"], 1) << "the first level's reward buys one level on the second start screen";
    EXPECT_EQ(income["upgrades"]["stack"], 0);
    EXPECT_EQ(income["state"], "Win");
    EXPECT_GT(income["handScore"].get<double>(), p["handScore"].get<double>());
    EXPECT_GE(stack["upgrades"]["stack"].get<int>(), 1) << "bought before the first level";
    EXPECT_EQ(stack["upgrades"]["income"], 0);
}

// data/upgrades.json with a bad value: `check` names the file, the field and what it must be.
struct BadTableCase {
    const char* name;
    std::function<void(json&)> change;
    const char* message;
};
class BadUpgradeTable : public ::testing::TestWithParam<BadTableCase> {};

TEST_P(BadUpgradeTable, IsNamedByTheCheck) {
    const BadTableCase& c = GetParam();
    support::AssetCopy assets("upgrades");
    json table = assets.Read("data/upgrades.json");
    c.change(table);
    assets.Write("data/upgrades.json", table);
    const support::ToolRun r = support::RunTool("check data/upgrades.json", assets.Env());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.err.find(std::string("assets: data/upgrades.json: ") + c.message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Fields, BadUpgradeTable,
    ::testing::Values(
        BadTableCase{"GrowthBelowOne", [](json& t) { t["income"]["growth"] = 0.5; },
                     "income.growth: expected a number from 1 to 100, got 0.5"},
        BadTableCase{"FreeFirstLevel", [](json& t) { t["stack"]["firstPrice"] = 0; },
                     "stack.firstPrice: expected a whole number of 1 or more, got 0"},
        BadTableCase{"PricesFalling", [](json& t) { t["income"]["prices"] = {100, 400, 300}; },
                     "income.prices: expected a list of whole numbers of 1 or more, each at least the one before, got "
                     "[100,400,300]"},
        BadTableCase{"NoStep", [](json& t) { t["income"]["step"] = 0; }, "income.step: expected a number above 0"},
        BadTableCase{"Misspelt", [](json& t) { t["stack"]["maxLevl"] = 3; }, "stack.maxLevl: unknown field"},
        BadTableCase{"NotANumber", [](json& t) { t["income"]["growth"] = "fast"; }, "income.growth: expected a number"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
