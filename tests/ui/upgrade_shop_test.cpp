// The upgrade buttons of the start screen (templates/ui/screens.json, with
// the shipped data/upgrades.json): each shows its level and next price, is
// greyed and clicks nothing while the wallet falls short, and a purchase
// takes the price, raises the level and sends the start screen's wallet
// counter to the new balance.
#include "ui/upgrade_shop.hpp"

#include <gtest/gtest.h>

#include "core/pretty_currency.hpp"
#include "core/wallet.hpp"
#include "platform/ui/image.hpp"
#include "support/screens_scene.hpp"
#include "ui/money_counter.hpp"

namespace {

class Shop : public support::ScreensTest {
protected:
    UpgradeShop& It() { return *engine.FindObjectOfType<UpgradeShop>(); }
    long long Price(upgrades::Kind k) { return upgrades::NextPrice(engine.settings(), *It().table, k); }
    MoneyCounter* StartCounter() {
        for (MoneyCounter* c : engine.FindObjectsOfType<MoneyCounter>())
            if (!c->reward && !c->fromLevelStart) return c;
        return nullptr;
    }
    static bool Greyed(const platform::ui::Button& b) {
        const auto* image = b.gameObject().GetComponent<platform::ui::Image>();
        return !b.interactable && image && image->color.r < 1.f;
    }
};

TEST_F(Shop, AButtonTheWalletCannotPayIsGreyedAndClicksNothing) {
    StartGame();
    Frames(1);
    ASSERT_TRUE(It().table);
    const long long price = Price(upgrades::Kind::income);
    EXPECT_EQ(It().incomePrice->text, PrettyCurrency(price));
    EXPECT_EQ(It().incomeLevel->text, "LV 1");
    EXPECT_TRUE(Greyed(*It().incomeButton));
    EXPECT_TRUE(Greyed(*It().stackButton));
    EXPECT_FALSE(It().incomeButton->Click());
    EXPECT_EQ(upgrades::Level(engine.settings(), upgrades::Kind::income), 0);
    EXPECT_FALSE(engine.settings().HasKey(settings_keys::Wallet));
}

TEST_F(Shop, APurchaseTakesThePriceRaisesTheLevelAndTheWalletCounterFollows) {
    StartGame();
    const long long price = Price(upgrades::Kind::income);
    engine.settings().SetInt(settings_keys::Wallet, static_cast<int>(price + 10));
    Seconds(1.f);  // the counter shows the balance
    ASSERT_NE(StartCounter(), nullptr);
    EXPECT_EQ(StartCounter()->shown(), price + 10);
    EXPECT_FALSE(Greyed(*It().incomeButton));

    EXPECT_TRUE(It().incomeButton->Click());
    EXPECT_EQ(wallet::Balance(engine.settings()), 10);
    EXPECT_EQ(upgrades::Level(engine.settings(), upgrades::Kind::income), 1);
    EXPECT_GT(engine.settings().GetFloat(settings_keys::IncomeValue), 1.f);
    Frames(1);
    EXPECT_EQ(It().incomeLevel->text, "LV 2");
    EXPECT_EQ(It().incomePrice->text, PrettyCurrency(Price(upgrades::Kind::income)));
    EXPECT_GT(Price(upgrades::Kind::income), price) << "the next level costs more";
    EXPECT_TRUE(Greyed(*It().incomeButton)) << "10 left pays no second level";
    EXPECT_LT(StartCounter()->shown(), price + 10) << "the counter is on its way down at once";
    Seconds(1.5f);
    EXPECT_EQ(StartCounter()->shown(), 10);
}

TEST_F(Shop, TheLastLevelReadsMaxAndIsNotForSale) {
    engine.settings().SetInt(settings_keys::Wallet, 1000000000);
    StartGame();
    engine.settings().SetInt(settings_keys::StackLevel, It().table->stack.maxLevel);
    Frames(1);
    EXPECT_EQ(It().stackPrice->text, "MAX");
    EXPECT_TRUE(Greyed(*It().stackButton));
    EXPECT_FALSE(It().stackButton->Click());
    EXPECT_FALSE(Greyed(*It().incomeButton)) << "the other one still sells";
    EXPECT_EQ(wallet::Balance(engine.settings()), 1000000000);
}

}  // namespace
