// The reward board through the finish: blank until the column is built, the
// pile growing while it rises, the reward (pile x the highest lit step) only
// once the rise has ended; and the step labels it reads the multiplier from.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/transform.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "run/ex_game_manager.hpp"
#include "run/multiplier.hpp"
#include "run/player_runner_controller.hpp"
#include "support/finish_scene.hpp"
#include "support/game_test.hpp"
#include "ui/reward_board.hpp"

namespace {

class RewardBoardTest : public support::GameTest {
protected:
    RewardBoardTest() : scene(engine), gm(scene.gm) {
        platform::GameObject& board = engine.CreateGameObject("RewardBoard");
        caption = board.AddComponent<platform::TextMesh>();
        reward = board.AddComponent<RewardBoard>();
        reward->amount = &scene.rewardLabel;
        reward->caption = caption;
        // Off the rider's path: the test lights them itself.
        low = &Step({40.f, 0.f, 0.f}, "x1.5");
        high = &Step({40.f, 2.f, 0.f}, "x3");
        Frames(1);
    }
    Multiplier& Step(glm::vec3 at, const std::string& label) {
        Multiplier& step = scene.MakeStep(at);
        platform::GameObject& l = engine.CreateGameObject("Label");
        l.transform().SetParent(&step.transform(), false);
        l.AddComponent<platform::TextMesh>()->text = label;
        return step;
    }
    // The rider at the line with `hand` in the hand, then the column built.
    void Finish(float hand) {
        gm.handScore = hand;
        gm.UpdateMoneyAtm();
        Frames(1);
        ASSERT_EQ(scene.rewardLabel.text, "") << "nothing shown at the finish line, before the climb";
        scene.rider.SetFinishLine();
        gm.PileMoneys(scene.finishLine.transform(), scene.riderObject.transform());
    }

    support::FinishScene scene;
    EX_GameManager& gm;
    platform::TextMesh* caption = nullptr;
    RewardBoard* reward = nullptr;
    Multiplier* low = nullptr;
    Multiplier* high = nullptr;
};

TEST_F(RewardBoardTest, ShowsThePileGrowingThenTheRewardOnceTheRiseEnds) {
    low->Hit();
    Finish(24.f);  // 24 notes: the column rises 6.9 units in 3 s after a 0.55 s pause
    int last = 0, frames = 0;
    while (frames < 60 * 5) {
        Frames(1);
        ++frames;
        if (reward->phase() == RewardBoard::Phase::Reward) break;
        ASSERT_EQ(reward->phase(), RewardBoard::Phase::Pile) << "frame " << frames;
        EXPECT_EQ(caption->text, "PILE");
        const int shown = std::stoi(scene.rewardLabel.text);
        EXPECT_GE(shown, last) << "the pile only grows, frame " << frames;
        EXPECT_LE(shown, 24);
        last = shown;
    }
    EXPECT_EQ(last, 24) << "the whole pile stands above the ground at the top";
    EXPECT_GE(frames, static_cast<int>((0.55f + 3.f) * 60.f) - 2) << "not before the rise has ended";
    EXPECT_LE(frames, static_cast<int>((0.55f + 3.f) * 60.f) + 3);
    EXPECT_EQ(reward->reward(), 36);  // 24 x 1.5, the only lit step
    EXPECT_EQ(scene.rewardLabel.text, "36");
    EXPECT_EQ(caption->text, "REWARD");
    EXPECT_EQ(scene.rewardLabel.color, reward->rewardColor);
    // A step lit later (or the game manager writing its own text) changes nothing.
    high->Hit();
    scene.rewardLabel.text = "72";
    Frames(2);
    EXPECT_EQ(reward->reward(), 36);
}

TEST_F(RewardBoardTest, TheHighestLitStepCounts) {
    high->Hit();
    low->Hit();
    Finish(3.f);
    Seconds(0.55f + 3.f + 0.1f);
    EXPECT_EQ(reward->reward(), 9);
}

TEST_F(RewardBoardTest, NoStepLitPaysThePileOnce) {
    Finish(5.f);
    Seconds(0.55f + 3.f + 0.1f);
    EXPECT_EQ(reward->reward(), 5);
}

TEST_F(RewardBoardTest, AnEmptyPileLeavesTheBoardBlank) {
    Finish(0.5f);
    Seconds(0.55f + 3.f + 1.2f + 0.2f);
    EXPECT_EQ(reward->phase(), RewardBoard::Phase::Blank);
    EXPECT_EQ(scene.rewardLabel.text, "");
}

}  // namespace
