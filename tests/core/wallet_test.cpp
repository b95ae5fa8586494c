// The wallet: the stored "Wallet" int, never negative, saturating at the int
// limit instead of wrapping round to a debt.
#include <gtest/gtest.h>

#include <limits>

#include "core/wallet.hpp"
#include "support/case_name.hpp"

namespace {

// Runs wallet::Add on a fresh settings store for each row and compares what it returns, what
// Balance() reads and the raw stored int.
constexpr int kMaxInt = std::numeric_limits<int>::max();

struct AddCase {
    const char* name;
    int stored;  // -1: nothing stored
    long long amount;
    long long after;
};
class WalletAdd : public ::testing::TestWithParam<AddCase> {};

TEST_P(WalletAdd, StoresTheNewBalance) {
    const AddCase c = GetParam();
    platform::SettingsStore s;
    if (c.stored >= 0) s.SetInt(settings_keys::Wallet, c.stored);
    EXPECT_EQ(wallet::Add(s, c.amount), c.after);
    EXPECT_EQ(wallet::Balance(s), c.after);
    // Adding nothing to an empty store must not write the key: in the "NothingToAdd" row the
    // fallback -1 comes back, not 0.
    EXPECT_EQ(s.GetInt(settings_keys::Wallet, -1), c.after == 0 && c.stored < 0 ? -1 : c.after);
}

// In "HugeAmount", 5 plus the largest long long would overflow even that type, so the limit has to
// be applied without forming the plain sum.
INSTANTIATE_TEST_SUITE_P(Cases, WalletAdd,
                         ::testing::Values(AddCase{"FirstReward", -1, 72, 72}, AddCase{"Adds", 100, 60, 160},
                                           AddCase{"NothingToAdd", -1, 0, 0}, AddCase{"NegativeAddsNothing", 50, -20, 50},
                                           AddCase{"SaturatesAtTheIntLimit", kMaxInt - 10, 100, kMaxInt},
                                           AddCase{"HugeAmount", 5, std::numeric_limits<long long>::max(), kMaxInt}),
                         support::CaseName());

TEST(Wallet, AStoredNegativeBalanceReadsZero) {
    platform::SettingsStore s;
    s.SetInt(settings_keys::Wallet, -40);
    EXPECT_EQ(wallet::Balance(s), 0);
    // The debt counts as 0 and is not carried along: 5, not -35.
    EXPECT_EQ(wallet::Add(s, 5), 5);
}

}  // namespace
