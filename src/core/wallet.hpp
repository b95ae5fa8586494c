#pragma once
// The player's money between levels: the settings-store int "Wallet", in
// whole currency units. Every win adds the level's reward (run/finish_reward);
// the money counters of the start and level-complete screens show it.
//
// Stored as an int: a balance past the int range saturates there (it takes
// far more levels than anyone plays), and a stored negative value (written
// by hand or by an old build) reads as 0 instead of a debt the game never
// made.
#include "platform/engine/settings_store.hpp"

namespace settings_keys {
inline constexpr const char* Wallet = "Wallet";
}  // namespace settings_keys

namespace wallet {

// The balance, 0 or more.
long long Balance(const platform::SettingsStore& settings);
// Adds `amount` (0 or more; a negative amount adds nothing) and stores the
// new balance, saturating at the int limit. Returns the new balance.
long long Add(platform::SettingsStore& settings, long long amount);

}  // namespace wallet
