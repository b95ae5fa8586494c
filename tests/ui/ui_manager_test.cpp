// UIManager through the game's screens template: the level-complete timeline
// (stars, their bursts and pulses, the next-level button), the revive
// countdown left alone, skipped and revived, the play button, the level
// labels, and the progress slider's arithmetic.
#include "ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include <limits>

#include <string>

#include "levels/ex_level_manager.hpp"
#include "platform/ui/image.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"
#include "support/screens_scene.hpp"
#include "ui/ex_ui_manager.hpp"

namespace {

using platform::HapticKind;

// Base for the tests that may start from the fixture's own stored level. Suites that choose the
// level themselves derive from ScreensTest instead, because the setting has to be written before
// StartGame builds the scene.
class Screens : public support::ScreensTest {
protected:
    void SetUp() override { StartGame(); }
    // An unset reference counts as not shown. The hierarchy's state is asked, not the object's own
    // flag, so something switched on under a closed panel still counts as hidden.
    bool On(const platform::Ref<platform::GameObject>& go) { return go && go->activeInHierarchy(); }
    int StarsShown() {
        int n = 0;
        for (const auto& s : Ui().stars) n += On(s) ? 1 : 0;
        return n;
    }
    int BurstsShown() {
        int n = 0;
        for (const auto& s : Ui().starParticles) n += On(s) ? 1 : 0;
        return n;
    }
    // Frames of 1/60 s up to (and including) the first one whose clock passes `t`
    // seconds since `start` (the frame clock of the call).
    void RunTo(float start, float t) {
        while (engine.time().time - start < t - 1e-4f) Frames(1);
    }
};

// One moment of the level-complete screen after ShowLevelCompletePanel(3),
// checked just before and just after it.
struct Moment {
    const char* name;
    // The test looks 0.03 s before and 0.03 s after this time, so two moments have to lie more
    // than 0.06 s apart to be told from each other.
    float at;       // s from the call
    int stars;      // shown from `at` on (one fewer before)
    // A running total like the stars, so a row in which no burst starts repeats the number of the
    // row above.
    int bursts;
    int pulses;     // rigid-impact pulses
    bool next;      // the next-level button
};

class StarTimeline : public Screens, public ::testing::WithParamInterface<Moment> {};

// Each row replays the whole timeline from the call and looks at one moment of it. The absolute
// totals are compared after the moment; the values from before it serve to show that something
// really happened inside the window.
TEST_P(StarTimeline, EachStepComesAtItsMoment) {
    const Moment m = GetParam();
    // Read before the call, so that every offset is measured from the call itself and not from a
    // later frame.
    const float start = engine.time().time;
    Ui().ShowLevelCompletePanel(3);
    // No frame has run yet: the panel swap has to happen inside the call, not in a delayed step.
    EXPECT_TRUE(On(Ui().levelCompletePanel)) << "open at once";
    EXPECT_FALSE(On(Ui().playUi));
    // For the first star this stops at the first frame at or past about 0.27 s, and the later run
    // stops at about 0.33 s. The gap is a few 1/60 s frames wide, which absorbs the rounding of a
    // delay up to the next frame.
    RunTo(start, m.at - 0.03f);
    const int starsBefore = StarsShown(), burstsBefore = BurstsShown(), pulsesBefore = haptics->count(HapticKind::RigidImpact);
    const bool nextBefore = On(Ui().nextLevelButton);
    RunTo(start, m.at + 0.03f);
    EXPECT_EQ(StarsShown(), m.stars);
    EXPECT_EQ(BurstsShown(), m.bursts);
    EXPECT_EQ(haptics->count(HapticKind::RigidImpact), m.pulses);
    EXPECT_EQ(On(Ui().nextLevelButton), m.next);
    // Exactly one thing changed at this moment.
    const int changed = (StarsShown() - starsBefore) + (BurstsShown() - burstsBefore) +
                        (haptics->count(HapticKind::RigidImpact) - pulsesBefore) + (On(Ui().nextLevelButton) != nextBefore);
    // One moment may bring several changes. At 0.7 s the third star, the first burst and its pulse
    // come together, so the sum is 3, while at 0.3 s it is 1. Zero would mean the step had already
    // happened before the window.
    EXPECT_GE(changed, 1);
}

// Stars come every 0.2 s from 0.3 s and bursts every 0.2 s from 0.7 s, each burst with one pulse.
// The button appears at 1.0 s, between the second and the third burst, so it does not wait for the
// bursts to end.
INSTANTIATE_TEST_SUITE_P(ThreeStars, StarTimeline,
                         ::testing::Values(Moment{"FirstStar", 0.3f, 1, 0, 0, false},
                                           Moment{"SecondStar", 0.5f, 2, 0, 0, false},
                                           Moment{"ThirdStarAndFirstBurst", 0.7f, 3, 1, 1, false},
                                           Moment{"SecondBurst", 0.9f, 3, 2, 2, false},
                                           Moment{"NextLevelButton", 1.0f, 3, 2, 2, true},
                                           Moment{"ThirdBurst", 1.1f, 3, 3, 3, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Screens, StarsFadeInAndGrowToFullSize) {
    Ui().ShowLevelCompletePanel(3);
    // Just past the first star's moment at 0.3 s, when its fade and growth have hardly begun.
    Seconds(0.31f);
    platform::GameObject& first = *Ui().stars[0];
    const float alpha = first.GetComponent<platform::ui::Image>()->color.a;
    EXPECT_LT(alpha, 0.5f) << "transparent at once, then fading in";
    EXPECT_LT(first.transform().localScale().x, 0.5f);
    // About 0.81 s after the call. Both tweens have to be finished by now and to have landed
    // exactly on 1.
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(first.GetComponent<platform::ui::Image>()->color.a, 1.f);
    EXPECT_FLOAT_EQ(first.transform().localScale().x, 1.f);
    EXPECT_EQ(Ui().starCount(), 3);
}

// The button's time does not depend on the number of stars: it is the same one second as in the
// three-star timeline.
TEST_F(Screens, NoStarsStillOpensTheScreenAndTheButtonAfterASecond) {
    Ui().ShowLevelCompletePanel(0);
    EXPECT_TRUE(On(Ui().levelCompletePanel));
    // This wait and the next bracket the moment: hidden at about 0.95 s, shown at about 1.05 s.
    Seconds(0.95f);
    EXPECT_FALSE(On(Ui().nextLevelButton));
    Seconds(0.1f);
    EXPECT_TRUE(On(Ui().nextLevelButton));
    // Runs on to about 2.05 s, well past the 1.1 s at which the last burst of a three-star run
    // comes, so the zeros below mean that no step was scheduled.
    Seconds(1.f);
    EXPECT_EQ(StarsShown(), 0);
    EXPECT_EQ(BurstsShown(), 0);
    EXPECT_EQ(haptics->count(HapticKind::RigidImpact), 0);
}

// The countdown lasts 3 s. The waits add up to 1.5, 2.9 and 3.05 s, so the last two stand on
// either side of its end.
TEST_F(Screens, ReviveCountdownLeftAloneEndsInTheGameOverScreen) {
    Ui().ShowRevivePanel();
    EXPECT_TRUE(On(Ui().revivePanel));
    Frames(1);
    // The bar may already have moved in the frame just run, so the check allows a little above
    // zero. OutQuad after 1/60 s of 3 s gives about 0.011.
    EXPECT_LT(Ui().fillbar->fillAmount, 0.05f) << "emptied at once";
    Seconds(1.5f);
    // OutQuad is 1 - (1 - t)^2, so at t = 0.5 the bar stands at 0.75 and not at 0.5. The tolerance
    // covers the frame run before the wait.
    EXPECT_NEAR(Ui().fillbar->fillAmount, 0.75f, 0.03f) << "half way, on the tweens' default OutQuad";
    Seconds(1.4f);
    EXPECT_TRUE(On(Ui().revivePanel));
    EXPECT_FALSE(On(Ui().gameOverPanel));
    Seconds(0.15f);
    EXPECT_FALSE(On(Ui().revivePanel));
    EXPECT_TRUE(On(Ui().gameOverPanel));
    EXPECT_FALSE(On(Ui().playUi));
}

TEST_F(Screens, ASecondCountdownStartsFromAnEmptyBar) {
    Ui().ShowRevivePanel();
    Seconds(1.f);
    Ui().ReviveButton();  // the bar stops part way
    ASSERT_GT(Ui().fillbar->fillAmount, 0.3f);
    Seconds(1.f);
    Ui().ShowRevivePanel();
    Frames(1);
    EXPECT_LT(Ui().fillbar->fillAmount, 0.05f);
}

TEST_F(Screens, SkipOpensTheGameOverScreenOnceAndAtOnce) {
    Ui().ShowRevivePanel();
    Seconds(1.f);
    Ui().SkipButton();
    EXPECT_FALSE(On(Ui().revivePanel));
    EXPECT_TRUE(On(Ui().gameOverPanel));
    // Taken after the skip, as the value the bar has to keep. A tween still running would carry it
    // on towards 1.
    const float fill = Ui().fillbar->fillAmount;
    // Were the countdown's end still to come, it would open the screen again.
    Ui().gameOverPanel->SetActive(false);
    // One second had passed before the skip, so this reaches about 4 s, beyond the countdown's
    // normal end at 3 s.
    Seconds(3.f);
    EXPECT_FALSE(On(Ui().gameOverPanel));
    EXPECT_FLOAT_EQ(Ui().fillbar->fillAmount, fill) << "the countdown stopped";
}

TEST_F(Screens, ReviveClosesTheScreenAndNoGameOverFollows) {
    Ui().ShowRevivePanel();
    Seconds(1.f);
    Ui().ReviveButton();
    EXPECT_FALSE(On(Ui().revivePanel));
    // Long enough for the original 3 s countdown to have ended, had reviving left it running.
    Seconds(3.f);
    EXPECT_FALSE(On(Ui().gameOverPanel));
    EXPECT_TRUE(On(Ui().playUi));
}

TEST_F(Screens, StarsGrowOnAnInQuadCurve) {
    Ui().ShowLevelCompletePanel(1);
    platform::GameObject& star = *Ui().stars[0];
    const float from = star.transform().localScale().x;
    while (!star.activeSelf()) Frames(1);
    Seconds(0.2f);  // half of the 0.4 s growth
    EXPECT_NEAR(star.transform().localScale().x, from + (1.f - from) * 0.25f, 0.05f);
}

TEST_F(Screens, PlayButtonRunsTimeAndLeavesTheScreen) {
    ASSERT_TRUE(On(Ui().playButton));
    // Time is stopped first, so the scale of 1 below can come from nothing but the button.
    engine.time().SetTimeScale(0.f);
    Ui().PlayButton();
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.f);
    EXPECT_FALSE(On(Ui().playButton));
    EXPECT_TRUE(On(Ui().playUi));
}

TEST_F(Screens, EveryLevelLabelShowsTheLevelNumberFromOne) {
    // Asserted before the loop, which would pass without checking anything if the list were empty.
    ASSERT_EQ(Ui().levelTxts.size(), 3u);
    for (const auto& t : Ui().levelTxts) EXPECT_EQ(t->text, "LEVEL 1") << t->gameObject().name;
}

// The labels read the catalogue's level number, which is the stored one
// mended below 0 and kept counting past the end of the list.
struct LabelCase {
    const char* name;
    int stored;  // "level" when the scene loads
    const char* label;
};
class LevelLabels : public support::ScreensTest, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(LevelLabels, ShowTheCataloguesNumberFromOne) {
    const LabelCase c = GetParam();
    // Has to come before StartGame, since the labels are filled from the stored level while the
    // scene starts.
    engine.settings().SetInt("level", c.stored);
    StartGame();
    const EX_LevelManager* catalogue = engine.FindObjectOfType<EX_LevelManager>();
    ASSERT_NE(catalogue, nullptr);
    // Ties the rows to the fixture's list: "TheLast" and "PastTheEnd" mean what they say for this
    // number of levels.
    ASSERT_EQ(catalogue->LevelCount(), support::kScreensLevelCount);
    ASSERT_EQ(Ui().levelTxts.size(), 3u);
    for (const auto& t : Ui().levelTxts) EXPECT_EQ(t->text, c.label) << t->gameObject().name;
    // The mending is done on reading. A stored -3 shows as level 1 yet stays -3 in the settings,
    // and 12 is not pulled back into the list.
    EXPECT_EQ(StoredLevel(), c.stored) << "the start stores nothing";
}

// The label is the stored index plus one: 3 gives 4, and 12 gives 13 although the list has five
// levels. A negative index counts as 0, so -3 gives 1.
INSTANTIATE_TEST_SUITE_P(Stored, LevelLabels,
                         ::testing::Values(LabelCase{"TheFourth", 3, "LEVEL 4"},
                                           LabelCase{"TheLast", support::kScreensLevelCount - 1, "LEVEL 5"},
                                           LabelCase{"PastTheEnd", 12, "LEVEL 13"},
                                           LabelCase{"BelowZero", -3, "LEVEL 1"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Screens, ConfettiComesWithTheCall) {
    EXPECT_FALSE(On(Ui().confetti));
    Ui().ConfettiEnable();
    EXPECT_TRUE(On(Ui().confetti));
}

struct ProgressCase {
    const char* name;
    float player, finish, value;
};
class ProgressBar : public Screens, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(ProgressBar, ValueIsTheShareOfTheRide) {
    const ProgressCase c = GetParam();
    Ui().UpdateProgressBar(c.player, c.finish);
    // The clamped value is compared, which is what the bar can show, whatever raw number was
    // written to the slider.
    EXPECT_FLOAT_EQ(Ui().progressionSlider->clampedValue(), c.value);
}

TEST_F(Screens, TheSliderFollowsTheRideOnlyWhilePlaying) {
    platform::GameObject& riderObject = engine.CreateGameObject("Rider");
    riderObject.SetActive(false);  // only its place is read
    Gm().playerRunnerController = riderObject.AddComponent<PlayerRunnerController>();
    engine.CreateGameObject("Finish").tag = "Finish";
    engine.FindWithTag("Finish")->transform().SetPosition({0.f, 0.f, 100.f});
    Frames(1);  // the ride's 0: where the rider stands now
    Gm().state = GameState::Play;
    riderObject.transform().SetPosition({0.f, 0.f, 50.f});
    Frames(1);
    EXPECT_FLOAT_EQ(Ui().progressionSlider->clampedValue(), 0.5f);
    Gm().state = GameState::Win;
    riderObject.transform().SetPosition({0.f, 5.f, 80.f});  // carried on, up the column
    Frames(1);
    EXPECT_FLOAT_EQ(Ui().progressionSlider->clampedValue(), 0.5f);
}

// The share is player over finish: 40 / 160 = 0.25. 170 / 160 is above 1 and has to show as 1.
// With both at 0 the result has to be 0; a NaN from 0 / 0 would fail, as it equals nothing.
INSTANTIATE_TEST_SUITE_P(Shares, ProgressBar,
                         ::testing::Values(ProgressCase{"Start", 0.f, 160.f, 0.f}, ProgressCase{"Quarter", 40.f, 160.f, 0.25f},
                                           ProgressCase{"Finish", 160.f, 160.f, 1.f},
                                           ProgressCase{"PastTheFinishStaysFull", 170.f, 160.f, 1.f},
                                           ProgressCase{"NoLengthShowsEmpty", 0.f, 0.f, 0.f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// The level-design buttons step the stored level within the catalogue's list
// (the fixture's five levels) and reload; at either end they do nothing.
struct DesignCase {
    const char* name;
    int stored;     // "level" when the scene loads
    bool previous;  // PreviousLevelButtonForLevelDesign, else Next...
    int storedAfter;
    // Whether the press asks for a scene load, seen both as a load pending at once and as a second
    // build of the scene.
    bool reloads;
};
class LevelDesignButtons : public support::ScreensTest, public ::testing::WithParamInterface<DesignCase> {};

TEST_P(LevelDesignButtons, StepWithinTheListOrDoNothing) {
    const DesignCase c = GetParam();
    engine.settings().SetInt("level", c.stored);
    StartGame();
    if (c.previous) Ui().PreviousLevelButtonForLevelDesign();
    else Ui().NextLevelButtonForLevelDesign();
    EXPECT_EQ(StoredLevel(), c.storedAfter);
    // Asked before any frame runs, while a requested load is still pending. The frames after it
    // let the load complete.
    EXPECT_EQ(engine.scenes().loading(), c.reloads);
    Frames(4);
    // StartGame accounts for the first build, so a reload makes it 2 and a press that does nothing
    // leaves it at 1.
    EXPECT_EQ(gameSceneBuilds, c.reloads ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Ends, LevelDesignButtons,
                         ::testing::Values(DesignCase{"PreviousAtTheFirst", 0, true, 0, false},
                                           DesignCase{"PreviousFromTheFourth", 3, true, 2, true},
                                           DesignCase{"NextFromTheFirst", 0, false, 1, true},
                                           DesignCase{"NextToTheLast", support::kScreensLevelCount - 2, false,
                                                      support::kScreensLevelCount - 1, true},
                                           DesignCase{"NextAtTheLast", support::kScreensLevelCount - 1, false,
                                                      support::kScreensLevelCount - 1, false},
                                           // Past the end of the list already, at the highest number: no
                                           // step (one would wrap round to the lowest).
                                           DesignCase{"NextAtTheHighestNumber", std::numeric_limits<int>::max(),
                                                      false, std::numeric_limits<int>::max(), false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
