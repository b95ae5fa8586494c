// AdsManager on the simulated SDK: start-up, the interstitial path with and
// without fill, the rewarded path, the banner per level start, the reward
// button, registration, and its log lines. The scene list is the game's in
// small: a start scene with the loader, and a game scene holding the ads
// manager, so every reload makes a new manager as in the game.
#include "services/ads_manager.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "levels/level_loader.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/services/simulated_ads.hpp"
#include "support/game_test.hpp"

namespace {

using platform::AdFormat;

class AdsManagerTest : public support::GameTest {
protected:
    AdsManagerTest() { AdsManager::SetImpressionSink([this](AdsType t) { impressions.push_back(t); }); }
    ~AdsManagerTest() override { AdsManager::SetImpressionSink(nullptr); }

    // The game in small, on an SDK with these options; runs until the first
    // load of the game scene is done.
    void StartGame(double fill, double latency = 0.5, double show = 5.0) {
        platform::SimulatedAdsOptions o;
        o.fill = fill;
        o.latency = latency;
        o.show = show;
        sdk = &platform::Services::Install(std::make_unique<platform::SimulatedAdsSdk>(o));
        engine.scenes().AddScene("persistantScene", [](platform::SceneBuildContext&) { return platform::BuildStatus::Done; });
        engine.scenes().AddScene("Game_Scene", [this](platform::SceneBuildContext& ctx) {
            ++gameSceneBuilds;
            interstitialRequestsAtReload.push_back(sdk->stats(AdFormat::Interstitial).requested);
            platform::GameObject& reward = ctx.engine.CreateGameObject("RewardButton");
            reward.SetActive(false);
            platform::GameObject& go = ctx.engine.CreateGameObject("AdsManager");
            go.AddComponent<AdsManager>()->rewardBtn = &reward;
            return platform::BuildStatus::Done;
        });
        // Not about loading: no minimum show time, the scene comes in once built.
        engine.CreateGameObject("LevelLoader").AddComponent<LevelLoader>()->minimumShowTime = 0.f;
        platform::log::SetEnabled(true);  // the loader switched it off; these tests read the lines
        Frames(3);                         // build, activate
        ASSERT_EQ(gameSceneBuilds, 1);
        ASSERT_NE(AdsManager::GetInstance(), nullptr);
    }
    AdsManager& Ads() { return *AdsManager::GetInstance(); }
    bool Logged(const std::string& line) const {
        const auto lines = LogLines();
        return std::find(lines.begin(), lines.end(), "info: " + line) != lines.end();
    }
    int CountLogged(const std::string& line) const {
        const auto lines = LogLines();
        return static_cast<int>(std::count(lines.begin(), lines.end(), "info: " + line));
    }
    bool ReloadStarted() { return engine.scenes().loading(); }

    platform::SimulatedAdsSdk* sdk = nullptr;
    std::vector<AdsType> impressions;
    int gameSceneBuilds = 0;
    std::vector<int> interstitialRequestsAtReload;
};

TEST_F(AdsManagerTest, StartUpLogsTheAdaptersThenRequestsBothFullScreenAdsButNoBanner) {
    StartGame(1.0);
    EXPECT_FALSE(Logged("Adapter: SimulatedNetwork is initialized."));  // the callback comes at a hand-off
    EXPECT_EQ(sdk->stats(AdFormat::Interstitial).requested, 0);
    Frames(1);
    EXPECT_TRUE(Logged("Adapter: SimulatedNetwork is initialized."));
    EXPECT_TRUE(Logged("Adapter: SimulatedMediation not ready."));
    EXPECT_EQ(sdk->stats(AdFormat::Interstitial).requested, 1);
    EXPECT_EQ(sdk->stats(AdFormat::Rewarded).requested, 1);
    EXPECT_EQ(sdk->stats(AdFormat::Banner).requested, 0);
    Seconds(0.6f);
    EXPECT_TRUE(Logged("HandleAdLoaded event received"));
    EXPECT_TRUE(Logged("HandleRewardedAdLoaded event received"));
    EXPECT_TRUE(Ads().interstitial->IsLoaded());
    EXPECT_TRUE(Ads().rewardedAd->IsLoaded());
    EXPECT_TRUE(impressions.empty());
}

struct InterstitialCase {
    const char* name;
    double fill;
    bool shows;  // the ad opens before the reload
};
class AdsInterstitialPath : public AdsManagerTest, public ::testing::WithParamInterface<InterstitialCase> {};

TEST_P(AdsInterstitialPath, ImpressionAlwaysThenReloadAfterANewRequest) {
    const InterstitialCase c = GetParam();
    StartGame(c.fill);
    Seconds(0.6f);
    if (!c.shows) {
        EXPECT_TRUE(Logged("HandleFailedToReceiveAd event received with message: No fill."));
        EXPECT_EQ(sdk->stats(AdFormat::Interstitial).requested, 1);  // a failed load is not retried by itself
    }
    const int builds = gameSceneBuilds;
    Ads().ShowIntersititialAD();
    EXPECT_EQ(impressions, std::vector<AdsType>{AdsType::intersteial});
    if (c.shows) {
        EXPECT_FALSE(ReloadStarted());
        engine.Frame(1.f / 60.f);
        EXPECT_TRUE(Logged("HandleAdOpened event received"));
        EXPECT_TRUE(Ads().IsShowingAd());
        Seconds(5.f);  // the ad's show time
        EXPECT_TRUE(Logged("HandleAdClosed event received"));
    } else {
        // Nothing to show: the reload starts at once and a new request with it.
        EXPECT_TRUE(ReloadStarted());
        EXPECT_EQ(sdk->stats(AdFormat::Interstitial).requested, 2);
        EXPECT_FALSE(Logged("HandleAdOpened event received"));
    }
    Frames(3);
    EXPECT_EQ(gameSceneBuilds, builds + 1);
    // The scene's builder ran after the new request (the old manager's, made
    // in the close handler or right after the reload started).
    EXPECT_EQ(interstitialRequestsAtReload.back(), 2);
    EXPECT_FALSE(Ads().IsShowingAd());
    EXPECT_EQ(impressions.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Fill, AdsInterstitialPath,
                         ::testing::Values(InterstitialCase{"filled", 1.0, true}, InterstitialCase{"noFill", 0.0, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdsManagerTest, AfterAnInterstitialClosesTheNewRequestComesBeforeTheReload) {
    StartGame(1.0, 0.5, 1.0);
    Seconds(0.6f);
    Ads().ShowIntersititialAD();
    engine.Frame(1.f / 60.f);
    const int requested = sdk->stats(AdFormat::Interstitial).requested;
    // Step to the frame of the close: both the request and the reload happen in it.
    while (!Logged("HandleAdClosed event received")) engine.Frame(1.f / 60.f);
    EXPECT_FALSE(Ads().IsShowingAd());
    EXPECT_EQ(sdk->stats(AdFormat::Interstitial).requested, requested + 1);
    EXPECT_TRUE(ReloadStarted());
    engine.Frame(1.f / 60.f);  // the builder runs
    EXPECT_EQ(interstitialRequestsAtReload.back(), requested + 1);
}

TEST_F(AdsManagerTest, ClosingARewardedAdGrantsNothingKeepsTheScreenAndRequestsAgain) {
    StartGame(1.0);
    Seconds(0.6f);
    const int builds = gameSceneBuilds;
    Ads().ShowRewardedAD();
    EXPECT_EQ(impressions, std::vector<AdsType>{AdsType::Rewarded});
    engine.Frame(1.f / 60.f);
    EXPECT_TRUE(Logged("HandleRewardedAdOpening event received"));
    EXPECT_TRUE(Ads().IsShowingAd());
    Seconds(1.f);
    ASSERT_TRUE(sdk->PressClose());  // closed before the countdown is over
    engine.Frame(1.f / 60.f);
    EXPECT_TRUE(Logged("HandleRewardedAdClosed event received"));
    EXPECT_FALSE(Ads().IsShowingAd());
    EXPECT_EQ(sdk->stats(AdFormat::Rewarded).requested, 2);
    Seconds(6.f);
    EXPECT_EQ(gameSceneBuilds, builds);
    for (const std::string& l : LogLines()) EXPECT_EQ(l.find("HandleRewardedAdRewarded"), std::string::npos) << l;
}

TEST_F(AdsManagerTest, ARewardedAdWatchedToTheEndLogsTheRewardAndStillReloadsNothing) {
    StartGame(1.0, 0.5, 2.0);
    Seconds(0.6f);
    const int builds = gameSceneBuilds;
    Ads().ShowRewardedAD();
    Seconds(2.5f);
    EXPECT_TRUE(Logged("HandleRewardedAdRewarded event received for 10 coins"));
    EXPECT_TRUE(Logged("HandleRewardedAdClosed event received"));
    EXPECT_FALSE(Ads().IsShowingAd());
    EXPECT_EQ(gameSceneBuilds, builds);
    EXPECT_EQ(sdk->stats(AdFormat::Rewarded).requested, 2);
}

TEST_F(AdsManagerTest, ARewardedShowWithoutAnAdOnlyRequestsOne) {
    StartGame(0.0);
    Seconds(0.6f);
    EXPECT_TRUE(Logged("HandleRewardedAdFailedToLoad event received with message: No fill."));
    Ads().ShowRewardedAD();
    EXPECT_EQ(impressions, std::vector<AdsType>{AdsType::Rewarded});
    EXPECT_EQ(sdk->stats(AdFormat::Rewarded).requested, 2);
    EXPECT_FALSE(ReloadStarted());
    EXPECT_FALSE(sdk->fullScreenOpen());
}

TEST_F(AdsManagerTest, ARewardedAdThatCannotShowLeavesTheAdOnScreenCounted) {
    StartGame(1.0);
    Seconds(0.6f);
    Ads().ShowIntersititialAD();
    engine.Frame(1.f / 60.f);
    ASSERT_TRUE(Ads().IsShowingAd());
    Ads().ShowRewardedAD();  // loaded, but the interstitial is up
    engine.Frame(1.f / 60.f);
    EXPECT_TRUE(Logged("HandleRewardedAdFailedToShow event received with message: Another ad is being shown."));
    EXPECT_TRUE(Ads().IsShowingAd());
    EXPECT_EQ(sdk->stats(AdFormat::Rewarded).shown, 0);
}

TEST_F(AdsManagerTest, EveryLevelStartMakesANewBannerViewAndAnImpression) {
    StartGame(1.0);
    Ads().ShowBannerAd();
    Seconds(0.6f);
    const auto firstView = Ads().bannerView;
    Ads().ShowBannerAd();  // the earlier one is still loaded and on the screen
    Seconds(0.6f);
    EXPECT_NE(Ads().bannerView, firstView);
    EXPECT_EQ(impressions, (std::vector<AdsType>{AdsType::Banner, AdsType::Banner}));
    EXPECT_EQ(sdk->stats(AdFormat::Banner).requested, 2);
    EXPECT_EQ(sdk->bannersOnScreen(), 2);
    Ads().HideBannerAd();  // the newest view only
    EXPECT_EQ(sdk->bannersOnScreen(), 1);
}

TEST_F(AdsManagerTest, HidingWithoutABannerDoesNothing) {
    StartGame(1.0);
    Ads().HideBannerAd();
    EXPECT_EQ(sdk->bannersOnScreen(), 0);
}

TEST_F(AdsManagerTest, TheRewardButtonFollowsTheRewardedLoads) {
    StartGame(1.0);
    platform::GameObject* button = Ads().rewardBtn.Get();
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->activeSelf());  // as the scene left it before the first event
    Seconds(0.6f);
    EXPECT_TRUE(button->activeSelf());
}

TEST_F(AdsManagerTest, TheRewardButtonGoesWhenARewardedLoadFails) {
    StartGame(0.0);
    platform::GameObject* button = Ads().rewardBtn.Get();
    button->SetActive(true);
    Seconds(0.6f);
    EXPECT_FALSE(button->activeSelf());
}

TEST_F(AdsManagerTest, AReloadDestroysTheOldManagersBannerAndInterstitialAndANewOneRegisters) {
    StartGame(1.0);
    Ads().ShowBannerAd();
    Seconds(0.6f);
    AdsManager* old = &Ads();
    const auto oldInterstitial = old->interstitial;
    ASSERT_EQ(sdk->bannersOnScreen(), 1);
    LevelLoader::current()->PlayLevel(Game_Scene);
    Frames(3);
    EXPECT_TRUE(Logged("destroyed"));
    EXPECT_EQ(sdk->bannersOnScreen(), 0);
    EXPECT_FALSE(oldInterstitial->IsLoaded());  // destroyed
    ASSERT_NE(AdsManager::GetInstance(), nullptr);
    EXPECT_EQ(sdk->stats(AdFormat::Interstitial).requested, 2);  // the new manager's start-up
}

TEST_F(AdsManagerTest, ASecondManagerLeavesTheRegisteredOne) {
    StartGame(1.0);
    AdsManager* first = &Ads();
    engine.CreateGameObject("another").AddComponent<AdsManager>();
    EXPECT_EQ(AdsManager::GetInstance(), first);
}

TEST_F(AdsManagerTest, AnEventAfterTheManagerIsGoneReachesNothing) {
    StartGame(1.0, 0.5);
    Frames(1);  // its start-up requests
    // The old manager's objects are destroyed with it; a rewarded one is left
    // to the SDK and its load still completes.
    const auto rewarded = Ads().rewardedAd;
    ASSERT_TRUE(rewarded);
    LevelLoader::current()->PlayLevel(Game_Scene);
    Frames(3);
    const int loadedLines = CountLogged("HandleRewardedAdLoaded event received");
    Seconds(0.6f);
    EXPECT_TRUE(rewarded->IsLoaded());
    // Only the new manager's rewarded ad reported.
    EXPECT_EQ(CountLogged("HandleRewardedAdLoaded event received"), loadedLines + 1);
}

}  // namespace
