/*
 * Runs the game's banner, interstitial and rewarded ads against the SDK. Enabling the manager
 * starts the SDK, whose completion requests the first interstitial and rewarded ad; after that,
 * closing either kind requests its successor. Show calls arrive through the ad seam, and the SDK's
 * events drive the rest: showingAds, the reward button, the bonus and the scene reload. A call for
 * an interstitial leads to a reload whether or not an ad was ready.
 */
#include "services/ads_manager.hpp"

#include <fmt/format.h>

#include "analytics/analytics_manager.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/services.hpp"
#include "run/ex_game_manager.hpp"
#include "run/finish_reward.hpp"

namespace {
// The sink is a local static, built on first use, so it can be installed even while other files'
// globals are still being initialized.
AdsManager::ImpressionSink& Sink() {
    static AdsManager::ImpressionSink sink;
    return sink;
}
}  // namespace

void AdsManager::SetImpressionSink(ImpressionSink sink) { Sink() = std::move(sink); }

// Called at the top of the banner, interstitial and rewarded show methods, before readiness is
// checked, so a request with no ad loaded counts as well. Analytics hears of it before the sink.
void AdsManager::ReportImpression(AdsType type) {
    AnalyticsManager::Report(&AnalyticsManager::SetAdsEarning, type);
    if (Sink()) Sink()(type);
}

// ---------------------------------------------------------------- lifecycle

void AdsManager::Awake() {
    // A second manager that wakes while the first still lives does not take its place; a handle
    // whose manager is gone tests false, so the next scene's manager can register.
    if (!Instance) Instance = this;
}

void AdsManager::OnEnable() {
    // Being disabled and enabled again must not start the SDK twice, which would also replace the
    // ads already requested.
    if (startedUp_) return;
    startedUp_ = true;
    platform::Ref<AdsManager> self(this);
    platform::Services::ads().Initialize([self](const platform::InitializationStatus& status) {
        AdsManager* m = self.Get();
        if (!m) return;
        for (const auto& [adapter, s] : status.getAdapterStatusMap()) {
            if (s.InitializationState == platform::AdapterState::NotReady)
                platform::log::Info("Adapter: " + adapter + " not ready.");
            else
                platform::log::Info("Adapter: " + adapter + " is initialized.");
        }
        // Ads are requested only once initialization reports back, and even if an adapter is not
        // ready: its status is logged and stops nothing.
        m->RequestInterstitial();
        m->RequestReward();
    });
}

void AdsManager::OnDestroy() {
    platform::log::Info("destroyed");
    if (bannerView) bannerView->Destroy();
    if (interstitial) interstitial->Destroy();
}

// ---------------------------------------------------------------- requests

void AdsManager::RequestInterstitial() {
    interstitial = platform::Services::ads().CreateInterstitialAd(_interstitialAdAndroid);
    platform::Ref<AdsManager> self(this);
    // Handlers go on before LoadAd so that no event of this load is missed. They belong to this
    // one ad object, so every new request has to attach them again.
    interstitial->OnAdLoaded += [self] {
        if (auto* m = self.Get()) m->HandleOnAdLoaded();
    };
    interstitial->OnAdFailedToLoad += [self](const platform::AdError& e) {
        if (auto* m = self.Get()) m->HandleOnAdFailedToLoad(e);
    };
    interstitial->OnAdOpening += [self] {
        if (auto* m = self.Get()) m->HandleOnAdOpened();
    };
    interstitial->OnAdClosed += [self] {
        if (auto* m = self.Get()) m->HandleOnAdClosed();
    };
    interstitial->LoadAd(platform::AdRequest{});
}

void AdsManager::RequestReward() {
    rewardedAd = platform::Services::ads().CreateRewardedAd(_rewardAdAndroid);
    platform::Ref<AdsManager> self(this);
    rewardedAd->OnAdLoaded += [self] {
        if (auto* m = self.Get()) m->HandleRewardedAdLoaded();
    };
    rewardedAd->OnAdFailedToLoad += [self](const platform::AdError& e) {
        if (auto* m = self.Get()) m->HandleRewardedAdFailedToLoad(e);
    };
    rewardedAd->OnAdOpening += [self] {
        if (auto* m = self.Get()) m->HandleRewardedAdOpening();
    };
    rewardedAd->OnAdFailedToShow += [self](const platform::AdError& e) {
        if (auto* m = self.Get()) m->HandleRewardedAdFailedToShow(e);
    };
    rewardedAd->OnUserEarnedReward += [self](const platform::Reward& r) {
        if (auto* m = self.Get()) m->HandleUserEarnedReward(r);
    };
    rewardedAd->OnAdClosed += [self] {
        if (auto* m = self.Get()) m->HandleRewardedAdClosed();
    };
    rewardedAd->LoadAd(platform::AdRequest{});
}

// ---------------------------------------------------------------- placements

void AdsManager::ShowBannerAd() {
    ReportImpression(AdsType::Banner);
    // The earlier view, if any, is left to the SDK (it stays until destroyed).
    bannerView = platform::Services::ads().CreateBannerView(_bannerAdAndroid, platform::AdSize::Banner(),
                                                            platform::AdPosition::Bottom);
    bannerView->LoadAd(platform::AdRequest{});
}

void AdsManager::HideBannerAd() {
    if (bannerView) bannerView->Hide();
}

void AdsManager::ShowIntersititialAD() {
    ReportImpression(AdsType::intersteial);
    if (interstitial && interstitial->IsLoaded()) {
        interstitial->Show();  // the reload follows from HandleOnAdClosed
        return;
    }
    // No ad is ready, so the reload that HandleOnAdClosed would have started happens now and the
    // player is not held up.
    UIManager<platform::Component>::NextLevelButton();
    RequestInterstitial();
}

void AdsManager::ShowRewardedAD() {
    ReportImpression(AdsType::Rewarded);
    if (rewardedAd && rewardedAd->IsLoaded()) {
        rewardedAd->Show();
        return;
    }
    // Nothing else happens for the player here: no reload and no reward. The load event of this
    // new ad decides whether the button shows.
    RequestReward();
}

// ---------------------------------------------------------------- interstitial events

void AdsManager::HandleOnAdLoaded() { platform::log::Info("HandleAdLoaded event received"); }

void AdsManager::HandleOnAdFailedToLoad(const platform::AdError& error) {
    platform::log::Info("HandleFailedToReceiveAd event received with message: " + error.GetMessage());
}

void AdsManager::HandleOnAdOpened() {
    platform::log::Info("HandleAdOpened event received");
    showingAds = true;
}

void AdsManager::HandleOnAdClosed() {
    showingAds = false;
    platform::log::Info("HandleAdClosed event received");
    // A shown ad is spent, so its successor is requested here; then comes the reload that
    // ShowIntersititialAD left to this handler.
    RequestInterstitial();
    UIManager<platform::Component>::NextLevelButton();
}

// ---------------------------------------------------------------- rewarded events

void AdsManager::HandleRewardedAdLoaded() {
    platform::log::Info("HandleRewardedAdLoaded event received");
    // A level's bonus is taken once: the next ad, loaded behind it, brings the button back no more.
    if (rewardBtn) rewardBtn->SetActive(!BonusTaken());
}

void AdsManager::HandleRewardedAdFailedToLoad(const platform::AdError& error) {
    platform::log::Info("HandleRewardedAdFailedToLoad event received with message: " + error.GetMessage());
    if (rewardBtn) rewardBtn->SetActive(false);
}

void AdsManager::HandleRewardedAdOpening() {
    platform::log::Info("HandleRewardedAdOpening event received");
    showingAds = true;
}

void AdsManager::HandleRewardedAdFailedToShow(const platform::AdError& error) {
    platform::log::Info("HandleRewardedAdFailedToShow event received with message: " + error.GetMessage());
}

void AdsManager::HandleRewardedAdClosed() {
    platform::log::Info("HandleRewardedAdClosed event received");
    // The successor's load event shows the button again only while the bonus is untaken.
    RequestReward();
    showingAds = false;
}

void AdsManager::HandleUserEarnedReward(const platform::Reward& reward) {
    // The amount in its shortest round-trip form: 10 reads "10", 2.5 "2.5".
    platform::log::Info(fmt::format("HandleRewardedAdRewarded event received for {} {}", reward.Amount, reward.Type));
    GiveReward();
    // The reward the ad announced: the won level's reward multiplied, once
    // (run/finish_reward.hpp); an ad that says so and gives nothing would
    // tell the player something untrue.
    EX_GameManager* gm = engine().FindObjectOfType<EX_GameManager>();
    // The button is hidden only if GrantBonus returns true; otherwise, or with no game manager in
    // the scene, it stays as it was.
    if (gm && finish_reward::GrantBonus(*gm) && rewardBtn) rewardBtn->SetActive(false);
}

bool AdsManager::BonusTaken() const {
    const EX_GameManager* gm = engine().FindObjectOfType<EX_GameManager>();
    // With no game manager in the scene the bonus counts as untaken, so a loaded ad shows the
    // button.
    return gm && gm->bonusTaken;
}

PLATFORM_REGISTER_COMPONENT(AdsManager, PLATFORM_FIELD(AdsManager, _bannerAdAndroid),
                            PLATFORM_FIELD(AdsManager, _bannerAdIOS), PLATFORM_FIELD(AdsManager, _interstitialAdAndroid),
                            PLATFORM_FIELD(AdsManager, _interstitialAdIOS), PLATFORM_FIELD(AdsManager, _rewardAdAndroid),
                            PLATFORM_FIELD(AdsManager, _rewardAdIOS), PLATFORM_FIELD(AdsManager, rewardBtn));
PLATFORM_METHOD(AdsManager, ShowBannerAd);
PLATFORM_METHOD(AdsManager, HideBannerAd);
PLATFORM_METHOD(AdsManager, ShowIntersititialAD);
PLATFORM_METHOD(AdsManager, ShowRewardedAD);

// The runner, the level and the screens reach the placements through the seam
// (core/ad_seam.hpp).
namespace {
// Runs during static initialization; the comma expression yields true only to give the constant a
// value. The finder reads the instance at the time it is called, so it follows the manager from
// one scene load to the next.
const bool kAdSeamFilled = (ad_seam::SetFinder([]() -> AdPlacements* { return AdsManager::GetInstance(); }), true);
}  // namespace
