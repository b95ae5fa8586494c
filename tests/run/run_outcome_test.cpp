// EX_GameManager's run start and outcome: the haptics switch restored before
// the first frame, Win and Lose once, each run's level end logged once at its
// outcome, NextStage through three stages.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "analytics/analytics_manager.hpp"
#include "platform/audio/audio_module.hpp"
#include "platform/services/recording_analytics.hpp"
#include "run/ex_game_manager.hpp"
#include "support/screens_scene.hpp"
#include "support/stack_scene.hpp"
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

// The sound switches: applied as stored at the start (1 on, anything else
// off), never written back there; SetSound / SetMusic store and switch.
struct SoundCase {
    const char* name;
    int sound, music;  // stored values; -1: nothing stored
    bool soundOn, musicOn;
};
class SoundAtStart : public support::ScreensTest, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundAtStart, StoredSwitchesAreAppliedAsStored) {
    const SoundCase c = GetParam();
    if (c.sound >= 0) engine.settings().SetInt("SoundActive", c.sound);
    if (c.music >= 0) engine.settings().SetInt("MusicActive", c.music);
    StartGame();
    const auto& audio = engine.GetModule<platform::audio::AudioModule>();
    EXPECT_EQ(audio.soundActive(), c.soundOn);
    EXPECT_EQ(audio.musicActive(), c.musicOn);
    EXPECT_EQ(engine.settings().GetInt("SoundActive", -1), c.sound);
    Gm().SetSound(!c.soundOn);
    Gm().SetMusic(!c.musicOn);
    EXPECT_EQ(audio.soundActive(), !c.soundOn);
    EXPECT_EQ(engine.settings().GetInt("SoundActive", -1), c.soundOn ? 0 : 1);
    EXPECT_EQ(engine.settings().GetInt("MusicActive", -1), c.musicOn ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(Stored, SoundAtStart,
                         ::testing::Values(SoundCase{"None", -1, -1, true, true}, SoundCase{"BothOn", 1, 1, true, true},
                                           SoundCase{"SoundOff", 0, 1, false, true}, SoundCase{"MusicOff", 1, 0, true, false},
                                           SoundCase{"TwoIsOff", 2, 2, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

class RunStart : public support::GameTest {};

// The game manager on its own (a scene without the level catalogue, which
// sets it too): its start runs time at full speed whatever was left before.
TEST_F(RunStart, TimeRunsAtFullSpeedWhateverTheSceneBeforeLeft) {
    support::StackScene scene(engine);
    engine.time().SetTimeScale(0.5f);
    Frames(1);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.f);
}

// With an analytics reporter that outlives the loads, counting level ends.
class RunOutcome : public support::ScreensTest {
protected:
    RunOutcome() {
        analytics = &platform::Services::Install(std::make_unique<platform::RecordingAnalytics>());
        platform::GameObject& go = engine.CreateGameObject("Analytics");
        go.AddComponent<AnalyticsManager>();
        engine.DontDestroyOnLoad(go);
    }
    int LevelEnds() const { return static_cast<int>(LevelEndNumbers().size()); }
    // The "level_num" of every level end logged, in order.
    std::vector<int> LevelEndNumbers() const {
        std::vector<int> out;
        for (const auto& e : analytics->events())
            if (e.name == platform::AnalyticsSdk::kEventLevelEnd) out.push_back(e.intValue);
        return out;
    }
    platform::RecordingAnalytics* analytics = nullptr;
};

TEST_F(RunOutcome, WinAfterALossChangesNothing) {
    engine.settings().SetInt("level", 3);
    StartGame();
    Gm().Lose();
    Gm().Win();
    EXPECT_EQ(LevelEndNumbers(), std::vector<int>{3});  // the loss's, not the win's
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
    EXPECT_EQ(LevelEnds(), 1);  // the win's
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
    EXPECT_EQ(LevelEnds(), 3);  // one per stage that another follows, then the level's own
    EXPECT_EQ(StoredLevel(), 1);
}

// Every run logs its level end once, at its outcome, with the level number:
// a funnel from level start to level end counts each run.
struct OutcomeCase {
    const char* name;
    std::vector<bool> calls;  // true: Win, false: Lose, in order
};
class LevelEndOnce : public RunOutcome, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(LevelEndOnce, AtTheRunsOutcomeWithItsLevel) {
    engine.settings().SetInt("level", 2);
    StartGame();
    EXPECT_EQ(LevelEnds(), 0) << "not before the outcome";
    for (const bool win : GetParam().calls) win ? Gm().Win() : Gm().Lose();
    EXPECT_EQ(LevelEndNumbers(), std::vector<int>{2});
}

INSTANTIATE_TEST_SUITE_P(Outcomes, LevelEndOnce,
                         ::testing::Values(OutcomeCase{"Win", {true}}, OutcomeCase{"Lose", {false}},
                                           OutcomeCase{"LoseTwice", {false, false}},
                                           OutcomeCase{"WinThenLose", {true, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
