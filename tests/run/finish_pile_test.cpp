// The finish pile: the pile count, the notes created at the finish line, the
// show of notes leaving the finish machine, the column built in one frame,
// its rise with the rider on top and the win; short piles; the steps pressed
// in by the game manager; the Multiplier step component.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <glm/gtc/quaternion.hpp>

#include "camera/camera_follow.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "run/ex_game_manager.hpp"
#include "run/finish_piles.hpp"
#include "run/multiplier.hpp"
#include "run/player_runner_controller.hpp"
#include "support/finish_scene.hpp"
#include "support/game_test.hpp"

namespace {

using platform::HapticKind;

// ---------------------------------------------------------------- pile count

struct CountCase {
    const char* name;
    float handScore;
    int pile;
};
class PileCount : public ::testing::TestWithParam<CountCase> {};

TEST_P(PileCount, FollowsTheTable) { EXPECT_EQ(finish_pile::PileCount(GetParam().handScore), GetParam().pile); }

INSTANTIATE_TEST_SUITE_P(
    Table, PileCount,
    ::testing::Values(CountCase{"Below1", 0.9f, 0}, CountCase{"Negative", -3.7f, -3}, CountCase{"Fraction", 24.9f, 24},
                      CountCase{"At700", 700.f, 700}, CountCase{"At754", 754.f, 754}, CountCase{"At755", 755.f, 755},
                      CountCase{"At5000", 5000.f, 755}, CountCase{"At5000Fraction", 5000.5f, 755},
                      CountCase{"At5001", 5001.f, 762}, CountCase{"At25000", 25000.f, 762},
                      CountCase{"At25001", 25001.f, 776}, CountCase{"At50000", 50000.f, 776},
                      CountCase{"At50001", 50001.f, 790}, CountCase{"At100000", 100000.f, 790},
                      CountCase{"At100001", 100001.f, 804}, CountCase{"At250000", 250000.f, 804},
                      CountCase{"At250001", 250001.f, 818}, CountCase{"At1000000", 1000000.f, 818},
                      CountCase{"At1000001", 1000001.f, 832}, CountCase{"At2000000", 2000000.f, 832},
                      CountCase{"NaN", std::numeric_limits<float>::quiet_NaN(), 0}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- finish scene

class FinishPileTest : public support::GameTest {
protected:
    FinishPileTest() : scene(engine), gm(scene.gm) { Frames(1); }

    platform::Transform& Note(int k) { return gm.moneyAtm.at(static_cast<size_t>(k))->transform(); }
    int Count(const std::string& line) const {
        const auto lines = LogLines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.find(line) != std::string::npos; }));
    }
    glm::vec3 Slot() const { return scene.finishMachine.transform().GetChild(0)->position(); }
    glm::vec3 Place() const { return scene.finishPlace.transform().position(); }
    int Pulses(HapticKind k) const { return haptics->count(k); }
    // The pile as the rider's finish contact starts it: the rider has
    // stopped at the line (so passing it again on the way onto the column
    // changes nothing).
    void Pile() {
        scene.rider.SetFinishLine();
        gm.PileMoneys(scene.finishLine.transform(), scene.riderObject.transform());
    }

    support::FinishScene scene;
    EX_GameManager& gm;
};

TEST_F(FinishPileTest, SevenHundredBuyAsManyNotesAndShowTwentyOneHundred) {
    gm.handScore = 700.f;
    gm.UpdateMoneyAtm();
    EXPECT_EQ(gm.moneyHs, 700);
    EXPECT_EQ(gm.moneyAtm.size(), 700u);
    EXPECT_EQ(scene.rewardLabel.text, "2100");
    EXPECT_EQ(Count("MONEY HS = 700"), 1);
    for (const auto& n : gm.moneyAtm) {
        ASSERT_TRUE(n);
        EXPECT_EQ(n->transform().parent(), nullptr);  // where the template places it
        EXPECT_EQ(n->transform().childCount(), 1);
    }
}

TEST_F(FinishPileTest, NothingIsCreatedBelowOne) {
    gm.handScore = 0.5f;
    gm.UpdateMoneyAtm();
    EXPECT_EQ(gm.moneyHs, 0);
    EXPECT_TRUE(gm.moneyAtm.empty());
    EXPECT_EQ(scene.rewardLabel.text, "0");
    EXPECT_EQ(Count("MONEY HS = 0"), 1);
}

struct ShowCase {
    const char* name;
    float deposited;
    float handScore;
    int shown;
    bool girdi;
};
class FinishShow : public FinishPileTest, public ::testing::WithParamInterface<ShowCase> {};

TEST_P(FinishShow, SendsNotesOutOfTheFinishMachineWithinASecond) {
    const ShowCase c = GetParam();
    gm.atmCollectedMoney = c.deposited;
    gm.handScore = c.handScore;
    gm.FinishAtmAnimStart();
    const int pile = finish_pile::PileCount(c.handScore);
    ASSERT_EQ(static_cast<int>(gm.moneyAtm.size()), pile);
    EXPECT_EQ(Count("girdi"), c.girdi ? 1 : 0);
    // The first note leaves at once: at the slot, turned like the finish place.
    EXPECT_NEAR(glm::distance(Note(0).position(), Slot()), 0.f, 1e-4f);
    EXPECT_NEAR(Note(0).eulerAngles().y, 180.f, 1e-3f);

    // One note every 0.95 / shown s: after the first interval and a frame the
    // second one has left, the next has not.
    const float interval = 0.95f / static_cast<float>(c.shown);
    Frames(static_cast<int>(interval * 60.f) + 1);
    if (c.shown > 2) {
        EXPECT_NE(Note(1).position(), glm::vec3(0.f));
        EXPECT_EQ(Note(2).position(), glm::vec3(0.f));
    }
    Seconds(1.6f);
    for (int k = 0; k < c.shown; ++k) EXPECT_NEAR(glm::distance(Note(k).position(), Place()), 0.f, 1e-3f) << k;
    for (int k = c.shown; k < pile; ++k) EXPECT_EQ(Note(k).position(), glm::vec3(0.f)) << k;
}

INSTANTIATE_TEST_SUITE_P(
    Deposits, FinishShow,
    ::testing::Values(ShowCase{"Forty", 40.f, 100.f, 15, false}, ShowCase{"Fifteen", 15.f, 100.f, 15, false},
                      ShowCase{"SevenPointNine", 7.9f, 100.f, 7, true},
                      // Fewer pile notes than the show wants: all of them, no more.
                      ShowCase{"ShortPile", 40.f, 3.f, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FinishPileTest, AShownNoteFliesHalfASecondToTheFinishPlace) {
    gm.atmCollectedMoney = 40.f;
    gm.handScore = 100.f;
    gm.FinishAtmAnimStart();
    const float way = glm::distance(Slot(), Place());
    Frames(1, 0.25f);  // half the flight: three quarters of the way on the default OutQuad
    EXPECT_NEAR(glm::distance(Note(0).position(), Place()), 0.25f * way, 0.02f * way);
    Frames(1, 0.25f);
    EXPECT_NEAR(glm::distance(Note(0).position(), Place()), 0.f, 1e-3f);
}

TEST_F(FinishPileTest, TheShowWithAnEmptyPileSendsNothing) {
    gm.atmCollectedMoney = 40.f;
    gm.handScore = 0.f;
    gm.FinishAtmAnimStart();
    Seconds(2.f);
    EXPECT_TRUE(gm.moneyAtm.empty());
}

TEST_F(FinishPileTest, ASecondShowCreatesNothing) {
    gm.atmCollectedMoney = 40.f;
    gm.handScore = 30.f;
    gm.FinishAtmAnimStart();
    gm.FinishAtmAnimStart();
    EXPECT_EQ(gm.moneyAtm.size(), 30u);
    EXPECT_EQ(Count("MONEY HS"), 1);
}

// ---------------------------------------------------------------- column and rise

TEST_F(FinishPileTest, ThreeNotesRiseToOnePointOneWithTheRiderHalfAUnitBelow) {
    gm.handScore = 3.f;
    gm.UpdateMoneyAtm();
    platform::Transform& player = scene.riderObject.transform();
    Pile();

    // Built within the call: names, places and the chain.
    EXPECT_TRUE(gm.finishLine);
    EXPECT_EQ(gm.counter, 3);
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(Note(k).gameObject().name, std::to_string(k));
        EXPECT_NEAR(glm::distance(Note(k).position(), glm::vec3(0.f, 0.5f - 0.3f * k, 166.f)), 0.f, 1e-5f) << k;
    }
    EXPECT_EQ(Note(0).parent(), &Note(1));
    EXPECT_EQ(Note(1).parent(), &Note(2));
    EXPECT_EQ(Note(2).parent(), nullptr);
    EXPECT_EQ(player.parent(), &Note(0));
    EXPECT_FALSE(player.GetChild(2)->gameObject().activeSelf());
    EXPECT_TRUE(player.GetChild(0)->gameObject().activeSelf());
    EXPECT_EQ(scene.rig.target.Get(), &Note(0));
    ASSERT_TRUE(scene.rider.anim);
    EXPECT_TRUE(scene.rider.anim->GetBool("Win"));
    EXPECT_FALSE(scene.rider.anim->GetBool("Idle"));

    Seconds(0.5f);  // the rider on top, turned back along the track
    EXPECT_NEAR(glm::distance(player.position(), glm::vec3(0.f, 0.f, 166.f)), 0.f, 1e-3f);
    EXPECT_NEAR(player.eulerAngles().y, 180.f, 1e-2f);
    EXPECT_NEAR(scene.mainCamera.transform().localPosition().z, -9.f, 1e-4f);

    Seconds(0.05f + 3.05f);  // pause and rise
    EXPECT_NEAR(Note(0).position().y, 1.1f, 1e-4f);
    EXPECT_NEAR(Note(2).position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(player.position().y, 0.6f, 1e-3f);
    // One per 0.3 units climbed while the 2.95 s pulse timer runs: the climb
    // passes 0.3 there, but reaches 0.6 only at 3 s, after the timer ended.
    EXPECT_EQ(Pulses(HapticKind::LightImpact), 1);
    EXPECT_NEAR(scene.rig.transform().position().y, 1.1f, 1e-4f);  // the rig sits on the top note

    Seconds(1.1f);
    EXPECT_NE(gm.state, EX_GameManager::STATE::Win);
    Seconds(0.2f);
    EXPECT_EQ(gm.state, EX_GameManager::STATE::Win);
}

// The rise's times, each read at a frame of its own length: the rider's
// turn (0.5 s), the camera's move to local z -9 (1 s, from wherever it was),
// the 0.55 s pause, the bottom note's OutQuad climb (3 s), the pulse timer
// (2.95 s from the climb's start; the rider is lifted by hand on both sides
// of its end, since the climb itself passes no 0.3 mark there) and the 1.2 s
// before the win.
TEST_F(FinishPileTest, TheRiseKeepsItsTimes) {
    gm.handScore = 3.f;
    gm.UpdateMoneyAtm();
    platform::Transform& player = scene.riderObject.transform();
    platform::Transform& camera = scene.mainCamera.transform();
    camera.SetLocalPosition({0.f, 10.f, -20.f});
    auto outQuad = [](float t) { return t * (2.f - t); };
    auto turned = [&] { return glm::degrees(glm::angle(player.rotation())); };
    auto lift = [&] { player.SetPosition(player.position() + glm::vec3(0.f, 1.f, 0.f)); };
    Pile();
    const float bottomStart = Note(2).position().y;

    Frames(1, 0.25f);
    EXPECT_NEAR(turned(), 180.f * outQuad(0.5f), 3.f);
    EXPECT_NEAR(camera.localPosition().z, -20.f + 11.f * outQuad(0.25f), 0.05f);
    Frames(1, 0.25f);
    EXPECT_NEAR(turned(), 180.f, 0.1f);
    Frames(1, 0.06f);  // the pause is over: the climb starts with the next frame
    EXPECT_EQ(Note(2).position().y, bottomStart);
    Frames(1, 0.44f);
    EXPECT_NEAR(camera.localPosition().z, -9.f, 1e-4f);
    Frames(1, 1.06f);  // half the climb
    EXPECT_NEAR(Note(2).position().y, bottomStart + (0.5f - bottomStart) * outQuad(0.5f), 0.01f);

    Frames(1, 1.44f);  // 2.94 s of the climb
    const int pulses = Pulses(HapticKind::LightImpact);
    lift();
    Frames(1, 0.02f);  // 2.96 s: the pulse timer's last frame still sees the lift
    EXPECT_EQ(Pulses(HapticKind::LightImpact), pulses + 1);
    lift();
    Frames(1, 0.02f);  // 2.98 s: the timer is over
    EXPECT_EQ(Pulses(HapticKind::LightImpact), pulses + 1);
    EXPECT_NE(gm.state, EX_GameManager::STATE::Win);

    Frames(1, 0.03f);  // the climb ends; the win comes 1.2 s later
    Frames(1, 1.18f);
    EXPECT_NE(gm.state, EX_GameManager::STATE::Win);
    Frames(1, 0.03f);
    EXPECT_EQ(gm.state, EX_GameManager::STATE::Win);
}

TEST_F(FinishPileTest, TheWinComesSixPointThreeFiveSecondsAfterTheFinishLine) {
    // The rider's finish contact starts the pile 1.6 s later.
    gm.handScore = 20.f;
    gm.state = EX_GameManager::STATE::Play;
    scene.rider.OnTriggerEnter(*scene.finishLine.GetComponent<platform::BoxCollider>());
    Seconds(6.25f);
    EXPECT_EQ(gm.state, EX_GameManager::STATE::Play);
    EXPECT_NEAR(scene.riderObject.transform().position().y, 0.3f * 19.f, 1e-3f);
    Seconds(0.2f);
    EXPECT_EQ(gm.state, EX_GameManager::STATE::Win);
}

TEST_F(FinishPileTest, AnEmptyPileLiftsNothingAndTheRunIsStillWon) {
    // Something reached the finish (a note in the stack) but the hand score buys no pile note.
    gm.handScore = 0.5f;
    gm.moneys.emplace_back(&engine.CreateGameObject("note"));
    gm.UpdateMoneyAtm();
    platform::Transform& player = scene.riderObject.transform();
    const glm::vec3 before = player.position();
    Pile();
    EXPECT_FALSE(gm.finishLine);
    EXPECT_EQ(player.parent(), nullptr);
    EXPECT_EQ(scene.rig.target.Get(), &player);
    EXPECT_EQ(gm.moneys.front()->transform().position(), glm::vec3(0.f));  // the stack is cleared away
    Seconds(4.7f);
    EXPECT_EQ(player.position(), before);
    EXPECT_NE(gm.state, EX_GameManager::STATE::Win);
    Seconds(0.15f);
    EXPECT_EQ(gm.state, EX_GameManager::STATE::Win);
}

TEST_F(FinishPileTest, TheLargestColumnIsOneChainFromTheBottomNote) {
    gm.handScore = 2000000.f;
    gm.UpdateMoneyAtm();
    ASSERT_EQ(gm.moneyAtm.size(), 832u);
    Pile();
    for (int k = 0; k < 831; ++k) {
        ASSERT_EQ(Note(k).parent(), &Note(k + 1)) << k;
        ASSERT_NEAR(Note(k).position().y, 0.5f - 0.3f * k, 1e-3f) << k;
        ASSERT_NEAR(Note(k).localPosition().y, 0.3f, 1e-3f) << k;
    }
    EXPECT_EQ(Note(831).parent(), nullptr);
    Seconds(0.6f + 3.05f);
    EXPECT_NEAR(Note(831).position().y, 0.5f, 1e-4f);
    EXPECT_NEAR(Note(0).position().y, 0.5f + 0.3f * 831.f, 0.05f);
    EXPECT_NEAR(scene.riderObject.transform().position().y, 0.3f * 831.f, 0.05f);
}

// ---------------------------------------------------------------- steps

TEST_F(FinishPileTest, TheGameManagerPressesAStepOneUnitBack) {
    Multiplier& step = scene.MakeStep({0.f, 3.f, 168.f});
    gm.Multiplier(step.gameObject());
    Seconds(0.2f);
    EXPECT_NEAR(step.transform().position().z, 167.f, 1e-4f);
    EXPECT_NEAR(step.transform().position().y, 3.f, 1e-5f);
}

TEST_F(FinishPileTest, AStepHitBeforeItsFirstFrameKeepsItsOwnColour) {
    const glm::vec4 own(0.9f, 0.2f, 0.1f, 1.f);
    Multiplier& step = scene.MakeStep({0.f, 3.f, 168.f}, own);
    step.Hit();
    Frames(1);
    EXPECT_EQ(step.GetComponent<platform::MeshRenderer>()->sharedMaterial()->color, own);
}

TEST_F(FinishPileTest, AStepIsGreyUntilHitThenItsOwnColour) {
    const glm::vec4 own(0.9f, 0.2f, 0.1f, 1.f);
    Multiplier& step = scene.MakeStep({0.f, 3.f, 168.f}, own);
    step.greyColor = {0.4f, 0.4f, 0.45f, 1.f};
    Frames(1);
    auto* renderer = step.GetComponent<platform::MeshRenderer>();
    ASSERT_TRUE(step.material());
    EXPECT_EQ(step.material().get(), renderer->sharedMaterial().get());  // its own instance
    EXPECT_EQ(renderer->sharedMaterial()->color, step.greyColor);
    EXPECT_EQ(step.mainColorValue(), own);
    step.Hit();
    EXPECT_TRUE(step.hit);
    EXPECT_EQ(renderer->sharedMaterial()->color, own);
    Frames(3);
    EXPECT_EQ(renderer->sharedMaterial()->color, own);
}

}  // namespace
