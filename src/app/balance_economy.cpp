/*
 * Works out the economy part of the balance report: what the levels pay, how a wallet grows over
 * them and when the first upgrade is affordable. Finished rows are grouped by policy and their
 * median rewards summed into a wallet line, which the table and the JSON output both build through
 * the same helpers, so their figures agree. Campaigns are instead ridden for real, one simulated
 * run per level, with wallet and upgrades handed from each run to the next. Prices come from the
 * upgrade table, loaded through a short-lived engine, and must be read before either output is
 * made.
 */
#include "app/balance_economy.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include <fmt/format.h>

#include "core/pretty_currency.hpp"
#include "core/upgrades.hpp"
#include "core/wallet.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace app {

namespace {

using nlohmann::json;

constexpr const char* kUpgradeTable = "data/upgrades.json";
// A level's column: money texts reach 6 characters ("119.8K"), ten levels
// fit 80 columns after a row's 5-character caption.
constexpr int kColumn = 7;

// A missing or non-numeric entry counts as 0, and a fraction is cut off, not rounded: 12.9 gives
// 12.
long long Whole(const json& j, const char* key) {
    const auto it = j.find(key);
    return it != j.end() && it->is_number() ? it->get<long long>() : 0;
}

// A float as a --set value that reads back as a float ("2.0", not "2").
std::string FloatText(double v) {
    // Narrowed to float first so that the shortest text comes out: 1.2 stored as a float and
    // widened to double would otherwise print as 1.2000000476837158.
    std::string s = fmt::format("{}", static_cast<float>(v));
    // An exponent already marks the text as a float, so "1e+20" gets no ".0".
    if (s.find_first_of(".eE") == std::string::npos) s += ".0";
    return s;
}

// Each policy's rows, in the order the policies come in the report.
std::vector<std::pair<std::string, std::vector<const BalanceRow*>>> ByPolicy(const std::vector<BalanceRow>& rows) {
    // A vector searched in line, not a map, because a map would sort the policies by name. The
    // entries point into the caller's rows, which must outlive the result.
    std::vector<std::pair<std::string, std::vector<const BalanceRow*>>> out;
    for (const BalanceRow& r : rows) {
        auto it = std::find_if(out.begin(), out.end(), [&](const auto& p) { return p.first == r.policy; });
        if (it == out.end()) it = out.insert(out.end(), {r.policy, {}});
        it->second.push_back(&r);
    }
    return out;
}

// One level of the wallet line; wallet already includes this level's reward.
struct Line {
    int level;
    long long reward, wallet;
};
// The rows' median rewards added up level by level.
std::vector<Line> WalletLine(const std::vector<const BalanceRow*>& rows) {
    std::vector<Line> out;
    long long wallet = 0;
    for (const BalanceRow* r : rows) {
        // The median of an even number of runs can end in .5. Rounding comes before adding, so the
        // wallet is exactly the sum of the rewards shown: 120 and 80.5 become 120 and 81, wallet
        // 201.
        const long long reward = std::llround(r->reward);
        wallet += reward;
        out.push_back({r->level, reward, wallet});
    }
    return out;
}

// The level after which the wallet first pays `price`, 0 when never.
int FirstAffordable(const std::vector<Line>& line, long long price) {
    // A negative price means there is none; without this check even an empty wallet would seem to
    // pay it at the first level.
    if (price < 0) return 0;
    for (const Line& l : line)
        if (l.wallet >= price) return l.level;
    return 0;
}

std::string Money(long long v) { return PrettyCurrency(v); }

// The caption takes 5 characters, as do the two spaces and three letters in PrintRow, so the level
// numbers stand over their cells.
void PrintLevels(const std::vector<int>& levels) {
    std::printf("%-5s", "lv");
    for (int l : levels) std::printf("%*d", kColumn, l);
    std::printf("\n");
}

// A policy's rows under its name: "  rew", "  wal", ...
void PrintRow(const char* what, const std::vector<std::string>& cells) {
    std::printf("  %-3s", what);
    for (const std::string& c : cells) std::printf("%*s", kColumn, c.c_str());
    std::printf("\n");
}

}  // namespace

// A negative price drops out of the comparison: income -1 and stack 300 give 300. With both
// negative the result is negative too, which callers take as no price.
long long FirstPrices::Cheapest() const {
    if (income < 0) return stack;
    if (stack < 0) return income;
    return std::min(income, stack);
}

bool ReadFirstPrices(FirstPrices& out, std::string& error) {
    // The log setting is put back right after the load, ahead of the error check, so that both
    // ways out leave it as it was found.
    const bool logWas = platform::log::Enabled();
    platform::log::SetEnabled(false);
    auto engine = std::make_unique<platform::Engine>();
    std::vector<platform::assets::AssetError> errors;
    std::string why;
    const platform::assets::DataFile* file =
        engine->GetModule<platform::assets::AssetLibrary>().LoadData(kUpgradeTable, errors, why);
    platform::log::SetEnabled(logWas);
    // The type name must match before the cast below, which has no check of its own.
    if (!file || file->isList || file->typeName != "UpgradeTable" || !file->value) {
        // The loader's collected errors come first, then its single reason, and the fixed text
        // only when it gave neither.
        error = errors.empty() ? fmt::format("assets: {}: {}", kUpgradeTable,
                                             why.empty() ? "not an UpgradeTable" : why)
                               : platform::assets::JoinErrors(errors);
        return false;
    }
    const auto& table = *static_cast<const UpgradeTable*>(file->value.get());
    // Level 0 is the state before any purchase, so these are the prices of the very first
    // upgrades. They are copied out as numbers before the engine goes at return.
    out.income = table.income.NextPrice(0);
    out.stack = table.stack.NextPrice(0);
    return true;
}

// Rides first to last strictly in order, since each run's arguments need the summary of the one
// before. The caller sets out.policy beforehand, as the error text names it. On failure the levels
// ridden so far stay in out.
bool RideCampaign(const SimChild& run, const std::vector<std::string>& base, const std::string& buys, int first,
                  int last, Campaign& out, std::string& error) {
    out.buys = buys;
    long long wallet = -1;  // -1: the first level starts as --set leaves it
    json upgradesBefore;
    for (int level = first; level <= last; ++level) {
        std::vector<std::string> args = base;
        args.insert(args.end(), {"--bot-buys", buys});
        if (wallet >= 0) {
            // Carried over from the level before, after every --set of the command line.
            args.insert(args.end(), {"--set", fmt::format("{}={}", settings_keys::Wallet, wallet), "--set",
                                     fmt::format("{}={}", settings_keys::IncomeLevel, Whole(upgradesBefore, "income")),
                                     "--set",
                                     fmt::format("{}={}", settings_keys::StackLevel, Whole(upgradesBefore, "stack")),
                                     "--set",
                                     fmt::format("{}={}", settings_keys::IncomeValue,
                                                 FloatText(upgradesBefore.value("incomeValue", 1.0)))});
        }
        // Catalogue numbers start at 1 but the setting at 0, so level 3 is ridden with level=2.
        args.insert(args.end(), {"--set", fmt::format("level={}", level - 1)});
        json s;
        if (!run(args, s, error)) {
            error = fmt::format("campaign {} buying {}, level {}: {}", out.policy, buys, level, error);
            return false;
        }
        const json up = s.value("upgrades", json::object());
        CampaignLevel l;
        l.level = level;
        l.won = s.value("state", json()) == "Win";
        // A lost level earns 0 but does not stop the campaign; the next one starts from the wallet
        // this run reported.
        l.reward = l.won ? Whole(s, "reward") : 0;
        l.wallet = Whole(s, "wallet");
        l.income = static_cast<int>(Whole(up, "income"));
        l.stack = static_cast<int>(Whole(up, "stack"));
        l.incomeValue = up.value("incomeValue", 1.0);
        out.levels.push_back(l);
        // Both values become the next run's --set arguments.
        wallet = l.wallet;
        upgradesBefore = up;
    }
    return true;
}

void PrintEconomy(const std::vector<BalanceRow>& rows, const FirstPrices& prices, const std::vector<Campaign>& campaigns) {
    const auto policies = ByPolicy(rows);
    if (policies.empty()) return;
    std::printf("\neconomy: each policy's median reward (rew), and the wallet (wal) of a player\n"
                "who wins the levels in a row and buys nothing\n");
    std::vector<int> levels;
    // The header takes its levels from the first policy alone, which relies on every policy having
    // rows for the same levels in the same order.
    for (const BalanceRow* r : policies.front().second) levels.push_back(r->level);
    PrintLevels(levels);
    // Collects one phrase per policy, such as "careful after level 3", for the closing sentence
    // under the tables.
    std::string first;
    for (const auto& [policy, own] : policies) {
        const std::vector<Line> line = WalletLine(own);
        std::vector<std::string> rew, wal;
        for (const Line& l : line) {
            rew.push_back(Money(l.reward));
            wal.push_back(Money(l.wallet));
        }
        std::printf("%s\n", policy.c_str());
        PrintRow("rew", rew);
        PrintRow("wal", wal);
        const int at = FirstAffordable(line, prices.Cheapest());
        first += fmt::format("{}{} {}", first.empty() ? "" : ", ", policy,
                             at ? fmt::format("after level {}", at) : std::string("not within these levels"));
    }
    // With no price to pay, the sentence is left out.
    if (prices.Cheapest() >= 0)
        std::printf("the first upgrade costs %s, paid: %s\n", Money(prices.Cheapest()).c_str(), first.c_str());

    for (const Campaign& c : campaigns) {
        if (c.levels.empty()) continue;
        std::printf("\ncampaign: %s buying %s on every start screen, the levels in a row:\n"
                    "reward, wallet after the level, upgrade levels (inc, stk) it rode with\n",
                    c.policy.c_str(), c.buys.c_str());
        std::vector<int> own;
        std::vector<std::string> rew, wal, inc, stk;
        for (const CampaignLevel& l : c.levels) {
            own.push_back(l.level);
            // "lost" keeps a failed level apart from a win that paid nothing.
            rew.push_back(l.won ? Money(l.reward) : "lost");
            wal.push_back(Money(l.wallet));
            inc.push_back(std::to_string(l.income));
            stk.push_back(std::to_string(l.stack));
        }
        PrintLevels(own);
        PrintRow("rew", rew);
        PrintRow("wal", wal);
        PrintRow("inc", inc);
        PrintRow("stk", stk);
    }
}

// Carries the same figures as the printed tables, but as plain numbers without currency
// shortening; a missing price stays negative here.
json EconomyJson(const std::vector<BalanceRow>& rows, const FirstPrices& prices, const std::vector<Campaign>& campaigns) {
    json e = {{"firstPrices", {{"income", prices.income}, {"stack", prices.stack}}}};
    json inARow = json::array();
    for (const auto& [policy, own] : ByPolicy(rows)) {
        const std::vector<Line> line = WalletLine(own);
        json levels = json::array();
        for (const Line& l : line) levels.push_back({{"level", l.level}, {"reward", l.reward}, {"wallet", l.wallet}});
        const int at = FirstAffordable(line, prices.Cheapest());
        // Levels count from 1, so 0 can stand for never and is written as null.
        inARow.push_back({{"policy", policy},
                          {"levels", levels},
                          {"firstUpgradeAfterLevel", at ? json(at) : json(nullptr)}});
    }
    e["inARow"] = inARow;
    json camps = json::array();
    for (const Campaign& c : campaigns) {
        json levels = json::array();
        for (const CampaignLevel& l : c.levels)
            levels.push_back({{"level", l.level},
                              {"won", l.won},
                              {"reward", l.reward},
                              {"wallet", l.wallet},
                              {"upgrades", {{"income", l.income}, {"stack", l.stack}, {"incomeValue", l.incomeValue}}}});
        camps.push_back({{"policy", c.policy}, {"buys", c.buys}, {"levels", levels}});
    }
    e["campaigns"] = camps;
    return e;
}

}  // namespace app
