// The finish column carries the rider up past a tower of multiplier steps,
// one unit apart from the ground up: every step it passes lights and ends
// back in its place, however fast the column rises. A large pile lifts the
// rider several units between two physics steps, past steps it touches at
// neither of them; the largest one climbs 249 units in 3 s.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/physics/box_collider.hpp"
#include "run/ex_game_manager.hpp"
#include "run/finish_piles.hpp"
#include "run/multiplier.hpp"
#include "support/finish_scene.hpp"
#include "support/game_test.hpp"
#include "run/player_runner_controller.hpp"

namespace {

struct RiseCase {
    const char* name;
    float handScore;  // buys the pile: 24 notes, 755, 832
    int steps;        // in the tower, from y 0.45 up
};

class StepTower : public support::GameTest, public ::testing::WithParamInterface<RiseCase> {
protected:
    StepTower() : scene(engine), gm(scene.gm) { Frames(1); }

    support::FinishScene scene;
    EX_GameManager& gm;
};

TEST_P(StepTower, EveryStepPassedLightsAndEndsInItsPlace) {
    const RiseCase c = GetParam();
    constexpr float kStepZ = support::FinishScene::kFinishPlaceZ + 1.f;
    std::vector<Multiplier*> tower;
    for (int k = 0; k < c.steps; ++k) tower.push_back(&scene.MakeStep({0.f, 0.45f + static_cast<float>(k), kStepZ}));
    Frames(1);  // the steps start: grey, their places taken

    gm.handScore = c.handScore;
    gm.state = EX_GameManager::STATE::Play;
    scene.rider.OnTriggerEnter(*scene.finishLine.GetComponent<platform::BoxCollider>());
    Seconds(1.6f + 0.55f + 3.f + 0.5f);  // the column built, risen, and a press's time on
    ASSERT_EQ(gm.moneyHs, static_cast<int>(finish_pile::PileCount(c.handScore)));

    // The rider's box spans 2 units up from its feet.
    const float feet = scene.riderObject.transform().position().y;
    ASSERT_NEAR(feet, 0.3f * static_cast<float>(gm.moneyHs - 1), 0.05f);
    int lit = 0;
    for (int k = 0; k < c.steps; ++k) {
        const Multiplier& step = *tower[static_cast<size_t>(k)];
        const float y = step.transform().position().y;
        if (y + 0.45f + 0.05f >= feet) continue;  // not passed: the rider stands in it (or just on it) or below it
        EXPECT_TRUE(step.hit) << "step " << k + 1 << " at y " << y << " stayed grey";
        EXPECT_EQ(step.material()->color, step.mainColorValue()) << "step " << k + 1;
        EXPECT_FLOAT_EQ(step.transform().position().z, kStepZ) << "step " << k + 1;
        lit += step.hit;
    }
    EXPECT_GT(lit, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Piles, StepTower,
    ::testing::Values(RiseCase{"TwentyFourNotes", 24.f, 12}, RiseCase{"SevenHundredFiftyFive", 755.f, 60},
                      RiseCase{"TheLargest", 2000000.f, 12}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
