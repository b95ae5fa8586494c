#pragma once
// UIManager<T>: the generic base of the game's screens managers, a
// Singleton<T>. EX_UIManager (T = EX_UIManager) runs the game's screens;
// AdsManager (T = platform::Component, reached through its own accessor)
// uses only NextLevelButton and GiveReward of this base.
//
// The screens (all set in the scene, see templates/ui/screens.json): the
// level labels, the play button, the in-play interface with the progress
// slider, the level-complete screen (stars popping in with their particle
// bursts, confetti, the next-level button shown 1 s after it opens), the
// revive screen with its 3 s countdown bar, and the game-over screen.
// Every move on from an end screen is a fresh load of Game_Scene through
// LevelLoader::current.
//
// Virtual slots, in this order: NextLevelButton, NextLevelButtonRewarded,
// ReviveButton, ReplayButton, PlayButton.
//
// Timeline of ShowLevelCompletePanel(3), from the call: the screen opens at
// once; stars at 0.3, 0.5 and 0.7 s (each fades in over 0.2 s and grows to
// scale 1 over 0.4 s, InQuad), their particle bursts and rigid-impact pulses
// 0.4 s after each; the next-level button at 1.0 s. The revive countdown
// fills its bar over 3 s (tween id 1) and ends in the game-over screen unless
// ReviveButton or SkipButton stops it.
//
// Every field may be left empty by a scene (a tool scene with no screens, or
// the ads manager, which has none): an operation skips what is not there.
//
// Non-template parts (ui_manager.cpp): the reload, the stored level, the
// level catalogue's numbers, the rider's ride for the progress slider.
#include <cmath>
#include <cstddef>
#include <limits>
#include <string>
#include <vector>

#include "core/ex_time_manager.hpp"
#include "core/singleton.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/routine.hpp"
#include "platform/services/haptics.hpp"
#include "platform/services/services.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"

namespace ui_manager_detail {
// PlayLevel(Game_Scene) on the registered loader; without one a warning and
// nothing else (a scene run on its own has no loader).
void ReloadGameScene();
// When the game manager's state is Win: stored "level" := stored "level"
// (default 0) - 1.
void UndoWinAdvance();
// currentLevelNumber and LevelCount() of the level catalogue in use (0 and 0
// when the scene has none).
int CurrentLevelNumber();
int LevelCount();
// Stores "level" := n.
void StoreLevel(int n);
// The engine's time scale := 1.
void ResumeTime();
// "LEVEL " followed by n + 1: the label of the 0-based level number n.
std::string LevelLabel(int levelNumber);
// The rider's z and the finish line's z (the object tagged "Finish"), and
// whether the game manager's state is Play; false when the scene has no
// rider or no finish line (nothing is written then).
//
// The game manager and the finish line found are kept in `cache` and looked
// up again only once one is gone or switched off: a search walks every
// object of the scene, and this runs every frame.
struct RideProgressCache {
    platform::Ref<platform::Component> gameManager;
    platform::Ref<platform::GameObject> finish;
};
bool RideProgress(RideProgressCache& cache, float& riderZ, float& finishZ, bool& riding);
}  // namespace ui_manager_detail

template <class T>
class UIManager : public Singleton<T> {
public:
    // Tween id of the revive countdown (Kill(1) stops it without completing).
    static constexpr int kReviveTweenId = 1;
    static constexpr float kReviveSeconds = 3.f;          // the countdown bar fills over this
    static constexpr float kNextLevelButtonDelay = 1.f;   // s after the level-complete screen opens
    static constexpr float kFirstStarDelay = 0.3f;        // s before the first star
    static constexpr float kStarSpacing = 0.2f;           // s between stars
    static constexpr float kStarFadeSeconds = 0.2f;
    static constexpr float kStarGrowSeconds = 0.4f;       // to scale 1, InQuad; then burst and pulse

    // ---- fields, in the game's declared order (public ones set in the scene) ----
    platform::Ref<platform::GameObject> revivePanel;
    platform::Ref<platform::ui::Image> fillbar;  // revive countdown, by its fill amount
    platform::Ref<platform::GameObject> gameOverPanel;
    platform::Ref<platform::GameObject> levelCompletePanel;
    platform::Ref<platform::GameObject> playButton;
    std::vector<platform::Ref<platform::GameObject>> stars;          // each with an Image; in order
    std::vector<platform::Ref<platform::GameObject>> starParticles;  // one burst per star, same order
    std::vector<platform::Ref<platform::ui::Text>> levelTxts;        // every label showing the level
    platform::Ref<platform::GameObject> confetti;
    platform::Ref<platform::ui::Slider> progressionSlider;

private:
    int starValue = 0;  // stars the running SetStarSize animates

public:
    platform::Ref<platform::GameObject> nextLevelButton;
    platform::Ref<platform::GameObject> playUi;

private:
    // The rider's z when the level was first seen: the 0 of the progress
    // slider. NaN until then.
    float firstDistance = std::numeric_limits<float>::quiet_NaN();
    ui_manager_detail::RideProgressCache rideProgressCache_;  // what TrackRideProgress found

public:
    // ---- button handlers (virtual slots in order) ----
    virtual void NextLevelButton() { ui_manager_detail::ReloadGameScene(); }
    virtual void NextLevelButtonRewarded() { ui_manager_detail::ReloadGameScene(); }
    virtual void ReviveButton() {
        platform::tween::Kill(kReviveTweenId);
        HideRevivePanel();
    }
    virtual void ReplayButton() {
        ui_manager_detail::UndoWinAdvance();
        ui_manager_detail::ReloadGameScene();
    }
    virtual void PlayButton() {
        ui_manager_detail::ResumeTime();
        SetActive(playButton, false);
    }

    void SkipButton() {
        platform::tween::Kill(kReviveTweenId);
        HideRevivePanel();
        ShowGameOverPanel();
    }
    void HomeButton() { ui_manager_detail::ReloadGameScene(); }
    void PreviousLevelButtonForLevelDesign() {
        const int n = ui_manager_detail::CurrentLevelNumber();
        if (n <= 0) return;
        ui_manager_detail::StoreLevel(n - 1);
        ui_manager_detail::ReloadGameScene();
    }
    void NextLevelButtonForLevelDesign() {
        const int n = ui_manager_detail::CurrentLevelNumber();
        if (n >= ui_manager_detail::LevelCount() - 1) return;  // also at the highest number
        ui_manager_detail::StoreLevel(n + 1);
        ui_manager_detail::ReloadGameScene();
    }

    // ---- screens ----
    void SetLevelNumber() {
        const std::string label = ui_manager_detail::LevelLabel(ui_manager_detail::CurrentLevelNumber());
        for (const auto& t : levelTxts)
            if (t) t->text = label;
    }
    void ConfettiEnable() { SetActive(confetti, true); }

    void ShowLevelCompletePanel(int value) {
        starValue = value;
        this->StartCoroutine(SetStarSize());
        SetActive(playUi, false);
        SetActive(levelCompletePanel, true);
        platform::Ref<platform::GameObject> button = nextLevelButton;
        time_manager_timer::AlongAxis(0, kNextLevelButtonDelay).OnComplete([button] { SetActive(button, true); });
    }

    void ShowRevivePanel() {
        platform::ui::Image* bar = fillbar.Get();
        if (bar) platform::tween::FillAmount(*bar, 0.f, 0.f);
        SetActive(revivePanel, true);
        if (!bar) return;
        platform::Ref<UIManager> self(this);
        platform::tween::FillAmount(*bar, 1.f, kReviveSeconds).SetId(kReviveTweenId).OnComplete([self] {
            if (!self) return;
            self->HideRevivePanel();
            self->ShowGameOverPanel();
        });
    }
    void HideRevivePanel() { SetActive(revivePanel, false); }
    void ShowGameOverPanel() {
        SetActive(playUi, false);
        SetActive(gameOverPanel, true);
    }

    void UpdateProgressBar(float player, float finish) {
        if (progressionSlider) progressionSlider->SetValue(player / finish);
    }

    // A rewarded ad has earned its reward: nothing is granted.
    void GiveReward() {}

    int starCount() const { return starValue; }
    float progressStart() const { return firstDistance; }

protected:
    // The progress slider's per-frame step (EX_UIManager's Update): 0 where
    // the rider stood when the level was first seen, 1 at the finish line,
    // updated every frame of Play; it keeps its last value once the run has
    // ended (the rider's lift on the column does not move it).
    void TrackRideProgress() {
        float rider = 0.f, finish = 0.f;
        bool riding = false;
        if (!ui_manager_detail::RideProgress(rideProgressCache_, rider, finish, riding)) return;
        if (std::isnan(firstDistance)) firstDistance = rider;
        const float length = finish - firstDistance;
        if (riding && length > 0.f) UpdateProgressBar(rider - firstDistance, length);
    }

private:
    static void SetActive(const platform::Ref<platform::GameObject>& go, bool on) {
        if (go) go->SetActive(on);
    }

    platform::Routine SetStarSize() {
        co_await platform::WaitForSeconds(kFirstStarDelay);
        for (int k = 0; k < starValue; ++k) {
            const size_t i = static_cast<size_t>(k);
            if (i < stars.size() && stars[i]) {
                platform::GameObject& star = *stars[i];
                star.SetActive(true);
                if (auto* image = star.GetComponent<platform::ui::Image>()) {
                    platform::tween::Fade(*image, 0.f, 0.f);
                    platform::tween::Fade(*image, 1.f, kStarFadeSeconds);
                }
                platform::Ref<platform::GameObject> burst = i < starParticles.size() ? starParticles[i] : nullptr;
                platform::tween::Scale(star.transform(), 1.f, kStarGrowSeconds)
                    .SetEase(platform::tween::Ease::InQuad)
                    .OnComplete([burst] {
                        SetActive(burst, true);
                        platform::Services::haptics().Pulse(platform::HapticKind::RigidImpact);
                    });
            }
            co_await platform::WaitForSeconds(kStarSpacing);
        }
    }
};
