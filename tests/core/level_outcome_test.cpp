// The common level outcome (GameManager's Start, Win and Lose) on the game's
// screens: the level label before the first frame, the win on the fifth
// level, the loss that stores nothing, level numbers at the ends of an int.
#include "core/level_outcome.hpp"

#include <gtest/gtest.h>

#include <limits>

#include "platform/ui/text.hpp"
#include "run/ex_game_manager.hpp"
#include "support/screens_scene.hpp"
#include "ui/ex_ui_manager.hpp"

namespace {

using platform::HapticKind;

class LevelOutcome : public support::ScreensTest {};

TEST_F(LevelOutcome, TheStartWritesTheLevelIntoEveryLabel) {
    StartGame();
    for (const auto& t : Ui().levelTxts) EXPECT_EQ(t->text, "LEVEL 1");
}

TEST_F(LevelOutcome, WinOnTheFifthLevelStoresFiveAndOpensTheScreenWithThreeStars) {
    engine.settings().SetInt("level", 4);
    StartGame();
    EX_UIManager& ui = Ui();
    for (const auto& t : ui.levelTxts) EXPECT_EQ(t->text, "LEVEL 5");
    Gm().GameManager<EX_GameManager>::Win();
    EXPECT_EQ(StoredLevel(), 5);
    EXPECT_EQ(Gm().state, GameState::Win);
    EXPECT_TRUE(ui.confetti->activeInHierarchy());
    EXPECT_EQ(haptics->count(HapticKind::Success), 1);
    EXPECT_TRUE(ui.levelCompletePanel->activeInHierarchy());
    EXPECT_FALSE(ui.playUi->activeInHierarchy());
    Seconds(1.2f);
    EXPECT_EQ(ui.starCount(), 3);
    for (const auto& s : ui.stars) EXPECT_TRUE(s->activeInHierarchy());
    EXPECT_EQ(haptics->count(HapticKind::RigidImpact), 3);
    EXPECT_FALSE(ui.revivePanel->activeInHierarchy());
}

TEST_F(LevelOutcome, LoseStoresNothingAndOpensTheGameOverScreen) {
    engine.settings().SetInt("level", 2);
    StartGame();
    Gm().GameManager<EX_GameManager>::Lose();
    EXPECT_EQ(StoredLevel(), 2);
    EXPECT_EQ(Gm().state, GameState::Lose);
    EXPECT_EQ(haptics->count(HapticKind::Failure), 1);
    EXPECT_TRUE(Ui().gameOverPanel->activeInHierarchy());
    EXPECT_FALSE(Ui().playUi->activeInHierarchy());
    // No revive is offered: the run ended at the finish line.
    Seconds(3.5f);
    EXPECT_FALSE(Ui().revivePanel->activeInHierarchy());
    EXPECT_FALSE(Ui().levelCompletePanel->activeInHierarchy());
    // The replay loads the same level again: the label reads the same number.
    Ui().ReplayButton();
    Frames(4);
    EXPECT_EQ(gameSceneBuilds, 2);
    for (const auto& t : Ui().levelTxts) EXPECT_EQ(t->text, "LEVEL 3");
}

// Level numbers stop at the ends of an int instead of wrapping round: a win
// at the highest number stores it again (the next start plays that number,
// not LEVEL 1), and the replay's step back at the lowest is its mirror.
TEST_F(LevelOutcome, AWinAtTheHighestNumberStoresItAgain) {
    constexpr int kHighest = std::numeric_limits<int>::max();
    engine.settings().SetInt("level", kHighest);
    StartGame();
    Gm().Win();
    EXPECT_EQ(StoredLevel(), kHighest);
}

TEST_F(LevelOutcome, TheReplaysStepBackAtTheLowestNumberStaysThere) {
    constexpr int kLowest = std::numeric_limits<int>::min();
    StartGame();
    Gm().Win();
    engine.settings().SetInt("level", kLowest);
    Ui().ReplayButton();
    EXPECT_EQ(StoredLevel(), kLowest);
}

}  // namespace
