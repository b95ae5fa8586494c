#pragma once
// SimulatedAdsSdk: an ads SDK that behaves like a mobile one without a network.
//
// Loads. LoadAd draws the outcome at once, on the main thread, from the SDK's
// own seeded generator (filled with probability `fill`; the game's random
// numbers are not touched), and hands the request to a worker thread. The
// worker completes it once `latency` seconds have passed on the engine's
// unscaled clock (it "fetches" the creative) and puts the result on the
// dispatch queue. Nothing is raised from the worker: the queue is drained on
// the main thread in the engine's main-thread hand-off
// (EngineModule::DispatchMainThread, right after the UI has taken the frame's
// presses, before the scene load advances and before Start/Update). Before
// draining, the main thread posts the frame's clock and waits until the
// worker has finished every request due by then, so which frame an event
// lands in depends on the clock only, never on thread timing: with the
// headless 1/60 s frames a run's ad events fall on the same frames every time;
// in the window the clock is wall time. Events of one drain are raised in the
// order they fell due (ties: the order of the calls that caused them).
//
// Showing. Show() on a loaded full-screen ad puts the SDK's panel up at once
// and pauses the game as a phone does while an ad covers it (the engine's
// time scale is 0 until the ad closes, then the earlier scale is restored
// unless the game changed it meanwhile); the opening event follows at the
// next hand-off. The panel counts down `show` seconds of unscaled time; a
// rewarded ad grants its reward when the countdown ends.
//  - autoClose (headless tools, tests): the close button is there from the
//    opening, and the ad closes by itself when the countdown ends (after the
//    reward). A press on the close button closes it earlier: a rewarded ad
//    closed early grants nothing.
//  - !autoClose (the window): the close button appears when the countdown
//    ends and the ad stays until it is pressed.
// A full-screen ad that is shown is used up (IsLoaded is false again).
//
// Drawing. The SDK owns one canvas (object "Ads SDK", kept across scene
// loads, drawn above every game canvas, reference 360 x 640 dp matched to the
// width, like a game canvas): a banner is a 320 x 50 dp strip marked as a
// test ad at its position (bottom centre for AdPosition::Bottom); a
// full-screen ad is an opaque panel with the countdown, the reward line and
// the close button (object "AdCloseButton", top right). The panel takes every
// press while it is up, so nothing of the game beneath is pressed.
//
// Initialize completes at the next hand-off (through the worker) with two
// adapters: "SimulatedNetwork" ready and "SimulatedMediation" not ready.
#include <memory>
#include <string>
#include <thread>

#include "platform/services/ads_sdk.hpp"

namespace platform {

struct SimulatedAdsOptions {
    double fill = 1.0;       // chance a load is filled, 0..1
    double latency = 0.5;    // s of unscaled engine time from LoadAd to its event, >= 0
    double show = 5.0;       // s an opened full-screen ad counts down, >= 0
    unsigned seed = 1;       // outcomes of loads (same seed, same outcomes)
    bool autoClose = true;   // see the header comment
    double rewardAmount = 10.0;
    std::string rewardType = "coins";
};

class SimulatedAdsSdk final : public AdsSdk {
public:
    explicit SimulatedAdsSdk(SimulatedAdsOptions options = {});
    ~SimulatedAdsSdk() override;
    SimulatedAdsSdk(const SimulatedAdsSdk&) = delete;
    SimulatedAdsSdk& operator=(const SimulatedAdsSdk&) = delete;

    std::string_view name() const override { return "simulated"; }
    void Initialize(std::function<void(const InitializationStatus&)> onComplete) override;
    std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) override;
    std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) override;
    std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;

    bool fullScreenOpen() const override;
    AdFormatStats stats(AdFormat f) const override;
    void DispatchMainThread(Engine& engine) override;
    void DetachEngine(Engine& engine) override;

    // Presses the open ad's close button from code (tools, tests); false when
    // no full-screen ad is open or its close button is not up yet.
    bool PressClose();
    // Banners on the screen now.
    int bannersOnScreen() const;
    const SimulatedAdsOptions& options() const;
    // The worker's thread, and how many loads it has completed.
    std::thread::id workerThread() const;
    int completedOnWorker() const;

    struct Core;

private:
    std::shared_ptr<Core> core_;
};

}  // namespace platform
