#pragma once
// AnalyticsManager: the game's only reporter of analytics events. It turns
// game moments into named events with at most one parameter and hands them
// to the installed analytics SDK (platform::Services::analytics()).
//
// Events (names and parameter names reach the analytics backend; binding):
//
//   first enabled, once  app_open, then screen_view          no parameter
//   a launch
//   SetCurrentLevel(n)   "level number" (with a blank)       "level_number" = n
//   SetLevelStart()      level_start                          "level_num" = currentLevel
//   SetLevelEnd()        level_end                            "level_num" = currentLevel
//   SetGameStart()       screen_view                          no parameter
//   SetLevelFailed()     "level_failed"                       "level_num" = currentLevel
//   SetRestart()         "restart"                            "restart_level" = currentLevel
//   SetOnMoveToMenu()    "move_to_menu"                       no parameter
//   SetAdsEarning(t)     ad_impression                        "orbitAds" = "banner Ads" /
//                                                             "intersteial Ads" / "rewarded Ads";
//                                                             any other t: nothing is logged
//
// (app_open, screen_view, level_start, level_end and ad_impression are the
// SDK's predefined names, platform::AnalyticsSdk::kEvent*.)
//
// Start-up: the pair app_open, screen_view is logged by the first manager
// enabled in the launch (the engine's life), not by every load of the game
// scene that holds one.
//
// Registration: at creation (Awake) an instance registers itself in
// `current` unless a live one is registered already; it then stays alive but
// unregistered. `current` is a weak reference, so a registered instance that
// has been destroyed reads as none and the next one created takes its place.
//
// Callers in other components go through Report, which does nothing, and
// logs nothing, when no instance is registered: analytics never changes
// what the game does, and a scene without the manager simply reports no
// events (a scene-editor choice, see assets/scenes/game.json):
//
//   AnalyticsManager::Report(&AnalyticsManager::SetLevelStart);
//   AnalyticsManager::Report(&AnalyticsManager::SetAdsEarning, AdsType::Banner);
//
// The four screen-control operations (SetGameStart, SetLevelFailed,
// SetRestart, SetOnMoveToMenu) are bindable from buttons in scene files.
// Main thread only, like every component.
#include <cstdint>
#include <utility>

#include "analytics/ads_type.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

class AnalyticsManager : public platform::Component {
    PLATFORM_COMPONENT(AnalyticsManager)

    // The registered instance through which every other part reports.
    static inline platform::Ref<AnalyticsManager> current;

    // The level number last given to SetCurrentLevel (zero-based, as stored
    // in the settings); carried by the level events.
    std::int32_t currentLevel = 0;

    AnalyticsManager() = default;
    // A copy (Instantiate) is a manager of its own; the start-up pair still
    // comes once a launch (once an engine), whichever manager is enabled first.
    AnalyticsManager(const AnalyticsManager& o) : platform::Component(o), currentLevel(o.currentLevel) {}

    void Awake() override;
    void OnEnable() override;

    void SetCurrentLevel(std::int32_t levenumber);
    void SetLevelStart();
    void SetLevelEnd();
    void SetGameStart();
    void SetLevelFailed();
    void SetRestart();
    void SetOnMoveToMenu();
    void SetAdsEarning(AdsType adsType);

    // Calls `op` on the registered instance; nothing when there is none.
    template <class... P, class... A>
    static void Report(void (AnalyticsManager::*op)(P...), A&&... args) {
        if (AnalyticsManager* a = current.Get()) (a->*op)(std::forward<A>(args)...);
    }

    // The "orbitAds" value for a format, or nullptr for a value outside the
    // enumeration.
    static const char* AdsEarningValue(AdsType adsType);

private:
    bool startupLogged_ = false;
};
