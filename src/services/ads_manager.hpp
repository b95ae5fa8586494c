#pragma once
// AdsManager: the game's three ad placements on the ads SDK
// (platform::Services::ads()): a banner at the bottom, created anew at every
// level start; an interstitial between levels, after which the game scene
// reloads; a rewarded ad behind the rewarded next-level button. It reports
// every show request as an impression, tells the runner whether a full-screen
// ad is open, and keeps the reward button visible only while a rewarded ad
// is ready and the won level's bonus is not yet taken; an earned reward pays
// that bonus (run/finish_reward.hpp: the level's reward times 3, once). No
// interval, level threshold or cap limits the placements.
//
// It lives in the game scene (scenes/game.json), so every load of the game
// scene makes a new one: the old one, destroyed with its scene, destroys its
// banner view and interstitial, and the new one registers itself (a
// registered instance that is gone counts as none), starts the SDK and
// requests a new interstitial and rewarded ad. That is also what the reward
// button needs: `rewardBtn` is an object of the game scene.
//
// Derives from UIManager<platform::Component> only for the base
// NextLevelButton (the fresh load of the game scene) and GiveReward; it is
// reached through GetInstance(), never through Singleton<>::Instance (which
// does not exist for platform::Component, see core/singleton.hpp).
//
// Threads: the SDK raises every event on the main thread (at the engine's
// main-thread hand-off). The handlers attached to the SDK's objects hold a
// weak handle to the manager: an event that arrives after the manager is gone
// reaches nothing.
#include <functional>
#include <memory>
#include <string>

#include "analytics/ads_type.hpp"
#include "core/ad_seam.hpp"
#include "platform/assets/asset_fields_fwd.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/services/ads_sdk.hpp"
#include "ui/ui_manager.hpp"

namespace platform {
class GameObject;
}

class AdsManager : public UIManager<platform::Component>, public AdPlacements {
    PLATFORM_COMPONENT(AdsManager)
    PLATFORM_ASSET_FIELDS_FRIEND(AdsManager)

    // The registered instance, or nullptr when none is registered or it is gone.
    static AdsManager* GetInstance() { return Instance.Get(); }
    static inline platform::Ref<AdsManager> Instance;

    std::shared_ptr<platform::BannerView> bannerView;
    std::shared_ptr<platform::InterstitialAd> interstitial;
    std::shared_ptr<platform::RewardedAd> rewardedAd;
    bool showingAds = false;
    platform::Ref<platform::GameObject> rewardBtn;

    void ShowBannerAd() override;
    void HideBannerAd() override;
    void ShowIntersititialAD() override;
    void ShowRewardedAD() override;
    bool IsShowingAd() const override { return showingAds; }

    // Interstitial events.
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const platform::AdError& error);
    void HandleOnAdOpened();
    void HandleOnAdClosed();
    // Rewarded events.
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const platform::AdError& error);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const platform::AdError& error);
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward(const platform::Reward& reward);

    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

    // Every impression goes to SetAdsEarning of the registered analytics
    // manager (nowhere when none is registered); a sink installed here sees
    // each one too (tests record through it). An empty function removes it.
    using ImpressionSink = std::function<void(AdsType)>;
    static void SetImpressionSink(ImpressionSink sink);

private:
    void RequestInterstitial();
    void RequestReward();
    bool BonusTaken() const;  // the won level's bonus has been paid (the reward button stays hidden)
    void ReportImpression(AdsType type);

    std::string _bannerAdAndroid;
    std::string _bannerAdIOS;        // not read on Android
    std::string _interstitialAdAndroid;
    std::string _interstitialAdIOS;  // not read on Android
    std::string _rewardAdAndroid;
    std::string _rewardAdIOS;        // not read on Android
    bool startedUp_ = false;         // the SDK start-up runs when first enabled only
};
