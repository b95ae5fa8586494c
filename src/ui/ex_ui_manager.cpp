/*
 * Sends the next-level and replay buttons through the ad placements and connects the screens to
 * the rest of the game. The three handlers look up the ads manager when pressed and take the base
 * behaviour when there is none. Static initialization also fills the level outcome hooks, through
 * which a win or loss reaches the panels, and adds the check of what a scene has to provide.
 */
#include "ui/ex_ui_manager.hpp"

#include <limits>

#include "core/ad_seam.hpp"
#include "core/level_outcome.hpp"
#include "core/scene_checks.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/ui/button.hpp"

void EX_UIManager::NextLevelButton() {
    AdPlacements* ads = ad_seam::Find();
    if (!ads) {
        UIManager<EX_UIManager>::NextLevelButton();
        return;
    }
    // The base handler is not called here as well: ShowIntersititialAD brings about the reload
    // itself, after the ad or at once.
    ads->HideBannerAd();
    ads->ShowIntersititialAD();
}

void EX_UIManager::ReplayButton() {
    AdPlacements* ads = ad_seam::Find();
    if (!ads) {
        UIManager<EX_UIManager>::ReplayButton();
        return;
    }
    // Must come before the ad call, which may start the reload at once: the stored level has to be
    // right by then. With level 7 just won, 8 is stored and this puts 7 back. The fallback above
    // leaves the step to the base.
    ui_manager_detail::UndoWinAdvance();
    ads->HideBannerAd();
    ads->ShowIntersititialAD();
}

void EX_UIManager::NextLevelButtonRewarded() {
    AdPlacements* ads = ad_seam::Find();
    if (!ads) {
        UIManager<EX_UIManager>::NextLevelButtonRewarded();
        return;
    }
    ads->ShowRewardedAD();
}

PLATFORM_REGISTER_COMPONENT(EX_UIManager,
    PLATFORM_FIELD(EX_UIManager, revivePanel),
    PLATFORM_FIELD(EX_UIManager, fillbar),
    PLATFORM_FIELD(EX_UIManager, gameOverPanel),
    PLATFORM_FIELD(EX_UIManager, levelCompletePanel),
    PLATFORM_FIELD(EX_UIManager, playButton),
    PLATFORM_FIELD(EX_UIManager, stars),
    PLATFORM_FIELD(EX_UIManager, starParticles),
    PLATFORM_FIELD(EX_UIManager, levelTxts),
    PLATFORM_FIELD(EX_UIManager, confetti),
    PLATFORM_FIELD(EX_UIManager, progressionSlider),
    PLATFORM_FIELD(EX_UIManager, nextLevelButton),
    PLATFORM_FIELD(EX_UIManager, playUi));

PLATFORM_METHOD(EX_UIManager, PlayButton);
PLATFORM_METHOD(EX_UIManager, NextLevelButton);
PLATFORM_METHOD(EX_UIManager, NextLevelButtonRewarded);
PLATFORM_METHOD(EX_UIManager, ReplayButton);
PLATFORM_METHOD(EX_UIManager, ReviveButton);
PLATFORM_METHOD(EX_UIManager, SkipButton);
PLATFORM_METHOD(EX_UIManager, HomeButton);
PLATFORM_METHOD(EX_UIManager, PreviousLevelButtonForLevelDesign);
PLATFORM_METHOD(EX_UIManager, NextLevelButtonForLevelDesign);
PLATFORM_METHOD(EX_UIManager, ShowRevivePanel);
PLATFORM_METHOD(EX_UIManager, HideRevivePanel);

// The screens' part of a level's start and end (core/level_outcome.hpp).
namespace {
// The hooks that touch the screens look them up when called, so a reloaded scene needs no new
// hooks, and they do nothing where no screens exist.
const bool kLevelOutcomeFilled = [] {
    level_outcome::Hooks& h = level_outcome::hooks();
    h.showLevelNumber = [] {
        if (EX_UIManager* ui = EX_UIManager::Instance()) ui->SetLevelNumber();
    };
    h.enableConfetti = [] {
        if (EX_UIManager* ui = EX_UIManager::Instance()) ui->ConfettiEnable();
    };
    // The highest number stays where it is instead of wrapping round to the lowest.
    h.storeNextLevel = [] {
        // Adding 1 to the largest int would be undefined behaviour: 7 stores 8, but 2147483647
        // stores itself.
        const int n = ui_manager_detail::CurrentLevelNumber();
        ui_manager_detail::StoreLevel(n == std::numeric_limits<int>::max() ? n : n + 1);
    };
    h.showLevelComplete = [](int stars) {
        if (EX_UIManager* ui = EX_UIManager::Instance()) ui->ShowLevelCompletePanel(stars);
    };
    h.showGameOver = [] {
        if (EX_UIManager* ui = EX_UIManager::Instance()) ui->ShowGameOverPanel();
    };
    return true;
}();
}  // namespace

// What a scene must give it (core/scene_checks.hpp).
namespace {
const bool kSceneNeeds = scene_checks::Add<EX_UIManager>([](const EX_UIManager& screens, scene_checks::Need& need) {
    // Without these a player could not start the run or leave an end screen.
    need.Reference(bool(screens.playButton), "playButton");
    // Passes when playButton is empty, so that a missing button is reported once, by the check
    // above.
    need.That(!screens.playButton || screens.playButton->GetComponent<platform::ui::Button>(), "playButton",
              "the play button needs a Button on its object");
    need.Reference(bool(screens.levelCompletePanel), "levelCompletePanel");
    need.Reference(bool(screens.nextLevelButton), "nextLevelButton");
    need.Reference(bool(screens.gameOverPanel), "gameOverPanel");
});
}  // namespace
