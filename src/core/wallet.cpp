/*
 * Keeps the balance in a settings int but calculates in long long.
 */
#include "core/wallet.hpp"

#include <algorithm>
#include <limits>

namespace wallet {

namespace {
constexpr long long kMax = std::numeric_limits<int>::max();
}

long long Balance(const platform::SettingsStore& settings) {
    return std::max(0, settings.GetInt(settings_keys::Wallet, 0));
}

long long Add(platform::SettingsStore& settings, long long amount) {
    const long long before = Balance(settings);
    if (amount <= 0) return before;
    // Comparing with the room left avoids overflowing the sum: at a balance of kMax - 5, adding 5
    // gives kMax and adding 4 gives kMax - 1.
    const long long after = amount >= kMax - before ? kMax : before + amount;
    settings.SetInt(settings_keys::Wallet, static_cast<int>(after));
    return after;
}

}  // namespace wallet
