#pragma once
// Upgrades bought from the wallet (core/wallet.hpp) on the start screen:
//
//   Income          each level raises the settings value "IncomeValue" (the
//                   worth of one money note, core/dp_manager.hpp) by the
//                   upgrade's step; the upgrades are what writes that key.
//   Starting stack  each level gives the rider `step` more notes (rounded
//                   down) at the start of the ride, real stack notes.
//
// The levels bought are the settings ints "IncomeLevel" and "StackLevel"
// (0 when absent, a stored negative reads 0). Prices and steps are the data
// file data/upgrades.json (type UpgradeTable, assets/FORMAT.md "Upgrades"),
// which a designer tunes; the start screen's UpgradeShop (ui/upgrade_shop.hpp)
// names it.
//
// Prices are whole currency units. The price of the next level, bought at
// level L (0 = none bought yet): the L-th entry of `prices` while the table
// lasts, then the previous price times `growth` per further level (from
// `firstPrice` when the table is empty), rounded to the nearest unit. A level
// at or past `maxLevel` cannot be bought (NextPrice returns -1).
#include <memory>
#include <string_view>
#include <vector>

#include "core/dp_manager.hpp"
#include "platform/engine/settings_store.hpp"

namespace settings_keys {
inline constexpr const char* IncomeLevel = "IncomeLevel";
inline constexpr const char* StackLevel = "StackLevel";
}  // namespace settings_keys

// One upgrade's prices and step (a registered struct of the data file).
struct UpgradeTrack {
    int firstPrice = 100;     // currency units, 1 or more: the first level's price when `prices` is empty
    float growth = 2.f;       // 1 or more: each further level costs this many times the one before
    std::vector<int> prices;  // optional: the first levels' prices, each 1 or more and not below the one before
    float step = 1.f;         // above 0: per level, income units (Income) or notes (Starting stack)
    int maxLevel = 50;        // 1 or more: the highest level that can be bought

    // The price of the level after `level` (0 or more), or -1 at maxLevel.
    long long NextPrice(int level) const;
};

// The data file's value: one track per upgrade.
struct UpgradeTable {
    UpgradeTrack income;
    UpgradeTrack stack;
};

namespace upgrades {

enum class Kind { income, stack };
inline constexpr Kind kKinds[] = {Kind::income, Kind::stack};

// "income" / "stack": the names of the sim summary and the command line.
std::string_view Name(Kind k);
const UpgradeTrack& Track(const UpgradeTable& t, Kind k);

// The level bought, 0 or more.
int Level(const platform::SettingsStore& settings, Kind k);
// The next level's price at the stored level, -1 when it is the last.
long long NextPrice(const platform::SettingsStore& settings, const UpgradeTable& t, Kind k);
// Whether the wallet pays the next level.
bool Affordable(const platform::SettingsStore& settings, const UpgradeTable& t, Kind k);
// Buys the next level when affordable: takes the price from the wallet,
// stores the level and, for Income, raises "IncomeValue" by the step from
// what it reads now. False (nothing changed) when the wallet falls short or
// the last level is bought.
bool Buy(platform::SettingsStore& settings, const UpgradeTable& t, Kind k);
// Notes the rider starts the ride with: the stack level times its step,
// rounded down (0 without the upgrade).
int StartingNotes(const platform::SettingsStore& settings, const UpgradeTable& t);

// What a reset of progress forgets besides the level and the wallet: the
// levels bought and what they wrote.
inline constexpr const char* kProgressKeys[] = {settings_keys::IncomeLevel, settings_keys::StackLevel,
                                                settings_keys::IncomeValue};

}  // namespace upgrades
