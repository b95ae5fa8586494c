// The money counters of the menus (templates/ui/screens.json): the start
// screen's wallet as stored, and on the level-complete screen the reward
// counted up from +0 and the wallet counted from its value at the level's
// start to the new balance, neither jumping.
#include "ui/money_counter.hpp"

#include <gtest/gtest.h>

#include "core/wallet.hpp"
#include "platform/ui/text.hpp"
#include "run/ex_game_manager.hpp"
#include "support/screens_scene.hpp"

namespace {

class MoneyCounters : public support::ScreensTest {
protected:
    // The active counter of the kind asked for (nullptr when none is shown).
    MoneyCounter* Counter(bool reward, bool fromLevelStart) {
        for (MoneyCounter* c : engine.FindObjectsOfType<MoneyCounter>())
            if (c->reward == reward && c->fromLevelStart == fromLevelStart) return c;
        return nullptr;
    }
    static std::string Text(const MoneyCounter* c) { return c && c->label ? c->label->text : "(none)"; }
};

TEST_F(MoneyCounters, StartScreenShowsTheStoredWallet) {
    engine.settings().SetInt(settings_keys::Wallet, 2400);
    StartGame();
    Frames(1);
    EXPECT_EQ(Text(Counter(false, false)), "2.4K");
    EXPECT_EQ(Counter(true, false), nullptr) << "the reward is on the level-complete screen only";
}

TEST_F(MoneyCounters, LevelCompleteCountsTheRewardIntoTheWallet) {
    engine.settings().SetInt(settings_keys::Wallet, 100);
    StartGame();
    Gm().moneyHs = 1500;  // no step lit in this scene: x1
    Gm().state = GameState::Play;
    Gm().Win();
    ASSERT_EQ(wallet::Balance(engine.settings()), 1600);
    Frames(1);
    MoneyCounter* reward = Counter(true, false);
    MoneyCounter* purse = Counter(false, true);
    ASSERT_NE(reward, nullptr);
    ASSERT_NE(purse, nullptr);
    EXPECT_EQ(Text(reward), "+0");
    EXPECT_EQ(Text(purse), "100");

    Seconds(0.8f);  // the reward's count is under way, past its 0.3 s delay
    EXPECT_GT(reward->shown(), 0);
    EXPECT_LT(reward->shown(), 1500) << "counted, not jumped";
    EXPECT_LT(purse->shown(), 1600);

    Seconds(1.5f);
    EXPECT_EQ(Text(reward), "+1.5K");
    EXPECT_EQ(Text(purse), "1.6K");
}

}  // namespace
