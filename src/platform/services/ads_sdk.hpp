#pragma once
// Seam for the mobile advertising SDK: banner, interstitial and rewarded
// formats, in the shape of the real mobile SDKs.
//
//   sdk.Initialize([](const InitializationStatus& s) { ... adapters ... });
//   auto ad = sdk.CreateInterstitialAd("unit-id");
//   ad->OnAdLoaded += [] { ... };
//   ad->LoadAd(AdRequest{});
//   if (ad->IsLoaded()) ad->Show();
//
//   auto banner = sdk.CreateBannerView("unit-id", AdSize::Banner(), AdPosition::Bottom);
//   banner->LoadAd(AdRequest{});   // the SDK shows it as soon as it has loaded
//
// Threads: game code calls the SDK on the main thread only, and every event
// (the initialisation callback included) is raised on the main thread, at the
// engine's main-thread hand-off of a later frame (EngineModule::
// DispatchMainThread), never inside the call that caused it and never on a
// worker thread.
//
// Ownership: the SDK hands out shared handles; an ad object lives while the
// game holds a handle or the SDK still has work for it. Destroy() releases it
// at once: a destroyed object raises no further events, is never shown and
// takes its banner off the screen.
//
// This base class is the "no ads" SDK installed until a real or simulated one
// is: it initialises with no adapters and its ads never load. The simulated
// SDK (simulated_ads.hpp) is what the desktop, the tools and tests use.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

class Engine;

// A subscription list, raised in the order handlers were attached.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    AdEvent& operator+=(Handler h) {
        if (h) handlers_.push_back(std::move(h));
        return *this;
    }
    // SDK side: calls every handler (main thread only).
    void Raise(Args... args) const {
        // A copy: a handler may attach another one.
        const std::vector<Handler> hs = handlers_;
        for (const auto& h : hs) h(args...);
    }
    size_t size() const { return handlers_.size(); }

private:
    std::vector<Handler> handlers_;
};

// A request for an ad. Built empty: no keywords, extras or targeting.
struct AdRequest {};

struct AdError {
    std::string message;
    const std::string& GetMessage() const { return message; }
};

struct Reward {
    std::string Type;    // e.g. "coins"
    double Amount = 0.;  // how many of Type
};

// Standard banner sizes in density-independent pixels (dp).
struct AdSize {
    int width = 320, height = 50;
    static constexpr AdSize Banner() { return {320, 50}; }
};

// Where a banner sits on the screen; Top and Bottom are horizontally centred.
enum class AdPosition { Top, Bottom, Center };

enum class AdapterState { NotReady, Ready };

struct AdapterStatus {
    AdapterState InitializationState = AdapterState::NotReady;
    std::string Description;
    int Latency = 0;  // ms the adapter took to start
};

// The result of Initialize: every mediation adapter by name, in the SDK's
// order (the map's iteration order).
struct InitializationStatus {
    std::vector<std::pair<std::string, AdapterStatus>> adapters;
    const std::vector<std::pair<std::string, AdapterStatus>>& getAdapterStatusMap() const { return adapters; }
};

class BannerView {
public:
    BannerView(std::string adUnitId, AdSize size, AdPosition position)
        : adUnitId_(std::move(adUnitId)), size_(size), position_(position) {}
    virtual ~BannerView() = default;
    // Fetches a banner; once it has loaded the SDK displays it (no show call).
    virtual void LoadAd(const AdRequest&) {}
    virtual void Hide() {}
    virtual void Show() {}
    virtual void Destroy() {}

    AdEvent<> OnBannerAdLoaded;
    AdEvent<const AdError&> OnBannerAdLoadFailed;

    const std::string& adUnitId() const { return adUnitId_; }
    AdSize size() const { return size_; }
    AdPosition position() const { return position_; }

private:
    std::string adUnitId_;
    AdSize size_;
    AdPosition position_;
};

class InterstitialAd {
public:
    explicit InterstitialAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}
    virtual ~InterstitialAd() = default;
    virtual void LoadAd(const AdRequest&) {}
    // Loaded and not yet shown.
    virtual bool IsLoaded() const { return false; }
    // Shows a loaded ad full screen; nothing when none is loaded.
    virtual void Show() {}
    virtual void Destroy() {}

    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<> OnAdClosed;

    const std::string& adUnitId() const { return adUnitId_; }

private:
    std::string adUnitId_;
};

class RewardedAd {
public:
    explicit RewardedAd(std::string adUnitId) : adUnitId_(std::move(adUnitId)) {}
    virtual ~RewardedAd() = default;
    virtual void LoadAd(const AdRequest&) {}
    virtual bool IsLoaded() const { return false; }
    // Shows a loaded ad full screen; without one raises OnAdFailedToShow.
    virtual void Show() {}
    virtual void Destroy() {}

    AdEvent<> OnAdLoaded;
    AdEvent<const AdError&> OnAdFailedToLoad;
    AdEvent<> OnAdOpening;
    AdEvent<const AdError&> OnAdFailedToShow;
    AdEvent<const Reward&> OnUserEarnedReward;
    AdEvent<> OnAdClosed;

    const std::string& adUnitId() const { return adUnitId_; }

private:
    std::string adUnitId_;
};

enum class AdFormat { Banner, Interstitial, Rewarded };
inline constexpr int kAdFormatCount = 3;
// "banner", "interstitial", "rewarded": names for summaries.
std::string_view AdFormatName(AdFormat f);

// What happened per format during a run (tools' summaries, tests).
struct AdFormatStats {
    int requested = 0;  // LoadAd calls
    int loaded = 0;     // loaded events raised
    int failed = 0;     // failed-to-load events raised
    int shown = 0;      // opened full screen; banners: put on the screen after loading
    int closed = 0;     // closed events; banners: taken off the screen (hidden or destroyed)
    int rewards = 0;    // user-earned-reward events
};

class AdsSdk {
public:
    virtual ~AdsSdk() = default;
    // Which implementation is installed, for logs and the debug overlay.
    virtual std::string_view name() const { return "none"; }

    // Starts the SDK; `onComplete` runs once on the main thread with the
    // adapters' states. The base SDK never calls it (there is nothing to start).
    virtual void Initialize(std::function<void(const InitializationStatus&)> onComplete) {}

    virtual std::shared_ptr<BannerView> CreateBannerView(const std::string& adUnitId, AdSize size, AdPosition position) {
        return std::make_shared<BannerView>(adUnitId, size, position);
    }
    virtual std::shared_ptr<InterstitialAd> CreateInterstitialAd(const std::string& adUnitId) {
        return std::make_shared<InterstitialAd>(adUnitId);
    }
    virtual std::shared_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) {
        return std::make_shared<RewardedAd>(adUnitId);
    }

    // A full-screen ad (interstitial or rewarded) is on the screen.
    virtual bool fullScreenOpen() const { return false; }
    virtual AdFormatStats stats(AdFormat f) const { return {}; }

    // The engine's main-thread hand-off of one frame (called by the SDK's
    // engine module); raises the events that are due.
    virtual void DispatchMainThread(Engine& engine) {}
    // The engine goes away: drop everything that lives in it.
    virtual void DetachEngine(Engine& engine) {}
};

}  // namespace platform
