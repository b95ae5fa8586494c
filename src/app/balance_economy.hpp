#pragma once
// The economy part of `balance`: what the levels pay and what that buys.
//
// From the report's rows (each level ridden alone, from an empty wallet) it
// adds up each policy's median rewards as one player who wins the chosen
// levels in a row and buys nothing: the wallet after each level, and after
// which level the first upgrade (the cheaper first level of the two,
// data/upgrades.json) is paid.
//
// With --bot-buys CHOICE it also rides a campaign: per policy, the levels in
// a row as one player from an empty wallet, each level a child `sim --bot
// POLICY --bot-levels 1 --bot-buys CHOICE` that starts with the wallet,
// upgrade levels and note worth the previous level left (passed as --set
// values), so the autopilot buys on every start screen what the choice
// takes while the wallet pays. Each level's reward, the wallet after it and
// the upgrade levels then show how fast the wallet and the upgrades grow.
#include <functional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/balance_chart.hpp"
#include "app/set_option.hpp"

namespace app {

// The first levels' prices (-1: none to buy).
struct FirstPrices {
    long long income = -1, stack = -1;
    long long Cheapest() const;  // the lower one that is for sale, -1 when none is
};
// Read from data/upgrades.json under the assets folder; false with a message naming the file.
bool ReadFirstPrices(FirstPrices& out, std::string& error);

// One level of a campaign, after its start screen's purchases and its ride.
struct CampaignLevel {
    int level = 0;  // catalogue number from 1
    bool won = false;
    long long reward = 0, wallet = 0;
    int income = 0, stack = 0;  // upgrade levels bought by then
    double incomeValue = 1.0;   // the worth of a money note it rode with
};
struct Campaign {
    std::string policy, buys;
    std::vector<CampaignLevel> levels;
};

// Runs one sim child with these arguments and hands back its summary; false
// with a message.
using SimChild = std::function<bool(const std::vector<std::string>& args, nlohmann::json& summary, std::string& error)>;

// Rides levels first..last in a row (see above); `base` are the arguments of
// every child before the carried --set values. False with the failing
// level's message.
bool RideCampaign(const SimChild& run, const std::vector<std::string>& base, const std::string& buys, int first,
                  int last, Campaign& out, std::string& error);

// The economy block under the table (and its JSON), from the rows and the campaigns.
void PrintEconomy(const std::vector<BalanceRow>& rows, const FirstPrices& prices, const std::vector<Campaign>& campaigns);
nlohmann::json EconomyJson(const std::vector<BalanceRow>& rows, const FirstPrices& prices,
                           const std::vector<Campaign>& campaigns);

}  // namespace app
