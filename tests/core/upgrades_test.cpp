// The upgrades' prices and purchases: prices from a table, then growing per
// level, with a last level; a purchase takes the price from the wallet only
// when the wallet pays it, and Income raises the stored note worth from what
// is in force.
#include "core/upgrades.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "core/wallet.hpp"
#include "support/case_name.hpp"

namespace {

struct PriceCase {
    const char* name;
    UpgradeTrack track;
    std::vector<long long> prices;  // NextPrice(0), NextPrice(1), ...
};
class UpgradePrice : public ::testing::TestWithParam<PriceCase> {};

UpgradeTrack Track(int first, float growth, std::vector<int> table = {}, int maxLevel = 50) {
    UpgradeTrack t;
    t.firstPrice = first;
    t.growth = growth;
    t.prices = std::move(table);
    t.maxLevel = maxLevel;
    return t;
}

TEST_P(UpgradePrice, RisesPerLevel) {
    const PriceCase& c = GetParam();
    for (size_t l = 0; l < c.prices.size(); ++l) EXPECT_EQ(c.track.NextPrice(static_cast<int>(l)), c.prices[l]) << "level " << l;
}

constexpr long long kCap = std::numeric_limits<int>::max() + 1LL;

INSTANTIATE_TEST_SUITE_P(
    Tracks, UpgradePrice,
    ::testing::Values(
        // Each price the one before, rounded, times the growth.
        PriceCase{"Growth", Track(150, 2.4f), {150, 360, 864, 2074}},
        PriceCase{"FlatGrowth", Track(40, 1.f), {40, 40, 40}},
        // The table first, then growing from its last price.
        PriceCase{"TableThenGrowth", Track(999, 2.f, {100, 100, 250}), {100, 100, 250, 500, 1000}},
        PriceCase{"LastLevel", Track(10, 2.f, {}, 2), {10, 20, -1, -1}},
        // Past what any wallet holds the price stays at the cap instead of overflowing.
        PriceCase{"Capped", Track(1000000000, 100.f), {1000000000, kCap, kCap}}),
    support::CaseName());

UpgradeTable Table() {
    UpgradeTable t;
    t.income = Track(100, 2.f);
    t.income.step = 0.5f;
    t.stack = Track(50, 3.f);
    t.stack.step = 2.5f;
    return t;
}

TEST(Upgrades, APurchaseTakesThePriceOnlyWhenTheWalletPays) {
    platform::SettingsStore s;
    const UpgradeTable t = Table();
    s.SetInt(settings_keys::Wallet, 99);
    EXPECT_FALSE(upgrades::Affordable(s, t, upgrades::Kind::income));
    EXPECT_FALSE(upgrades::Buy(s, t, upgrades::Kind::income));
    EXPECT_EQ(wallet::Balance(s), 99) << "nothing taken";
    EXPECT_FALSE(s.HasKey(settings_keys::IncomeLevel));
    EXPECT_FALSE(s.HasKey(settings_keys::IncomeValue));

    wallet::Add(s, 201);  // 300: the first level (100) and the second (200), not a third (400)
    EXPECT_TRUE(upgrades::Buy(s, t, upgrades::Kind::income));
    EXPECT_TRUE(upgrades::Buy(s, t, upgrades::Kind::income));
    EXPECT_FALSE(upgrades::Buy(s, t, upgrades::Kind::income));
    EXPECT_EQ(wallet::Balance(s), 0);
    EXPECT_EQ(upgrades::Level(s, upgrades::Kind::income), 2);
    EXPECT_EQ(upgrades::NextPrice(s, t, upgrades::Kind::income), 400);
    EXPECT_FLOAT_EQ(s.GetFloat(settings_keys::IncomeValue), 2.f) << "1 (the game's default) + 2 steps of 0.5";
    EXPECT_EQ(upgrades::Level(s, upgrades::Kind::stack), 0) << "one upgrade's level only";
}

TEST(Upgrades, IncomeRaisesTheStoredWorthAndTheStackWritesNone) {
    platform::SettingsStore s;
    const UpgradeTable t = Table();
    s.SetFloat(settings_keys::IncomeValue, 3.f);  // set from outside before the first purchase
    s.SetInt(settings_keys::Wallet, 1000);
    ASSERT_TRUE(upgrades::Buy(s, t, upgrades::Kind::income));
    EXPECT_FLOAT_EQ(s.GetFloat(settings_keys::IncomeValue), 3.5f);
    ASSERT_TRUE(upgrades::Buy(s, t, upgrades::Kind::stack));
    ASSERT_TRUE(upgrades::Buy(s, t, upgrades::Kind::stack));
    EXPECT_FLOAT_EQ(s.GetFloat(settings_keys::IncomeValue), 3.5f);
    EXPECT_EQ(wallet::Balance(s), 1000 - 100 - 50 - 150);
    EXPECT_EQ(upgrades::StartingNotes(s, t), 5) << "2 levels of 2.5 notes";
    s.SetInt(settings_keys::StackLevel, 3);
    EXPECT_EQ(upgrades::StartingNotes(s, t), 7) << "7.5 notes rounded down";
}

TEST(Upgrades, AStoredNegativeLevelReadsNone) {
    platform::SettingsStore s;
    s.SetInt(settings_keys::StackLevel, -4);
    EXPECT_EQ(upgrades::Level(s, upgrades::Kind::stack), 0);
    EXPECT_EQ(upgrades::StartingNotes(s, Table()), 0);
    EXPECT_EQ(upgrades::NextPrice(s, Table(), upgrades::Kind::stack), 50);
}

}  // namespace
