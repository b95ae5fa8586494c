#include "analytics/analytics_manager.hpp"

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/engine_module.hpp"
#include "platform/services/analytics_frame_module.hpp"
#include "platform/services/services.hpp"

PLATFORM_REGISTER_COMPONENT(AnalyticsManager, PLATFORM_FIELD(AnalyticsManager, currentLevel));
PLATFORM_METHOD(AnalyticsManager, SetGameStart);
PLATFORM_METHOD(AnalyticsManager, SetLevelFailed);
PLATFORM_METHOD(AnalyticsManager, SetRestart);
PLATFORM_METHOD(AnalyticsManager, SetOnMoveToMenu);

namespace {
using Sdk = platform::AnalyticsSdk;
platform::AnalyticsSdk& Analytics() { return platform::Services::analytics(); }

// Whether this launch's start-up events are out. The engine lives as long as
// the game runs, while the manager lives in the game scene and comes anew
// with every load of it (each restart and next level): kept per manager, the
// pair would count every level played as an app opening.
struct LaunchStartUp final : platform::EngineModule {
    explicit LaunchStartUp(platform::Engine&) {}
    bool logged = false;
};
}  // namespace

void AnalyticsManager::Awake() {
    if (!current) current = this;
    // The SDK hands each frame's events over at the end of the frame.
    engine().GetModule<platform::AnalyticsFrameModule>();
}

void AnalyticsManager::OnEnable() {
    if (startupLogged_) return;
    startupLogged_ = true;
    auto& launch = engine().GetModule<LaunchStartUp>();
    if (launch.logged) return;
    launch.logged = true;
    Analytics().LogEvent(Sdk::kEventAppOpen);
    Analytics().LogEvent(Sdk::kEventScreenView);
}

void AnalyticsManager::SetCurrentLevel(std::int32_t levenumber) {
    currentLevel = levenumber;
    Analytics().LogEvent("level number", "level_number", levenumber);
}

void AnalyticsManager::SetLevelStart() { Analytics().LogEvent(Sdk::kEventLevelStart, "level_num", currentLevel); }

void AnalyticsManager::SetLevelEnd() { Analytics().LogEvent(Sdk::kEventLevelEnd, "level_num", currentLevel); }

void AnalyticsManager::SetGameStart() { Analytics().LogEvent(Sdk::kEventScreenView); }

void AnalyticsManager::SetLevelFailed() { Analytics().LogEvent("level_failed", "level_num", currentLevel); }

void AnalyticsManager::SetRestart() { Analytics().LogEvent("restart", "restart_level", currentLevel); }

void AnalyticsManager::SetOnMoveToMenu() { Analytics().LogEvent("move_to_menu"); }

const char* AnalyticsManager::AdsEarningValue(AdsType adsType) {
    switch (adsType) {
        case AdsType::Banner: return "banner Ads";
        case AdsType::intersteial: return "intersteial Ads";
        case AdsType::Rewarded: return "rewarded Ads";
    }
    return nullptr;
}

void AnalyticsManager::SetAdsEarning(AdsType adsType) {
    if (const char* value = AdsEarningValue(adsType))
        Analytics().LogEvent(Sdk::kEventAdImpression, "orbitAds", std::string_view(value));
}
