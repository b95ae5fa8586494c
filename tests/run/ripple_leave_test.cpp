// A bill that leaves the stack (deposit, loss, finish deposit) while its own
// ripple from a recent take is still waiting or running: the ripple of that
// bill stops, so the shrink is never undone; the rest of the stack ripples on.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "run/ex_game_manager.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

constexpr float kDt = 0.005f;  // s, fine frames so the scale curve is seen closely

enum class Leave { Deposit, Loss, FinishDeposit };

struct LeaveCase {
    const char* name;
    Leave how;
    int framesAfterTake;  // of kDt: 0 waiting, 8 swelling, 18 settling (swell 0.02-0.08 s, settle 0.08-0.14 s)
};
void PrintTo(const LeaveCase& c, std::ostream* os) { *os << c.name; }

class RippleLeave : public support::GameTest, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(RippleLeave, TheLeavingBillOnlyShrinksAndTheOthersRippleOn) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(3);
    Frames(60);  // the takes' ripples are over
    platform::GameObject& front = support::MakeNote(engine, glm::vec3(0.f, 0.f, 9.f));
    scene.gm.TakeCash(front);
    Frames(GetParam().framesAfterTake, kDt);

    platform::GameObject& machine = scene.MakeCashMachine(glm::vec3(0.f, 0.f, 20.f));
    platform::GameObject& obstacle = scene.MakeObstacle(glm::vec3(0.f, 0.f, 20.f));
    switch (GetParam().how) {
    case Leave::Deposit: scene.gm.CashCollision(front, machine, false); break;
    case Leave::Loss: scene.gm.CashCollision(front, obstacle, true); break;
    case Leave::FinishDeposit: scene.gm.FinishAtm(front, machine); break;
    }
    ASSERT_EQ(scene.gm.moneys.size(), 3u) << "the front bill has left the stack";

    // Over the 0.5 s shrink the leaving bill's scale never grows; the bill
    // behind it still swells to the full 1.5 of the ripple and settles at 1.
    const platform::Ref<platform::GameObject> leaving(&front);
    platform::Transform& behind = notes[2]->transform();
    float last = front.transform().localScale().x;
    float behindPeak = behind.localScale().x;
    for (int f = 1; f * kDt <= 0.5f + 1e-4f; ++f) {
        Frames(1, kDt);
        ASSERT_TRUE(leaving) << "destroyed before the shrink ended";
        const float s = leaving->transform().localScale().x;
        EXPECT_LE(s, last + 1e-6f) << "the leaving bill grew at " << f * kDt << " s into its shrink";
        last = s;
        behindPeak = std::max(behindPeak, behind.localScale().x);
    }
    EXPECT_NEAR(last, 0.f, 2e-3f);
    EXPECT_NEAR(behindPeak, 1.5f, 0.02f);
    EXPECT_FLOAT_EQ(behind.localScale().x, 1.f);
}

INSTANTIATE_TEST_SUITE_P(
    Leaves, RippleLeave,
    ::testing::Values(LeaveCase{"DepositBeforeTheSwell", Leave::Deposit, 0},
                      LeaveCase{"DepositDuringTheSwell", Leave::Deposit, 8},
                      LeaveCase{"DepositDuringTheSettle", Leave::Deposit, 18},
                      LeaveCase{"LossDuringTheSwell", Leave::Loss, 8},
                      LeaveCase{"LossDuringTheSettle", Leave::Loss, 18},
                      LeaveCase{"FinishDepositDuringTheSwell", Leave::FinishDeposit, 8},
                      LeaveCase{"FinishDepositDuringTheSettle", Leave::FinishDeposit, 18}),
    [](const ::testing::TestParamInfo<LeaveCase>& info) { return std::string(info.param.name); });

class RippleLeaveTest : public support::GameTest {};

// Two takes close together put two ripples on one bill; when the newer front
// bill is lost and that bill then leaves too, both of its ripples stop.
TEST_F(RippleLeaveTest, ABillWithTwoRipplesOnItShrinksWithoutSwellingBack) {
    support::StackScene scene(engine);
    scene.TakeNotes(3);
    Frames(60);
    platform::GameObject& first = support::MakeNote(engine, glm::vec3(0.f, 0.f, 9.f));
    scene.gm.TakeCash(first);
    Frames(2, kDt);
    platform::GameObject& second = support::MakeNote(engine, glm::vec3(0.f, 0.f, 9.f));
    scene.gm.TakeCash(second);
    Frames(2, kDt);
    scene.gm.CashCollision(second, scene.MakeObstacle(glm::vec3(0.f, 0.f, 20.f)), true);
    Frames(4, kDt);  // the first take's swell on `first` is under way, the second's waits
    ASSERT_GT(first.transform().localScale().x, 1.f);
    scene.gm.CashCollision(first, scene.MakeCashMachine(glm::vec3(0.f, 0.f, 20.f)), false);
    float last = first.transform().localScale().x;
    for (int f = 1; f <= 100; ++f) {
        Frames(1, kDt);
        const float s = first.transform().localScale().x;
        EXPECT_LE(s, last + 1e-6f) << "grew at " << f * kDt << " s into its shrink";
        last = s;
    }
    EXPECT_NEAR(last, 0.f, 2e-3f);
}

}  // namespace
