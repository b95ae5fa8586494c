// The rewarded ad's bonus on the level-complete screen: an earned reward
// multiplies the won level's reward (and pays the difference into the
// wallet) once per level; the button then stays hidden, even once the next
// rewarded ad has loaded, and the player stays on the screen.
#include <gtest/gtest.h>

#include <string>

#include "core/wallet.hpp"
#include "platform/ui/text.hpp"
#include "run/ex_game_manager.hpp"
#include "run/finish_reward.hpp"
#include "services/ads_manager.hpp"
#include "support/screens_scene.hpp"
#include "ui/ex_ui_manager.hpp"

namespace {

using platform::AdFormat;

class RewardBonus : public support::ScreensTest {
protected:
    void WinWithAds() {
        support::ScreensOptions o;
        o.ads = true;
        StartGame(o);
        Seconds(0.3f);  // the rewarded ad has loaded
        Gm().moneyHs = 40;
        Gm().Win();
        Seconds(1.1f);
    }
    platform::GameObject& Button() { return *AdsManager::GetInstance()->rewardBtn; }
};

TEST_F(RewardBonus, AnEarnedRewardMultipliesTheLevelsRewardOnce) {
    WinWithAds();
    ASSERT_EQ(Gm().levelReward, 40);
    ASSERT_EQ(wallet::Balance(engine.settings()), 40);
    ASSERT_TRUE(Button().activeInHierarchy());
    const int builds = gameSceneBuilds;

    Ui().NextLevelButtonRewarded();
    Seconds(1.5f);  // shown, counted down, closed with its reward
    ASSERT_EQ(sdk->stats(AdFormat::Rewarded).rewards, 1);
    EXPECT_EQ(Gm().levelReward, 40 * finish_reward::kBonusFactor);
    EXPECT_EQ(wallet::Balance(engine.settings()), 40 * finish_reward::kBonusFactor);
    EXPECT_FALSE(Button().activeInHierarchy()) << "used: hidden";

    Seconds(0.5f);  // the next rewarded ad has loaded behind it
    EXPECT_EQ(sdk->stats(AdFormat::Rewarded).loaded, 2);
    EXPECT_FALSE(Button().activeInHierarchy()) << "one bonus a level";
    EXPECT_EQ(gameSceneBuilds, builds) << "the player stays on the level-complete screen";
    EXPECT_TRUE(Ui().levelCompletePanel->activeInHierarchy());

    // A second earned reward (a scene event pressing the hidden button) pays nothing more.
    EXPECT_FALSE(finish_reward::GrantBonus(Gm()));
    EXPECT_EQ(wallet::Balance(engine.settings()), 40 * finish_reward::kBonusFactor);
}

TEST_F(RewardBonus, BeforeTheWinAnEarnedRewardPaysNothing) {
    support::ScreensOptions o;
    o.ads = true;
    StartGame(o);
    Gm().moneyHs = 40;
    Gm().state = GameState::Play;
    EXPECT_FALSE(finish_reward::GrantBonus(Gm()));
    EXPECT_EQ(wallet::Balance(engine.settings()), 0);
    EXPECT_FALSE(Gm().bonusTaken);
}

TEST_F(RewardBonus, TheButtonsLabelNamesTheFactor) {
    WinWithAds();
    const auto* label = Button().transform().GetChild(1)->gameObject().GetComponent<platform::ui::Text>();
    ASSERT_NE(label, nullptr);
    EXPECT_NE(label->text.find("x" + std::to_string(finish_reward::kBonusFactor)), std::string::npos) << label->text;
}

}  // namespace
