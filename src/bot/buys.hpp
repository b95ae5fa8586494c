#pragma once
// What the autopilot buys on the start screen (`--bot-buys`), before it
// presses PLAY: the upgrades of ui/upgrade_shop.hpp, one press of its button
// at a time, for as long as the wallet pays the next level (the button is
// not greyed).
//
//   none      buys nothing (the default: a run plays as without upgrades)
//   income    only the Income upgrade
//   stack     only the starting stack
//   cheapest  whichever of the two costs less next (Income on a tie)
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Engine;
}

namespace bot {

enum class Buys { none, income, stack, cheapest };

// The names as the command line spells them, in declared order.
const std::vector<std::string>& BuysNames();
std::string_view BuysName(Buys b);
bool ParseBuys(std::string_view name, Buys& out);
std::string BuysList();  // "none, income, stack, cheapest"

// The name of the upgrade button to press now on the start screen, or
// nothing when the choice buys nothing more (nothing chosen is affordable,
// or the screen has no shop).
std::optional<std::string> UpgradeToBuy(platform::Engine& engine, Buys b);

}  // namespace bot
