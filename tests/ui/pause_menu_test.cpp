// The pause of a ride (templates/ui/screens.json, Pause): the button only
// while riding; paused, no scaled time passes (tweens and timers hold); the
// window's focus loss pauses and its return does not resume; resume,
// restart (the same level, without the start screen) and home (the start
// screen); no pause over an open ad or outside the ride.
#include "ui/pause_menu.hpp"

#include <gtest/gtest.h>

#include <string>

#include "core/ex_time_manager.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "services/ads_manager.hpp"
#include "support/screens_scene.hpp"
#include "ui/ex_ui_manager.hpp"

namespace {

// Shared ground for the pause tests. Each check goes through a fresh lookup of the PauseMenu,
// because restart and home build the game scene again and a kept reference would still point into
// the old one. Menu() dereferences the result directly, so a scene must have been started first.
class Pause : public support::ScreensTest {
protected:
    PauseMenu& Menu() { return *engine.FindObjectOfType<PauseMenu>(); }
    // Puts the state straight to Play instead of tapping the play button; the frame after it lets
    // the menu answer the new state before a test looks at it.
    void Ride() {
        StartGame();
        Gm().state = GameState::Play;
        Frames(1);
    }
    bool ButtonShown() { return Menu().pauseButton->activeInHierarchy(); }
    bool PanelShown() { return Menu().pausePanel->activeInHierarchy(); }
};

TEST_F(Pause, TheButtonShowsOnlyDuringTheRide) {
    StartGame();
    Frames(1);
    EXPECT_FALSE(ButtonShown()) << "start screen";
    Gm().state = GameState::Play;
    Frames(1);
    EXPECT_TRUE(ButtonShown());
    Gm().Win();
    Frames(1);
    EXPECT_FALSE(ButtonShown()) << "level complete";
}

TEST_F(Pause, NothingAdvancesWhilePausedAndAllOfItAfterTheResume) {
    Ride();
    platform::GameObject& mover = engine.CreateGameObject("Mover");
    platform::tween::MoveX(mover.transform(), 10.f, 1.f).SetEase(platform::tween::Ease::Linear);
    bool timerDone = false;
    time_manager_timer::AlongAxis(0, 0.5f).OnComplete([&timerDone] { timerDone = true; });
    // A quarter second lands inside both the 1 s tween and the 0.5 s timer, so each is caught half
    // done.
    Seconds(0.25f);
    const float x = mover.transform().position().x;

    auto& audio = engine.GetModule<platform::audio::AudioModule>();
    // The checks that follow run without a frame in between, so the panel, the button and the
    // audio must all change within this call.
    Menu().PauseButton();
    EXPECT_TRUE(Menu().paused());
    EXPECT_TRUE(PanelShown());
    EXPECT_FALSE(ButtonShown());
    EXPECT_TRUE(audio.gamePaused()) << "music and effects stand still too";
    // Longer than what either has left (0.75 s of the tween, 0.25 s of the timer), so one that
    // still ran would have ended by now.
    Seconds(3.f);
    EXPECT_FLOAT_EQ(mover.transform().position().x, x) << "the tween holds";
    EXPECT_FALSE(timerDone) << "the timer holds";
    EXPECT_FLOAT_EQ(engine.time().timeScale, 0.f);

    Menu().ResumeButton();
    EXPECT_FALSE(PanelShown());
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.f);
    EXPECT_FALSE(audio.gamePaused());
    // 0.25 s before the pause plus 0.3 s now makes 0.55 s, just past the timer's 0.5 s: the time
    // run before the pause still counts.
    Seconds(0.3f);
    EXPECT_TRUE(timerDone);
    EXPECT_TRUE(ButtonShown());
}

TEST_F(Pause, LosingTheFocusPausesAndRegainingItDoesNotResume) {
    Ride();
    engine.SetApplicationFocus(false);
    Frames(1);
    EXPECT_TRUE(Menu().paused());
    engine.SetApplicationFocus(true);
    Seconds(1.f);
    EXPECT_TRUE(Menu().paused()) << "the player resumes when ready";
    EXPECT_TRUE(PanelShown());
}

TEST_F(Pause, AFocusLossOverBeforeTheNextFrameStillPauses) {
    Ride();
    // With no frame between loss and return, code that only looked at the current focus once per
    // frame would miss the loss.
    engine.SetApplicationFocus(false);  // a hidden page runs no frames until it is shown again
    engine.SetApplicationFocus(true);
    Frames(1);
    EXPECT_TRUE(Menu().paused());
}

TEST_F(Pause, OutsideTheRideThereIsNothingToPause) {
    StartGame();
    Frames(1);
    // Called directly although the button is hidden here, so the refusal has to come from the menu
    // itself.
    Menu().PauseButton();
    engine.SetApplicationFocus(false);
    Frames(1);
    EXPECT_FALSE(Menu().paused()) << "start screen";
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.f);
}

TEST_F(Pause, AnOpenAdHoldsTheGameItselfAndIsNotFought) {
    support::ScreensOptions o;
    o.ads = true;
    StartGame(o);
    Seconds(0.3f);  // the interstitial has loaded
    Gm().state = GameState::Play;
    AdsManager::GetInstance()->ShowIntersititialAD();
    Frames(2);
    // Both asserts set the ground: the time scale is already 0 through the ad, so the checks below
    // read paused() and the panel instead, which tell the menu's own pause apart.
    ASSERT_TRUE(AdsManager::GetInstance()->IsShowingAd());
    ASSERT_FLOAT_EQ(engine.time().timeScale, 0.f) << "the ad holds the game";
    Menu().PauseButton();
    engine.SetApplicationFocus(false);
    Frames(1);
    EXPECT_FALSE(Menu().paused());
    EXPECT_FALSE(PanelShown());
}

// One row per way out of the pause; the member pointer lets a single test body press either
// button.
struct LeaveCase {
    const char* name;
    void (PauseMenu::*button)();
    bool startScreen;  // the new scene waits on its play button
};
// WithParamInterface adds only the parameter, since Pause already brings the test base class.
class PauseLeave : public Pause, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(PauseLeave, ReloadsTheSameLevelRunningAgain) {
    const LeaveCase c = GetParam();
    // Stored before the scene starts, and not the first level, so a button that reset the level or
    // moved it on would be noticed.
    engine.settings().SetInt("level", 2);
    Ride();
    Menu().PauseButton();
    // Taken after Ride() has built its scene, so that exactly one more build means one reload.
    const int builds = gameSceneBuilds;
    (Menu().*c.button)();
    Seconds(1.f);
    ASSERT_EQ(gameSceneBuilds, builds + 1);
    EXPECT_EQ(StoredLevel(), 2);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.f);
    EXPECT_EQ(Ui().playButton->activeInHierarchy(), c.startScreen);
    EXPECT_FALSE(Menu().paused());
}

INSTANTIATE_TEST_SUITE_P(Buttons, PauseLeave,
                         ::testing::Values(LeaveCase{"RestartSkipsTheStartScreen", &PauseMenu::RestartButton, false},
                                           LeaveCase{"HomeShowsTheStartScreen", &PauseMenu::HomeButton, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
