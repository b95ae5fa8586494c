// The per-frame step of EX_GameManager: sway of the stack after its anchor,
// the follow factor by stack size and state, and the tap haptics.
#include <gtest/gtest.h>

#include <ostream>

#include "run/ex_game_manager.hpp"
#include "support/case_name.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

using platform::HapticKind;
using STATE = EX_GameManager::STATE;

// Checks what one frame does to the stack: where the bills and their parent end up, and which
// follow factor is left behind for the frame after. The tests lay out notes, let a frame run so
// that the factor matches the stack size, then move the anchor by hand and step again. That order
// matters, because the sway uses the factor set by the previous frame. Input is tested the same
// way: events are queued first and take effect in the next stepped frame.
struct FactorCase {
    int bills;
    STATE state;
    float factor;
};

// Googletest prints a failing parameter through this operator, so it has to stay in the namespace
// of FactorCase to be found.
std::ostream& operator<<(std::ostream& os, const FactorCase& c) {
    return os << c.bills << " bills, state " << static_cast<int>(c.state);
}

class FollowFactorTest : public support::GameTest, public ::testing::WithParamInterface<FactorCase> {};

// A single frame is enough, since the factor depends on the current count and state and not on
// earlier frames.
TEST_P(FollowFactorTest, ByStackSizeAndState) {
    const FactorCase& c = GetParam();
    support::StackScene scene(engine);
    scene.LayOutNotes(c.bills, {.physics = false});
    scene.gm.state = c.state;
    Frames(1);
    EXPECT_FLOAT_EQ(scene.gm.followDelayValue(), c.factor) << c.bills << " bills";
}

// The factor is 0.3 + 0.006 per bill: 10 bills give 0.36 and 200 give 1.5. In Play it stops at
// 0.6, which 50 bills reach exactly, so 100 bills still give 0.6 there but 0.9 in Pause.
INSTANTIATE_TEST_SUITE_P(
    Cases, FollowFactorTest,
    ::testing::Values(FactorCase{0, STATE::Pause, 0.3f}, FactorCase{0, STATE::Play, 0.3f},
                      FactorCase{0, STATE::Win, 0.3f}, FactorCase{10, STATE::Play, 0.36f},
                      FactorCase{10, STATE::Lose, 0.36f}, FactorCase{50, STATE::Play, 0.6f},
                      FactorCase{100, STATE::Play, 0.6f}, FactorCase{100, STATE::Pause, 0.9f},
                      FactorCase{200, STATE::Pause, 1.5f}, FactorCase{200, STATE::Win, 1.5f}),
    // FollowFactorTest/Bills10InPlay
    [](const ::testing::TestParamInfo<FactorCase>& i) {
        // Googletest allows only letters, digits and underscores here, and the names must be
        // unique, so no two cases may share both count and state.
        return "Bills" + support::NameToken(i.param.bills) + "In" + StateName(i.param.state);
    });

class SwayTest : public support::GameTest {};

TEST_F(SwayTest, EachBillFollowsThePreviousAsMovedInTheSameStep) {
    support::StackScene scene(engine);
    auto bills = scene.LayOutNotes(3, {.physics = false});
    Frames(1);  // sets the factor for the next step
    const float f = scene.gm.followDelayValue();
    ASSERT_FLOAT_EQ(f, 0.318f);

    // With f = 0.318 the bills should land at 0.636, then 0.636 x 0.318 = 0.2022, then about
    // 0.0643.
    scene.anchor.transform().SetPosition(glm::vec3(2.f, 0.f, 0.f));
    Frames(1);
    const float x0 = bills[0]->transform().position().x;
    EXPECT_FLOAT_EQ(x0, 0.f + (2.f - 0.f) * f);
    // The parent never moves sideways, so bill 0's local x equals its world x.
    const float x1 = bills[1]->transform().localPosition().x;
    EXPECT_FLOAT_EQ(x1, x0 * f);
    EXPECT_GT(x1, 0.f);  // bill 0's old x was 0: it followed the new one
    EXPECT_FLOAT_EQ(bills[2]->transform().localPosition().x, x1 * f);
    // Only x moves.
    for (int i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(bills[i]->transform().localPosition().y, 0.f);
        EXPECT_FLOAT_EQ(bills[i]->transform().localPosition().z, 0.5f + 0.3f * i);
    }
}

// The parent takes the anchor's y and z but keeps x at 0. Sideways motion is left to the bills; a
// parent that moved in x as well would add its shift to theirs.
TEST_F(SwayTest, ParentFollowsAnchorForwardAndUpButNotSideways) {
    support::StackScene scene(engine);
    Frames(1);
    scene.anchor.transform().SetPosition(glm::vec3(3.f, 1.5f, 7.f));
    Frames(1);
    EXPECT_EQ(scene.stackParent.transform().position(), glm::vec3(0.f, 1.5f, 7.f));
    EXPECT_FLOAT_EQ(scene.gm.followDelayValue(), 0.3f);
}

TEST_F(SwayTest, TrailGrowsAlongTheStack) {
    support::StackScene scene(engine);
    scene.gm.state = STATE::Play;
    auto bills = scene.LayOutNotes(6, {.physics = false});
    Frames(1);
    scene.anchor.transform().SetPosition(glm::vec3(1.f, 0.f, 0.f));
    Frames(3);
    // Strict order holds only while the bills are still catching up. With six bills the factor is
    // 0.336, so after three frames the first one is at 1 - 0.664^3, about 0.71, with the others
    // behind it.
    for (size_t i = 1; i < bills.size(); ++i)
        EXPECT_LT(bills[i]->transform().position().x, bills[i - 1]->transform().position().x) << i;
    // Long enough for the last bill to close its gap too, so the trail vanishes once the anchor
    // rests.
    Frames(240);
    for (auto* b : bills) EXPECT_NEAR(b->transform().position().x, 1.f, 1e-4f);
}

TEST_F(SwayTest, FactorAboveOneSnapsOntoThePredecessor) {
    support::StackScene scene(engine);
    auto bills = scene.LayOutNotes(200, {.physics = false});
    Frames(1);
    ASSERT_FLOAT_EQ(scene.gm.followDelayValue(), 1.5f);
    // An unclamped step of 1.5 would throw the first bill to -1.875. The expected -1.25 shows that
    // the step is limited to the full distance, and as each bill reads its already moved
    // predecessor, all 200 arrive in one frame.
    scene.anchor.transform().SetPosition(glm::vec3(-1.25f, 0.f, 0.f));
    Frames(1);
    for (auto* b : bills) EXPECT_FLOAT_EQ(b->transform().position().x, -1.25f);
}

TEST_F(SwayTest, RemovalLowersTheFactorForTheNextStepOnly) {
    support::StackScene scene(engine);
    auto bills = scene.LayOutNotes(5, {.physics = false});
    Frames(1);
    const float before = scene.gm.followDelayValue();
    scene.gm.Slice(5, glm::vec3(0.f));  // cuts the front bill only
    // The cut lowers the factor at once, from 0.33 to 0.324, before any frame has run.
    EXPECT_FLOAT_EQ(scene.gm.followDelayValue(), before - 0.006f);
    Frames(1);
    // The frame derives the factor afresh from the four bills left and gets 0.324 again, so the
    // removal is not counted twice.
    EXPECT_FLOAT_EQ(scene.gm.followDelayValue(), 0.3f + 0.006f * 4);
}

TEST_F(SwayTest, TapHapticsOnlyInPlay) {
    support::StackScene scene(engine);
    engine.input().Queue(platform::Input::EventKind::Down, {100.f, 100.f});
    Frames(1);
    // The press is released before play starts, so that the next Down is a new press and not a
    // continued one.
    engine.input().Queue(platform::Input::EventKind::Up, {100.f, 100.f});
    Frames(1);
    EXPECT_EQ(haptics->total(), 0);

    scene.gm.FirstTap();
    EXPECT_EQ(scene.gm.state, STATE::Play);
    engine.input().Queue(platform::Input::EventKind::Down, {100.f, 100.f});
    Frames(1);
    EXPECT_EQ(haptics->count(HapticKind::LightImpact), 1);
    Frames(3);  // held: no more pulses
    engine.input().Queue(platform::Input::EventKind::Up, {100.f, 100.f});
    Frames(1);
    EXPECT_EQ(haptics->count(HapticKind::Selection), 1);
    EXPECT_EQ(haptics->total(), 2);
}

// Without an anchor the bills keep their laid-out places, the second at 0.5 + 0.3 = 0.8, while the
// factor still reads 0.3 + 0.006 x 2.
TEST_F(SwayTest, NoAnchorLeavesTheStackAlone) {
    support::StackScene scene(engine);
    auto bills = scene.LayOutNotes(2, {.physics = false});
    scene.gm.cashBase.Reset();
    Frames(3);
    EXPECT_FLOAT_EQ(bills[1]->transform().localPosition().z, 0.8f);
    EXPECT_FLOAT_EQ(scene.gm.followDelayValue(), 0.312f);
}

}  // namespace
