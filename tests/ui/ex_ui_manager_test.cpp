// EX_UIManager's buttons with ads in front of the reload: next level and
// replay after a win and after a loss, with an interstitial ready and with
// none; the rewarded next-level button shown only while a rewarded ad is
// ready and reloading nothing; the base replay for comparison.
#include "ui/ex_ui_manager.hpp"

#include <gtest/gtest.h>

#include <string>

#include "platform/ui/button.hpp"
#include "run/ex_game_manager.hpp"
#include "services/ads_manager.hpp"
#include "support/case_name.hpp"
#include "support/screens_scene.hpp"

namespace {

using platform::AdFormat;

enum class Outcome { Won, Lost };

class ScreenButtons : public support::ScreensTest {};

struct ButtonCase {
    const char* name;
    Outcome outcome;
    bool replay;        // the replay button, else the next-level button
    double fill;        // 1: an interstitial is ready when pressed, 0: none
    int storedAfter;    // "level" once the game scene has reloaded (played on level 4)
};

class AdButtons : public support::ScreensTest, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(AdButtons, BannerHiddenInterstitialThenTheReload) {
    const ButtonCase c = GetParam();
    support::ScreensOptions o;
    o.ads = true;
    o.adsFill = c.fill;
    engine.settings().SetInt("level", 4);
    StartGame(o);
    // The level start (the catalogue's InitiliazeLevel) asked for the banner.
    Seconds(0.5f);  // the ads have loaded (or failed to)
    ASSERT_EQ(sdk->stats(AdFormat::Banner).requested, 1);
    ASSERT_EQ(sdk->bannersOnScreen(), c.fill > 0 ? 1 : 0);
    if (c.outcome == Outcome::Won) Gm().Win();
    else Gm().Lose();
    EXPECT_EQ(StoredLevel(), c.outcome == Outcome::Won ? 5 : 4);
    Seconds(1.1f);
    const int builds = gameSceneBuilds;
    if (c.replay) Ui().ReplayButton();
    else Ui().NextLevelButton();
    EXPECT_EQ(sdk->bannersOnScreen(), 0);
    if (c.fill > 0) {
        EXPECT_FALSE(engine.scenes().loading()) << "the ad comes first";
        Frames(2);
        EXPECT_EQ(sdk->stats(AdFormat::Interstitial).shown, 1);
        EXPECT_TRUE(AdsManager::GetInstance()->IsShowingAd());
        Seconds(1.1f);  // the ad's show time
    } else {
        EXPECT_TRUE(engine.scenes().loading()) << "no ad to show: the reload starts at once";
        EXPECT_EQ(sdk->stats(AdFormat::Interstitial).requested, 2) << "and a new one is requested";
    }
    Frames(4);
    EXPECT_EQ(gameSceneBuilds, builds + 1);
    EXPECT_EQ(StoredLevel(), c.storedAfter);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, AdButtons,
    ::testing::Values(ButtonCase{"NextAfterWinWithAd", Outcome::Won, false, 1.0, 5},
                      ButtonCase{"NextAfterWinNoAd", Outcome::Won, false, 0.0, 5},
                      // The replay plays the level just won again: the win's advance is undone.
                      ButtonCase{"ReplayAfterWinWithAd", Outcome::Won, true, 1.0, 4},
                      ButtonCase{"ReplayAfterWinNoAd", Outcome::Won, true, 0.0, 4},
                      ButtonCase{"ReplayAfterLossWithAd", Outcome::Lost, true, 1.0, 4},
                      ButtonCase{"ReplayAfterLossNoAd", Outcome::Lost, true, 0.0, 4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ScreenButtons, BaseReplayStepsBackAfterAWinAndNotAfterALoss) {
    engine.settings().SetInt("level", 5);
    StartGame();
    Gm().state = GameState::Win;
    Ui().UIManager<EX_UIManager>::ReplayButton();
    EXPECT_EQ(StoredLevel(), 4);
    Frames(4);
    EXPECT_EQ(gameSceneBuilds, 2);
    Gm().state = GameState::Lose;
    Ui().UIManager<EX_UIManager>::ReplayButton();
    EXPECT_EQ(StoredLevel(), 4);
    Frames(4);
    EXPECT_EQ(gameSceneBuilds, 3);
}

struct RewardCase {
    const char* name;
    double fill;
};
class RewardedButton : public support::ScreensTest, public ::testing::WithParamInterface<RewardCase> {};

TEST_P(RewardedButton, ShownOnlyWhileReadyAndNeverReloads) {
    const RewardCase c = GetParam();
    support::ScreensOptions o;
    o.ads = true;
    o.adsFill = c.fill;
    StartGame(o);
    Seconds(0.3f);
    Gm().Win();
    Seconds(1.1f);
    platform::GameObject& button = *AdsManager::GetInstance()->rewardBtn;
    EXPECT_EQ(button.activeInHierarchy(), c.fill > 0) << "on the level-complete screen only with an ad ready";
    const int builds = gameSceneBuilds;
    Ui().NextLevelButtonRewarded();
    if (c.fill > 0) {
        Frames(2);
        EXPECT_EQ(sdk->stats(AdFormat::Rewarded).shown, 1);
        Seconds(1.2f);  // shown, then closed
    } else {
        EXPECT_EQ(sdk->stats(AdFormat::Rewarded).requested, 2) << "a new one is requested";
        Seconds(0.5f);
    }
    EXPECT_EQ(gameSceneBuilds, builds) << "the player stays on the level-complete screen";
    EXPECT_TRUE(Ui().levelCompletePanel->activeInHierarchy());
}

INSTANTIATE_TEST_SUITE_P(Fill, RewardedButton,
                         ::testing::Values(RewardCase{"Ready", 1.0}, RewardCase{"NoneReady", 0.0}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PlainButtonCase {
    const char* name;
    void (*press)(EX_UIManager&);
};
class PlainButtons : public support::ScreensTest, public ::testing::WithParamInterface<PlainButtonCase> {};

TEST_P(PlainButtons, WithoutAnAdsManagerReloadAtOnce) {
    StartGame();
    GetParam().press(Ui());
    EXPECT_TRUE(engine.scenes().loading());
    Frames(4);
    EXPECT_EQ(gameSceneBuilds, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, PlainButtons,
    ::testing::Values(PlainButtonCase{"NextLevel", [](EX_UIManager& ui) { ui.NextLevelButton(); }},
                      PlainButtonCase{"NextLevelRewarded", [](EX_UIManager& ui) { ui.NextLevelButtonRewarded(); }},
                      PlainButtonCase{"Home", [](EX_UIManager& ui) { ui.HomeButton(); }}),
    support::CaseName());

}  // namespace
