// CashCollision: deposits at a cash machine, losses at an obstacle, and the
// guard against bills that are no longer in the stack.
#include <gtest/gtest.h>

#include "platform/physics/box_collider.hpp"
#include "platform/render/data/particle_system.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

// Calls CashCollision directly with a bill, the object it hit and a flag, false for the cash
// machine and true for the obstacle, so no test has to steer a real contact. Each test first fills
// the stack through TakeNotes, whose last pointer is the front bill. Totals and stack size are
// checked right after the call, because they change at once; the bill's flight and destruction
// need frames to be stepped.
class CashCollisionTest : public support::GameTest {};

TEST_F(CashCollisionTest, FrontBillIsDepositedAtACashMachine) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(3, {.tier = support::Tier::Gold});
    Frames(30);
    platform::GameObject& machine = scene.MakeCashMachine(glm::vec3(0.f, 0.f, 10.f));
    auto* machineCheck = machine.GetComponent<HitCheck>();
    // Read before the deposit, since the check below is on the drop of 0.006 and not on an
    // absolute value.
    const float factor = scene.gm.followDelayValue();
    platform::GameObject* front = notes.back();
    // The bill is destroyed later in the test, so its end is checked through a Ref, which then
    // tests false; the raw pointer would dangle.
    const platform::Ref<platform::GameObject> frontRef(front);

    scene.gm.CashCollision(*front, machine, false);
    EXPECT_FLOAT_EQ(scene.gm.atmCollectedMoney, 2.f);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 6.f);  // a deposit keeps counting
    ASSERT_EQ(scene.gm.moneys.size(), 2u);
    EXPECT_EQ(scene.gm.moneys.back().Get(), notes[1]);
    EXPECT_FALSE(front->GetComponent<platform::BoxCollider>()->enabled());
    EXPECT_FLOAT_EQ(scene.gm.followDelayValue(), factor - 0.006f);
    EXPECT_EQ(machineCheck->atmGlowParticle->emittedTotal, 1);
    EXPECT_EQ(machineCheck->atmGlowParticle->transform().GetChild(0)->gameObject()
                  .GetComponent<platform::ParticleSystem>()->emittedTotal, 1);

    // Frames count from the deposit at 60 per second: 6 + 24 = 30 give 0.5 s, and 4 more pass 0.55
    // s.
    Frames(6);
    EXPECT_GT(machineCheck->atmPulse(), 0.f);  // the machine's receive pulse runs
    Frames(24);  // 0.5 s: in the slot, shrunk away
    ASSERT_TRUE(frontRef);
    const glm::vec3 slot = machine.transform().GetChild(0)->position();
    EXPECT_NEAR(glm::distance(front->transform().position(), slot), 0.f, 1e-3f);
    EXPECT_NEAR(front->transform().localScale().x, 0.f, 1e-4f);
    Frames(4);  // 0.567 s: destroyed at 0.55 s
    EXPECT_FALSE(frontRef);
}

TEST_F(CashCollisionTest, FrontBillIsLostAtAnObstacle) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(2, {.tier = support::Tier::Gem});
    Frames(30);
    platform::GameObject& card = scene.MakeObstacle(glm::vec3(1.f, 0.5f, 8.f));
    const platform::Ref<platform::GameObject> frontRef(notes.back());

    scene.gm.CashCollision(*notes.back(), card, true);
    // Two Gem bills at 4 each make 8; losing one leaves 4, and nothing is banked.
    EXPECT_FLOAT_EQ(scene.gm.handScore, 4.f);
    EXPECT_FLOAT_EQ(scene.gm.atmCollectedMoney, 0.f);
    EXPECT_EQ(scene.gm.moneys.size(), 1u);
    Frames(30);
    ASSERT_TRUE(frontRef);
    EXPECT_NEAR(glm::distance(frontRef->transform().position(), card.transform().position()), 0.f, 1e-3f);
    Frames(4);
    EXPECT_FALSE(frontRef);
}

TEST_F(CashCollisionTest, BillOutsideTheStackIsIgnored) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(2);
    platform::GameObject& machine = scene.MakeCashMachine(glm::vec3(0.f, 0.f, 10.f));
    // Never taken, so it is not in the stack; its collider staying enabled shows the call left it
    // alone, as a deposit switches it off.
    platform::GameObject& loose = support::MakeNote(engine, glm::vec3(0.f, 0.f, 9.f));
    scene.gm.CashCollision(loose, machine, false);
    scene.gm.CashCollision(*notes.back(), machine, false);
    scene.gm.CashCollision(*notes.back(), machine, false);  // the same bill again: counted once
    EXPECT_FLOAT_EQ(scene.gm.atmCollectedMoney, 1.f);
    EXPECT_EQ(scene.gm.moneys.size(), 1u);
    EXPECT_TRUE(loose.GetComponent<platform::BoxCollider>()->enabled());
}

TEST_F(CashCollisionTest, BillBehindTheFrontCutsTheStack) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(5);
    platform::GameObject& machine = scene.MakeCashMachine(glm::vec3(0.f, 0.f, 10.f));
    scene.gm.CashCollision(*notes[3], machine, false);
    // Index 3 cuts list positions 2, 3 and 4.
    ASSERT_EQ(scene.gm.moneys.size(), 2u);
    EXPECT_EQ(scene.gm.moneys[1].Get(), notes[1]);
    // A cut banks nothing, even at a cash machine: the three bills only leave the hand score, 5 -
    // 3 = 2.
    EXPECT_FLOAT_EQ(scene.gm.atmCollectedMoney, 0.f);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 2.f);
}

TEST_F(CashCollisionTest, IncomeValueAtTheMomentOfTheDeposit) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(2);
    platform::GameObject& machine = scene.MakeCashMachine(glm::vec3(0.f, 0.f, 10.f));
    // Set after the bills are taken, so only the deposit can see 2.5.
    engine.settings().SetFloat("IncomeValue", 2.5f);
    scene.gm.CashCollision(*notes.back(), machine, false);
    EXPECT_FLOAT_EQ(scene.gm.atmCollectedMoney, 2.5f);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 2.f);  // taken at 1 each
}

}  // namespace
