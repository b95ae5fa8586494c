/*
 * Maps the purchase choice to and from its command-line name, and picks the shop button to press
 * for it. The pick reads the scene afresh on each call and presses nothing itself: the autopilot
 * presses the named button, then asks again until nothing comes back.
 */
#include "bot/buys.hpp"

#include "bot/choice_names.hpp"
#include "core/upgrades.hpp"
#include "platform/engine/engine.hpp"
#include "platform/ui/button.hpp"
#include "ui/upgrade_shop.hpp"

namespace bot {

const std::vector<std::string>& BuysNames() {
    static const std::vector<std::string> names{"none", "income", "stack", "cheapest"};
    return names;
}

// The value indexes the list unchecked, so a new enumerator needs its name at the same position.
std::string_view BuysName(Buys b) { return BuysNames()[static_cast<size_t>(b)]; }

bool ParseBuys(std::string_view name, Buys& out) { return ParseChoice(BuysNames(), name, out); }

std::string BuysList() { return ChoiceList(BuysNames()); }

namespace {

// A button a player can press: shown and not greyed.
bool Pressable(const platform::Ref<platform::ui::Button>& b) {
    return b && b->interactable && b->enabled() && b->gameObject().activeInHierarchy();
}

}  // namespace

std::optional<std::string> UpgradeToBuy(platform::Engine& engine, Buys b) {
    if (b == Buys::none) return std::nullopt;
    const UpgradeShop* shop = engine.FindObjectOfType<UpgradeShop>();
    if (!shop || !shop->table) return std::nullopt;
    const bool income = Pressable(shop->incomeButton), stack = Pressable(shop->stackButton);
    // Dereferences the button without a null test, so call it only once Pressable has held.
    const auto name = [](const platform::Ref<platform::ui::Button>& button) { return button->gameObject().name; };
    switch (b) {
        case Buys::income:
            if (income) return name(shop->incomeButton);
            break;
        case Buys::stack:
            if (stack) return name(shop->stackButton);
            break;
        case Buys::cheapest: {
            // The prices the buttons show.
            const platform::SettingsStore& settings = engine.settings();
            const long long pi = upgrades::NextPrice(settings, *shop->table, upgrades::Kind::income);
            const long long ps = upgrades::NextPrice(settings, *shop->table, upgrades::Kind::stack);
            // Prices decide only when both can be pressed: at 80 against 50 the stack wins, but
            // with the stack button greyed income is still taken at 80.
            if (income && (!stack || pi <= ps)) return name(shop->incomeButton);
            if (stack) return name(shop->stackButton);
            break;
        }
        case Buys::none: break;
    }
    return std::nullopt;
}

}  // namespace bot
