// StageUIManager in the screens template: the row built at the level start
// (labels, offsets, centring, the first stage in play), its progress through
// NextStage and Finish, and the short rows (one stage, none).
#include "ui/stage_ui_manager.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "run/ex_game_manager.hpp"
#include "support/screens_scene.hpp"

namespace {

// Starts the game in the screens scene and reads the stage row back from its objects: pictures,
// labels and positions. The stage count goes in through the options before StartGame, which builds
// the row. Tests then step it through the game manager, which can also win the level, or directly
// on the row. The row pointer is kept from its first use, so that use must come before a win.
class StageRow : public support::ScreensTest {
protected:
    // The row is found while the in-play interface is up; the win closes it.
    StageUIManager& Row() {
        // This Row() hides the base's, so the base is named in full; a plain Row() here would call
        // itself without end.
        if (!row) row = &support::ScreensTest::Row();
        return *row;
    }
    StageUIManager* row = nullptr;
    // One sprite path for each indicator, in row order, so a single comparison checks both their
    // number and their progress.
    std::vector<std::string> Pictures() {
        std::vector<std::string> out;
        for (const auto& ind : Row().indicators()) out.push_back(ind->GetComponent<platform::ui::Image>()->sprite);
        return out;
    }
    // Relies on the text sitting on the indicator's first child.
    std::string Label(size_t i) {
        return Row().indicators()[i]->transform().GetChild(0)->gameObject().GetComponent<platform::ui::Text>()->text;
    }
    float X(size_t i) { return Row().indicators()[i]->GetComponent<platform::ui::RectTransform>()->anchoredPosition.x; }
    float RowX() { return Row().GetComponent<platform::ui::RectTransform>()->anchoredPosition.x; }
    const std::string todo = "textures/ui/stage_todo.png";
    const std::string done = "textures/ui/stage_done.png";
    const std::string now = "textures/ui/stage_current.png";
};

TEST_F(StageRow, ThreeStagesAreLabelledSpacedCentredAndAdvance) {
    support::ScreensOptions o;
    o.stageCount = 3;
    StartGame(o);
    ASSERT_EQ(Row().indicators().size(), 3u) << "built at the level start";
    EXPECT_EQ(Label(0), "1");
    EXPECT_EQ(Label(1), "2");
    EXPECT_EQ(Label(2), "3");
    EXPECT_FLOAT_EQ(X(0), 0.f);
    EXPECT_FLOAT_EQ(X(1), 30.f);
    EXPECT_FLOAT_EQ(X(2), 60.f);
    // The indicators span 0 to 60, so moving the row by half of that, -30, centres them.
    EXPECT_FLOAT_EQ(RowX(), -30.f);
    for (const auto& ind : Row().indicators()) EXPECT_EQ(&ind->transform().parent()->gameObject(), &Row().gameObject());
    EXPECT_EQ(Pictures(), (std::vector<std::string>{now, todo, todo}));

    Gm().NextStage();
    EXPECT_EQ(Pictures(), (std::vector<std::string>{done, now, todo}));
    Gm().NextStage();
    EXPECT_EQ(Pictures(), (std::vector<std::string>{done, done, now}));
    EXPECT_EQ(Gm().state, GameState::Pause);
    // No fourth stage exists, so this step marks the last picture done and wins, while
    // currentStage stays at 2, the last index.
    Gm().NextStage();
    EXPECT_EQ(Pictures(), (std::vector<std::string>{done, done, done}));
    EXPECT_EQ(Gm().state, GameState::Win) << "the last stage wins the level";
    EXPECT_EQ(Gm().currentStage(), 2);
}

// With default options there is one stage. Its span is 0, so the row is not shifted.
TEST_F(StageRow, OneStageStaysWhereItIsAndFinishes) {
    StartGame();
    ASSERT_EQ(Row().indicators().size(), 1u);
    EXPECT_EQ(Label(0), "1");
    EXPECT_FLOAT_EQ(RowX(), 0.f);
    EXPECT_EQ(Pictures(), std::vector<std::string>{now});
    Row().Finish();
    EXPECT_EQ(Pictures(), std::vector<std::string>{done});
}

TEST_F(StageRow, NoStagesBuildNothingAndNothingBreaks) {
    support::ScreensOptions o;
    o.stageCount = 0;
    StartGame(o);
    EXPECT_TRUE(Row().indicators().empty());
    EXPECT_FLOAT_EQ(RowX(), 0.f);
    // With no indicators both steps must do nothing, and the stage in play stays 0.
    Row().NextStage();
    Row().Finish();
    EXPECT_EQ(Row().stageInPlay(), 0);
}

TEST_F(StageRow, ASecondBuildAndStepsPastTheEndChangeNothing) {
    support::ScreensOptions o;
    o.stageCount = 2;
    StartGame(o);
    // StartGame has already built the row, so this call must neither add two more indicators nor
    // shift the row again from -15.
    Row().StartStageUIManager();
    EXPECT_EQ(Row().indicators().size(), 2u);
    EXPECT_FLOAT_EQ(RowX(), -15.f);
    Row().NextStage();
    Row().NextStage();  // no third stage
    EXPECT_EQ(Row().stageInPlay(), 1);
    // Stepping past the end leaves the last stage current; in the one-stage test it is Finish that
    // marks it done.
    EXPECT_EQ(Pictures(), (std::vector<std::string>{done, now}));
}

}  // namespace
