// The simulated ads SDK: loads completed on the worker and raised at the
// main-thread hand-off only, after the latency on the engine's clock, with
// outcomes fixed by the seed; full-screen ads that pause the game, count
// down, reward and close; banner views on the SDK's canvas.
#include "platform/services/simulated_ads.hpp"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/services/services.hpp"
#include "platform/ui/ui_system.hpp"

using namespace platform;

namespace {

// Latencies and show lengths below are turned into frame counts with this step. Calls to
// StepFrames that pass no step length have to advance by the same 1/60 s, or the counts no longer
// fit.
constexpr float kFrame = 1.f / 60.f;

// Each test starts and ends with Services reset, so an SDK installed by one test cannot reach the
// next. The engine is a member of the fixture, so it already exists in SetUp and is still alive
// during the reset in TearDown.
class SimulatedAdsTest : public ::testing::Test {
protected:
    void SetUp() override { Services::Reset(); }
    void TearDown() override { Services::Reset(); }

    // The SDK is handed over to Services by unique_ptr, so tests keep only a reference and must
    // not use it after a reset.
    SimulatedAdsSdk& Install(SimulatedAdsOptions o) {
        return Services::Install(std::make_unique<SimulatedAdsSdk>(std::move(o)));
    }
    // Frames until `done` holds (at most `limit`); returns how many ran.
    template <class F>
    int FramesUntil(F done, int limit = 600) {
        int n = 0;
        // The condition is tested before each frame, so one that already holds runs none. A result
        // equal to the limit does not tell whether it ever held, so a test that depends on it must
        // check again.
        while (!done() && n < limit) {
            engine.Frame(kFrame);
            ++n;
        }
        return n;
    }

    Engine engine;
};

TEST_F(SimulatedAdsTest, ALoadArrivesAtTheFrameItsLatencyIsOverAndNeverInsideTheCall) {
    SimulatedAdsOptions o;
    o.latency = 0.5;
    auto& sdk = Install(o);
    engine.Frame(kFrame);
    auto ad = sdk.CreateInterstitialAd("unit");
    long loadedAt = -1;
    // -1 can't be a frame number, so finding it unchanged right after LoadAd proves the handler
    // did not run inside the call.
    ad->OnAdLoaded += [&] { loadedAt = engine.time().frameCount; };
    const long requestedAt = engine.time().frameCount;
    ad->LoadAd(AdRequest{});
    EXPECT_EQ(loadedAt, -1);
    EXPECT_FALSE(ad->IsLoaded());
    engine.StepFrames(40);
    // 0.5 s of 1/60 s frames: the 30th frame after the request.
    EXPECT_EQ(loadedAt - requestedAt, 30);
    EXPECT_TRUE(ad->IsLoaded());
    EXPECT_EQ(sdk.stats(AdFormat::Interstitial).requested, 1);
    EXPECT_EQ(sdk.stats(AdFormat::Interstitial).loaded, 1);
}

TEST_F(SimulatedAdsTest, EveryEventReachesItsHandlerOnTheMainThreadAfterTheWorkerDidTheLoad) {
    SimulatedAdsOptions o;
    o.latency = 0.1;
    o.show = 0.2;
    // Half fill over eight ads is meant to give both loads and failures, so both handlers can take
    // part. The latency of 0.1 s is 6 frames, well within the 12 stepped before the ads are shown.
    o.fill = 0.5;
    auto& sdk = Install(o);
    const std::thread::id main = std::this_thread::get_id();
    std::vector<std::thread::id> seen;
    auto note = [&] { seen.push_back(std::this_thread::get_id()); };
    sdk.Initialize([&](const InitializationStatus&) { note(); });
    std::vector<std::shared_ptr<RewardedAd>> ads;
    for (int i = 0; i < 8; ++i) {
        auto ad = sdk.CreateRewardedAd("unit");
        ad->OnAdLoaded += note;
        ad->OnAdFailedToLoad += [&](const AdError&) { note(); };
        ad->OnAdOpening += note;
        ad->OnUserEarnedReward += [&](const Reward&) { note(); };
        ad->OnAdClosed += note;
        ad->LoadAd(AdRequest{});
        ads.push_back(ad);
    }
    engine.StepFrames(12);
    for (auto& ad : ads)
        if (ad->IsLoaded()) {
            ad->Show();
            // Each ad has to close before the next one is shown. The extra frame afterwards gives
            // events still waiting a hand-off.
            FramesUntil([&] { return !sdk.fullScreenOpen(); });
            engine.Frame(kFrame);
        }
    EXPECT_EQ(sdk.completedOnWorker(), 9);  // eight loads and the start-up
    EXPECT_NE(sdk.workerThread(), std::thread::id{});
    EXPECT_NE(sdk.workerThread(), main);
    // Eight load results and the start-up callback make 9. A shown ad adds at most opening, reward
    // and closed, so reaching 12 means at least one ad filled and was shown.
    ASSERT_GE(seen.size(), 9u + 3u);  // each load's result, one show at least
    for (std::thread::id id : seen) EXPECT_EQ(id, main);
}

TEST_F(SimulatedAdsTest, TheSameSeedFillsTheSameRequests) {
    // Each call installs a fresh SDK, so its outcomes start again from the seed. The handlers
    // write to a local string, one letter per result, which is why the frames that deliver them
    // run before it is returned.
    auto outcomes = [&](unsigned seed) {
        Services::Reset();
        SimulatedAdsOptions o;
        o.fill = 0.5;
        o.seed = seed;
        o.latency = 0.;
        auto& sdk = Install(o);
        std::string got;
        std::vector<std::shared_ptr<InterstitialAd>> ads;
        for (int i = 0; i < 24; ++i) {
            auto ad = sdk.CreateInterstitialAd("unit");
            ad->OnAdLoaded += [&got] { got += 'L'; };
            ad->OnAdFailedToLoad += [&got](const AdError& e) {
                EXPECT_EQ(e.GetMessage(), "No fill.");
                got += 'F';
            };
            ad->LoadAd(AdRequest{});
            ads.push_back(ad);
        }
        engine.StepFrames(2);
        return got;
    };
    const std::string a = outcomes(7);
    EXPECT_EQ(a.size(), 24u);
    EXPECT_EQ(outcomes(7), a);
    // Both letters must occur, since a string of 24 equal letters would match itself whether or
    // not the seed had any effect.
    EXPECT_NE(a.find('L'), std::string::npos);
    EXPECT_NE(a.find('F'), std::string::npos);
    EXPECT_NE(outcomes(8), a);
}

TEST_F(SimulatedAdsTest, AnOpenFullScreenAdPausesTheGameAndClosesByItselfAfterTheReward) {
    SimulatedAdsOptions o;
    o.latency = 0.;
    o.show = 1.0;
    auto& sdk = Install(o);
    auto ad = sdk.CreateRewardedAd("unit");
    std::vector<std::string> events;
    ad->OnAdOpening += [&] { events.push_back("opening"); };
    // The cast to int makes the text "10" without decimals, whatever numeric type the amount has.
    ad->OnUserEarnedReward += [&](const Reward& r) { events.push_back("reward " + std::to_string(int(r.Amount)) + " " + r.Type); };
    ad->OnAdClosed += [&] { events.push_back("closed"); };
    ad->LoadAd(AdRequest{});
    // Even with no latency the result waits for a frame, so the ad cannot be shown straight after
    // LoadAd.
    engine.Frame(kFrame);
    ASSERT_TRUE(ad->IsLoaded());
    engine.time().timeScale = 1.f;
    const float gameTime = engine.time().time;
    ad->Show();
    EXPECT_TRUE(sdk.fullScreenOpen());
    EXPECT_FALSE(ad->IsLoaded());  // used up
    EXPECT_TRUE(events.empty());   // raised at the next hand-off
    engine.Frame(kFrame);
    EXPECT_EQ(events, std::vector<std::string>{"opening"});
    EXPECT_EQ(engine.time().timeScale, 0.f);
    // One frame has run since Show, so these 58 make 59 and the ad is still up. The next is the
    // 60th, a full second, which shows that the countdown goes on while the time scale is 0.
    engine.StepFrames(58);
    EXPECT_TRUE(sdk.fullScreenOpen());
    engine.Frame(kFrame);  // 1 s after the show
    EXPECT_FALSE(sdk.fullScreenOpen());
    EXPECT_EQ(events, (std::vector<std::string>{"opening", "reward 10 coins", "closed"}));
    EXPECT_EQ(engine.time().timeScale, 1.f);
    // This spans all 60 frames, including the one that closes the ad and puts the scale back to 1.
    EXPECT_FLOAT_EQ(engine.time().time, gameTime);  // no game time passed while it was up
    const AdFormatStats s = sdk.stats(AdFormat::Rewarded);
    EXPECT_EQ(s.shown, 1);
    EXPECT_EQ(s.closed, 1);
    EXPECT_EQ(s.rewards, 1);
}

TEST_F(SimulatedAdsTest, ClosingAnAdKeepsATimeScaleTheGameSetWhileItWasUp) {
    auto& sdk = Install({.latency = 0., .show = 0.5});
    auto ad = sdk.CreateInterstitialAd("unit");
    ad->LoadAd(AdRequest{});
    engine.Frame(kFrame);
    ASSERT_TRUE(ad->IsLoaded());
    ad->Show();
    engine.Frame(kFrame);
    ASSERT_EQ(engine.time().timeScale, 0.f);
    engine.time().SetTimeScale(0.25f);  // the game's own choice while the ad covers it
    FramesUntil([&] { return !sdk.fullScreenOpen(); });
    ASSERT_FALSE(sdk.fullScreenOpen());
    EXPECT_EQ(engine.time().timeScale, 0.25f);
}

TEST_F(SimulatedAdsTest, ARewardedAdClosedEarlyGrantsNothing) {
    SimulatedAdsOptions o;
    o.latency = 0.;
    o.show = 5.0;
    auto& sdk = Install(o);
    auto ad = sdk.CreateRewardedAd("unit");
    int rewards = 0, closed = 0;
    ad->OnUserEarnedReward += [&](const Reward&) { ++rewards; };
    ad->OnAdClosed += [&] { ++closed; };
    ad->LoadAd(AdRequest{});
    engine.Frame(kFrame);
    ad->Show();
    // 30 frames are 0.5 s of a 5 s show, so the reward is not yet due when the button is pressed.
    engine.StepFrames(30);
    // A press on the close button, as a trace does it.
    GameObject* close = engine.Find("AdCloseButton");
    ASSERT_NE(close, nullptr);
    auto rect = engine.GetModule<ui::UISystem>().ScreenRect(*close);
    ASSERT_TRUE(rect.has_value());
    const glm::vec2 centre = (rect->min + rect->max) * 0.5f;
    // Press and release are queued together, so a single frame handles the whole click.
    engine.input().Queue(Input::EventKind::Down, centre);
    engine.input().Queue(Input::EventKind::Up, centre);
    engine.Frame(kFrame);
    EXPECT_FALSE(sdk.fullScreenOpen());
    EXPECT_EQ(closed, 1);
    // 400 frames are more than 6 s, past the moment the full show would have ended, so a reward
    // granted late would be counted too.
    engine.StepFrames(400);
    EXPECT_EQ(rewards, 0);
    EXPECT_EQ(sdk.stats(AdFormat::Rewarded).rewards, 0);
}

TEST_F(SimulatedAdsTest, InTheWindowTheCloseButtonAppearsWhenTheCountdownEnds) {
    SimulatedAdsOptions o;
    o.latency = 0.;
    o.show = 0.5;
    o.autoClose = false;
    auto& sdk = Install(o);
    auto ad = sdk.CreateInterstitialAd("unit");
    ad->LoadAd(AdRequest{});
    engine.Frame(kFrame);
    ad->Show();
    engine.Frame(kFrame);
    EXPECT_FALSE(sdk.PressClose());  // not up yet
    // The countdown is 30 frames. Running twice that many shows that with autoClose off the ad
    // stays open until PressClose, which then closes it within the call.
    engine.StepFrames(60);
    EXPECT_TRUE(sdk.fullScreenOpen());  // waits for the person
    EXPECT_TRUE(sdk.PressClose());
    EXPECT_FALSE(sdk.fullScreenOpen());
}

TEST_F(SimulatedAdsTest, ShowingARewardedAdThatIsNotReadyFailsToShow) {
    SimulatedAdsOptions o;
    o.fill = 0.;
    auto& sdk = Install(o);
    auto ad = sdk.CreateRewardedAd("unit");
    std::string why;
    ad->OnAdFailedToShow += [&](const AdError& e) { why = e.GetMessage(); };
    // LoadAd is never called, so the failure comes from showing an ad that was not loaded, not
    // from a request without fill.
    ad->Show();
    engine.Frame(kFrame);
    EXPECT_EQ(why, "The ad is not ready to be shown.");
    EXPECT_FALSE(sdk.fullScreenOpen());
}

TEST_F(SimulatedAdsTest, BannerViewsStayOnTheScreenUntilHiddenOrDestroyedEvenWithoutAHandle) {
    SimulatedAdsOptions o;
    o.latency = 0.;
    auto& sdk = Install(o);
    auto first = sdk.CreateBannerView("unit", AdSize::Banner(), AdPosition::Bottom);
    first->LoadAd(AdRequest{});
    auto second = sdk.CreateBannerView("unit", AdSize::Banner(), AdPosition::Bottom);
    second->LoadAd(AdRequest{});
    first.reset();  // the game replaced its handle; the view is the SDK's
    engine.Frame(kFrame);
    EXPECT_EQ(sdk.bannersOnScreen(), 2);
    // Hide, Show and Destroy change the count at once, with no frame in between.
    second->Hide();
    EXPECT_EQ(sdk.bannersOnScreen(), 1);
    second->Show();
    EXPECT_EQ(sdk.bannersOnScreen(), 2);
    second->Destroy();
    EXPECT_EQ(sdk.bannersOnScreen(), 1);
    const AdFormatStats s = sdk.stats(AdFormat::Banner);
    EXPECT_EQ(s.requested, 2);
    EXPECT_EQ(s.loaded, 2);
    // Both views count as shown when their loads arrive, and the Show after Hide makes three. Hide
    // and Destroy are the two closings.
    EXPECT_EQ(s.shown, 3);
    EXPECT_EQ(s.closed, 2);
}

TEST_F(SimulatedAdsTest, TheBannerIsAStandardStripAtTheBottomCentreScaledLikeACanvas) {
    SimulatedAdsOptions o;
    o.latency = 0.;
    auto& sdk = Install(o);
    engine.input().SetScreenSize(720, 1280);  // 2 pixels per dp on a 360-dp-wide phone
    auto banner = sdk.CreateBannerView("unit", AdSize::Banner(), AdPosition::Bottom);
    banner->LoadAd(AdRequest{});
    engine.Frame(kFrame);
    GameObject* strip = engine.Find("AdBanner");
    ASSERT_NE(strip, nullptr);
    auto rect = engine.GetModule<ui::UISystem>().ScreenRect(*strip);
    ASSERT_TRUE(rect.has_value());
    // The strip is 320 by 50 dp, so 640 by 100 pixels at this scale. Centring leaves (720 - 640) /
    // 2 = 40 pixels on each side, and y counts up from the bottom edge.
    EXPECT_FLOAT_EQ(rect->min.x, 40.f);
    EXPECT_FLOAT_EQ(rect->max.x, 680.f);
    EXPECT_FLOAT_EQ(rect->min.y, 0.f);
    EXPECT_FLOAT_EQ(rect->max.y, 100.f);
}

TEST_F(SimulatedAdsTest, ADestroyedAdRaisesNothingMore) {
    SimulatedAdsOptions o;
    o.latency = 0.2;
    auto& sdk = Install(o);
    auto ad = sdk.CreateInterstitialAd("unit");
    int events = 0;
    ad->OnAdLoaded += [&] { ++events; };
    ad->OnAdFailedToLoad += [&](const AdError&) { ++events; };
    ad->LoadAd(AdRequest{});
    // The request is still under way here, as its latency is 12 frames. The 30 frames that follow
    // would deliver a result if one were still coming.
    ad->Destroy();
    engine.StepFrames(30);
    EXPECT_EQ(events, 0);
    EXPECT_FALSE(ad->IsLoaded());
    ad->Show();
    EXPECT_FALSE(sdk.fullScreenOpen());
}

TEST_F(SimulatedAdsTest, TheStartUpReportsTheAdaptersInOrder) {
    auto& sdk = Install({});
    std::vector<std::pair<std::string, AdapterState>> got;
    sdk.Initialize([&](const InitializationStatus& s) {
        for (const auto& [name, st] : s.getAdapterStatusMap()) got.emplace_back(name, st.InitializationState);
    });
    EXPECT_TRUE(got.empty());
    engine.Frame(kFrame);
    ASSERT_EQ(got.size(), 2u);
    // By name "SimulatedMediation" would sort first, so this order fails if the statuses are ever
    // kept in a container sorted by key.
    EXPECT_EQ(got[0], std::make_pair(std::string("SimulatedNetwork"), AdapterState::Ready));
    EXPECT_EQ(got[1], std::make_pair(std::string("SimulatedMediation"), AdapterState::NotReady));
}

}  // namespace
