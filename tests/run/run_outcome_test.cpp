// EX_GameManager's run start and outcome: the haptics switch restored before
// the first frame, Win and Lose once, NextStage through three stages.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "analytics/analytics_manager.hpp"
#include "platform/services/recording_analytics.hpp"
#include "run/ex_game_manager.hpp"
#include "support/screens_scene.hpp"
#include "ui/ex_ui_manager.hpp"

namespace {

using platform::HapticKind;

struct HapticsCase {
    const char* name;
    int stored;  // -1: nothing stored
    bool on;
};
class HapticsAtStart : public support::ScreensTest, public ::testing::WithParamInterface<HapticsCase> {};

TEST_P(HapticsAtStart, StoredSwitchIsRestoredAndStoredBack) {
    const HapticsCase c = GetParam();
    if (c.stored >= 0) engine.settings().SetInt("HapticsActive", c.stored);
    StartGame();
    EXPECT_EQ(platform::Services::haptics().active(), c.on);
    EXPECT_EQ(engine.settings().GetInt("HapticsActive", -1), c.on ? 1 : 0);
    EXPECT_EQ(Gm().state, GameState::Pause);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.f);
    EXPECT_FLOAT_EQ(Gm().followDelayValue(), 0.3f);
}

INSTANTIATE_TEST_SUITE_P(Stored, HapticsAtStart,
                         ::testing::Values(HapticsCase{"None", -1, true}, HapticsCase{"One", 1, true},
                                           HapticsCase{"Zero", 0, false}, HapticsCase{"Two", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// With an analytics reporter that outlives the loads, counting level ends.
class RunOutcome : public support::ScreensTest {
protected:
    RunOutcome() {
        analytics = &platform::Services::Install(std::make_unique<platform::RecordingAnalytics>());
        platform::GameObject& go = engine.CreateGameObject("Analytics");
        go.AddComponent<AnalyticsManager>();
        engine.DontDestroyOnLoad(go);
    }
    int LevelEnds() const {
        int n = 0;
        for (const auto& e : analytics->events()) n += e.name == platform::AnalyticsSdk::kEventLevelEnd;
        return n;
    }
    platform::RecordingAnalytics* analytics = nullptr;
};

TEST_F(RunOutcome, WinAfterALossChangesNothing) {
    engine.settings().SetInt("level", 3);
    StartGame();
    Gm().Lose();
    Gm().Win();
    EXPECT_EQ(LevelEnds(), 0);  // the first loss reports no level end
    EXPECT_EQ(Gm().state, GameState::Lose);
    EXPECT_EQ(StoredLevel(), 3);
    EXPECT_EQ(haptics->count(HapticKind::Success), 0);
    EXPECT_FALSE(Ui().levelCompletePanel->activeInHierarchy());
    EXPECT_FALSE(Ui().confetti->activeInHierarchy());
}

TEST_F(RunOutcome, LoseAfterAWinLeavesTheWin) {
    StartGame();
    Gm().Win();
    Gm().Lose();
    EXPECT_EQ(LevelEnds(), 1);
    EXPECT_EQ(Gm().state, GameState::Win);
    EXPECT_EQ(haptics->count(HapticKind::Failure), 0);
    EXPECT_FALSE(Ui().gameOverPanel->activeInHierarchy());
    EXPECT_TRUE(Ui().levelCompletePanel->activeInHierarchy());
}

TEST_F(RunOutcome, ASecondWinDoesNotRunTheWinAgain) {
    StartGame();
    Gm().Win();
    Gm().Win();
    EXPECT_EQ(StoredLevel(), 1);
    EXPECT_EQ(haptics->count(HapticKind::Success), 1);
}

TEST_F(RunOutcome, ThreeStagesAdvanceTwiceThenWin) {
    support::ScreensOptions o;
    o.stageCount = 3;
    StartGame(o);
    Gm().NextStage();
    EXPECT_EQ(Gm().currentStage(), 1);
    EXPECT_EQ(Gm().state, GameState::Pause);
    Gm().NextStage();
    EXPECT_EQ(Gm().currentStage(), 2);
    EXPECT_EQ(Gm().state, GameState::Pause);
    Gm().NextStage();
    EXPECT_EQ(Gm().currentStage(), 2);
    EXPECT_EQ(Gm().state, GameState::Win);
    EXPECT_EQ(LevelEnds(), 2);  // one per stage that another follows
    EXPECT_EQ(StoredLevel(), 1);
}

}  // namespace
