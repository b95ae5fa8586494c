// The rider's own contacts: obstacles on both "AtmPushbackAB" paths, the
// multiplier steps before and during the finish, the finish line on both
// "FinishAnimationAB" paths, the loss with nothing carried, and the pile 1.6 s
// after the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics/physics.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "run/ex_game_manager.hpp"
#include "run/multiplier.hpp"
#include "run/player_runner_controller.hpp"
#include "services/ads_manager.hpp"
#include "support/finish_scene.hpp"
#include "support/game_test.hpp"

namespace {

// Calls the rider's trigger handlers directly, so a contact happens exactly where a test puts it
// and does not depend on the physics step finding an overlap. scene is declared before gm because
// gm refers into it.
class RiderContactsTest : public support::GameTest {
protected:
    RiderContactsTest() : scene(engine), gm(scene.gm) {
        // One frame goes by before Play is set, so the scene's objects have had a first update by
        // the time a test makes contact.
        Frames(1);
        gm.state = EX_GameManager::STATE::Play;
    }
    // The object must carry a BoxCollider: the component is dereferenced without a check.
    void Enter(platform::GameObject& go) { scene.rider.OnTriggerEnter(*go.GetComponent<platform::BoxCollider>()); }
    void Exit(platform::GameObject& go) { scene.rider.OnTriggerExit(*go.GetComponent<platform::BoxCollider>()); }
    // Counts log lines that contain the text anywhere, so a prefix such as "MONEY HS = " matches
    // whatever number follows it.
    int Count(const std::string& line) const {
        const auto lines = LogLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(line) != std::string::npos; }));
    }
    glm::vec3 RiderAt() const { return scene.riderObject.transform().position(); }

    support::FinishScene scene;
    EX_GameManager& gm;
};

// ---------------------------------------------------------------- obstacles

struct ObstacleCase {
    const char* name;
    const char* tag;
    int atmPushback;  // stored "AtmPushbackAB"; -1: none (the default 0)
    // True when the rider is thrown back, false when the obstacle sinks out of the way.
    bool pushedBack;
};
class RiderObstacles : public RiderContactsTest, public ::testing::WithParamInterface<ObstacleCase> {};

TEST_P(RiderObstacles, PushBackOrMakeWay) {
    const ObstacleCase c = GetParam();
    // The rider already exists at this point, so the setting has to take effect at the contact,
    // unlike the tunables it reads at creation. A negative value stores nothing and leaves the
    // default in force.
    if (c.atmPushback >= 0) engine.settings().SetInt("AtmPushbackAB", c.atmPushback);
    scene.riderObject.transform().SetPosition({1.f, 0.f, 59.5f});
    // Moving forward at contact tells the two outcomes apart: a push-back stops the rider at once,
    // a cleared path leaves this velocity untouched.
    scene.rider.body()->SetVelocity({0.f, 0.f, 8.f});
    platform::GameObject& obstacle = scene.MakeThing(c.tag, {1.f, 0.f, 60.f});
    Enter(obstacle);
    if (c.pushedBack) {
        EXPECT_EQ(scene.rider.body()->velocity(), glm::vec3(0.f));
        // Just over the 1.5 s the push-back takes. It ends at 60 - 10 = 50, measured from the
        // obstacle and not from the rider's 59.5.
        Seconds(1.6f);
        EXPECT_NEAR(RiderAt().z, 50.f, 0.05f);  // 10 units before the obstacle
        EXPECT_NEAR(obstacle.transform().position().y, 0.f, 1e-5f);
        EXPECT_TRUE(obstacle.GetComponent<platform::BoxCollider>()->enabled());
    } else {
        EXPECT_EQ(scene.rider.body()->velocity(), glm::vec3(0.f, 0.f, 8.f));  // rides on
        // Switched off in the same call, before the obstacle has moved, so it cannot be hit again
        // while it sinks.
        EXPECT_FALSE(obstacle.GetComponent<platform::BoxCollider>()->enabled());
        // Two samples show a movement and not a jump: after 0.1 s it is still above -3, after 0.25
        // s it has arrived.
        Seconds(0.1f);
        EXPECT_GT(obstacle.transform().position().y, -3.f);
        Seconds(0.15f);
        EXPECT_NEAR(obstacle.transform().position().y, -3.f, 1e-5f);
    }
}

// The setting matters for the "Atm" tag alone, and there just the value 1 pushes back: 2 behaves
// like 0. Cards and hands push back under both values.
INSTANTIATE_TEST_SUITE_P(
    Tags, RiderObstacles,
    ::testing::Values(ObstacleCase{"AtmPushbackOne", "Atm", 1, true}, ObstacleCase{"AtmPushbackZero", "Atm", 0, false},
                      ObstacleCase{"AtmDefault", "Atm", -1, false}, ObstacleCase{"AtmPushbackTwo", "Atm", 2, false},
                      ObstacleCase{"CardPushbackZero", "CreditCard", 0, true},
                      ObstacleCase{"CardPushbackOne", "CreditCard", 1, true},
                      ObstacleCase{"HandPushbackZero", "hand", 0, true}, ObstacleCase{"HandPushbackOne", "hand", 1, true}),
    [](const auto& info) { return std::string(info.param.name); });

// The rider is at rest, so a position that is exactly equal after half a second rules out a
// push-back as well as a slow drift.
TEST_F(RiderContactsTest, AnUnlistedTagDoesNothing) {
    platform::GameObject& gate = scene.MakeThing("Change", {1.f, 0.f, 160.f});
    const glm::vec3 before = RiderAt();
    Enter(gate);
    Exit(gate);
    Seconds(0.5f);
    EXPECT_EQ(RiderAt(), before);
    EXPECT_FALSE(scene.rider.reachedFinish());
}

// ---------------------------------------------------------------- steps

TEST_F(RiderContactsTest, AStepTouchedBeforeTheFinishLightsButIsNotPressed) {
    Multiplier& step = scene.MakeStep({0.f, 1.f, 100.f});
    Frames(1);
    Enter(step.gameObject());
    // The hit flag is set even though no press starts. It is what later stops a press during the
    // finish, so an early touch uses up the step.
    EXPECT_TRUE(step.hit);
    EXPECT_EQ(step.material()->color, step.mainColorValue());
    Seconds(0.3f);
    EXPECT_NEAR(step.transform().position().z, 100.f, 1e-5f);
    // Leaving it leaves it in its place: it was never pressed in.
    Exit(step.gameObject());
    Seconds(0.3f);
    EXPECT_NEAR(step.transform().position().z, 100.f, 1e-5f);
    // Reached again during the finish: already hit, so not pressed; the exit keeps it in place.
    gm.finishLine = true;
    Enter(step.gameObject());
    Seconds(0.3f);
    EXPECT_NEAR(step.transform().position().z, 100.f, 1e-5f);
    Exit(step.gameObject());
    Seconds(0.3f);
    EXPECT_NEAR(step.transform().position().z, 100.f, 1e-5f);
}

// The rising column often carries the rider through a step in less than the
// press's 0.2 s: the step still ends where it started, however early the
// rider leaves it.
class RiderLeavesAPressedStep : public RiderContactsTest, public ::testing::WithParamInterface<int> {};

// Enter starts a press of 1 unit and Exit sends the step back. If the return were measured from
// wherever the press had got to, an early exit would leave the step off its place.
TEST_P(RiderLeavesAPressedStep, ItEndsInItsPlace) {
    Multiplier& step = scene.MakeStep({0.f, 4.f, 168.25f});
    Frames(1);
    gm.finishLine = true;
    Enter(step.gameObject());
    // Zero frames means that both handlers run with no update between them, before the press has
    // moved at all.
    Frames(GetParam());
    Exit(step.gameObject());
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(step.transform().position().z, 168.25f);
}

// The press lasts 12 frames at 60 per second, so 11 leaves just before it ends and 13 just after;
// the smaller values cut it off early.
INSTANTIATE_TEST_SUITE_P(Frames, RiderLeavesAPressedStep, ::testing::Values(0, 1, 3, 6, 11, 13),
                         [](const auto& info) { return "After" + std::to_string(info.param) + "Frames"; });

TEST_F(RiderContactsTest, AStepTouchedDuringTheFinishIsPressedAndComesBack) {
    Multiplier& step = scene.MakeStep({0.f, 4.f, 168.f});
    Frames(1);
    // An untouched step is grey, which makes the colour check after the contact meaningful.
    EXPECT_EQ(step.material()->color, step.greyColor);
    gm.finishLine = true;
    Enter(step.gameObject());
    EXPECT_EQ(step.material()->color, step.mainColorValue());
    Seconds(0.3f);
    // Pressed in by 1 unit, from 168 to 167; the exit below brings it back to 168.
    EXPECT_NEAR(step.transform().position().z, 167.f, 1e-5f);
    Exit(step.gameObject());
    Seconds(0.3f);
    EXPECT_NEAR(step.transform().position().z, 168.f, 1e-5f);
    EXPECT_EQ(step.material()->color, step.mainColorValue());  // keeps its colour
}

// Without the hit check an exit would start a return movement for a step that was never pressed.
TEST_F(RiderContactsTest, LeavingAStepNotYetHitDoesNothing) {
    Multiplier& step = scene.MakeStep({0.f, 4.f, 168.f});
    Frames(1);
    Exit(step.gameObject());
    Seconds(0.3f);
    EXPECT_NEAR(step.transform().position().z, 168.f, 1e-5f);
    EXPECT_EQ(step.material()->color, step.greyColor);
}

// ---------------------------------------------------------------- finish line

struct FinishCase {
    const char* name;
    int finishAnimation;  // stored "FinishAnimationAB"; -1: none (the default 0)
    bool show;            // the finish machine sends notes out
};
class RiderFinish : public RiderContactsTest, public ::testing::WithParamInterface<FinishCase> {};

// Follows one crossing in time: what must be true inside the contact call itself, then the rider
// centred on the track, then the pile built by a delayed step. No frame runs before the first
// group of checks.
TEST_P(RiderFinish, StopsThePreparesThePileAndBuildsIt1Point6SecondsLater) {
    const FinishCase c = GetParam();
    if (c.finishAnimation >= 0) engine.settings().SetInt("FinishAnimationAB", c.finishAnimation);
    gm.handScore = 20.f;
    gm.atmCollectedMoney = 5.f;
    // Some sideways speed is included so that the stop is seen to clear x as well as z.
    scene.rider.body()->SetVelocity({0.5f, 0.f, 8.f});
    scene.rider.anim->SetBool("Run", true);
    Enter(scene.finishLine);
    EXPECT_TRUE(scene.rider.reachedFinish());
    EXPECT_EQ(scene.rider.body()->velocity(), glm::vec3(0.f));
    EXPECT_FALSE(scene.rider.anim->GetBool("Run"));
    EXPECT_TRUE(scene.rider.anim->GetBool("Idle"));
    EXPECT_EQ(gm.moneyAtm.size(), 20u);  // the pile notes exist from the line on
    EXPECT_EQ(scene.rewardLabel.text, "60");
    EXPECT_EQ(Count("girdi"), c.show ? 1 : 0);
    // When notes are sent out they start at the machine's first child; otherwise they wait at the
    // origin until the pile is built.
    const glm::vec3 slot = scene.finishMachine.transform().GetChild(0)->position();
    EXPECT_EQ(gm.moneyAtm[0]->transform().position(), c.show ? slot : glm::vec3(0.f));

    Seconds(0.25f);
    EXPECT_NEAR(RiderAt().x, 0.f, 1e-5f);
    // A second contact with the line changes nothing.
    Enter(scene.finishLine);
    EXPECT_EQ(gm.moneyAtm.size(), 20u);

    // 0.25 + 1.3 = 1.55 s is just short of the 1.6 s delay, and the 0.1 s below passes it, so the
    // two groups of checks bracket the moment.
    Seconds(1.3f);  // 1.55 s
    EXPECT_FALSE(gm.finishLine);
    EXPECT_EQ(gm.counter, 0);
    Seconds(0.1f);
    EXPECT_TRUE(gm.finishLine);
    EXPECT_EQ(gm.counter, 20);
    // The rider is attached to the first pile note, so it moves along with the pile from here on.
    EXPECT_EQ(scene.riderObject.transform().parent(), &gm.moneyAtm[0]->transform());
}

INSTANTIATE_TEST_SUITE_P(Settings, RiderFinish,
                         ::testing::Values(FinishCase{"Default", -1, false}, FinishCase{"Zero", 0, false},
                                           FinishCase{"One", 1, true},
                                           // The notes' belt hand-off treats 2 like 1; the line does not.
                                           FinishCase{"Two", 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// handScore and noteInStack are the two things that can count as carried; lost is the outcome
// expected from them together.
struct LossCase {
    const char* name;
    int finishAnimation;
    float handScore;
    bool noteInStack;
    bool lost;
};
class RiderFinishOutcome : public RiderContactsTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(RiderFinishOutcome, NothingCarriedLosesAtOnceWithTheMachinePrepared) {
    const LossCase c = GetParam();
    std::vector<AdsType> impressions;
    // The sink refers to the local vector above, so it has to be removed before this test returns.
    // A fatal assertion or early return before that would leave a dangling reference behind for
    // later tests.
    AdsManager::SetImpressionSink([&](AdsType t) { impressions.push_back(t); });
    engine.CreateGameObject("Ads").AddComponent<AdsManager>();
    engine.settings().SetInt("FinishAnimationAB", c.finishAnimation);
    gm.handScore = c.handScore;
    gm.atmCollectedMoney = 12.f;
    // A bare object without a HitCheck: being in the list is enough to count as carried.
    if (c.noteInStack) gm.moneys.emplace_back(&engine.CreateGameObject("note"));
    Enter(scene.finishLine);
    // The finish machine is prepared on both outcomes.
    EXPECT_EQ(Count("MONEY HS = "), 1);
    EXPECT_EQ(Count("girdi"), c.finishAnimation == 1 ? 1 : 0);
    // Read straight after the contact with no frame between, so the loss may not wait for the
    // delayed step.
    EXPECT_EQ(gm.state, c.lost ? EX_GameManager::STATE::Lose : EX_GameManager::STATE::Play);
    // A loss is followed by an interstitial (its impression is reported whether or not one is ready).
    EXPECT_EQ(impressions, c.lost ? std::vector<AdsType>{AdsType::intersteial} : std::vector<AdsType>{});
    AdsManager::SetImpressionSink(nullptr);
    // Past the 1.6 s delay. A run that is not lost but has moneyHs at 0 gets no finish phase, yet
    // it still has to reach Win below.
    Seconds(1.7f);
    EXPECT_EQ(gm.finishLine, !c.lost && gm.moneyHs > 0);
    EXPECT_EQ(gm.counter, static_cast<int>(gm.moneyAtm.size()));
    Seconds(5.f);
    EXPECT_EQ(gm.state, c.lost ? EX_GameManager::STATE::Lose : EX_GameManager::STATE::Win);
}

// Losing takes an empty stack and a score of zero or less. A single note saves a score of 0, and
// 0.5 saves an empty stack, so the score must not be cut to a whole number before the test.
INSTANTIATE_TEST_SUITE_P(
    Carried, RiderFinishOutcome,
    ::testing::Values(LossCase{"EmptyZero", 0, 0.f, false, true}, LossCase{"EmptyZeroShow", 1, 0.f, false, true},
                      LossCase{"EmptyNegative", 0, -2.f, false, true},
                      LossCase{"NoteLeftScoreZero", 0, 0.f, true, false},
                      LossCase{"ScoreBelowOne", 0, 0.5f, false, false}, LossCase{"Score", 1, 7.f, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
