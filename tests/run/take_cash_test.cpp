// TakeCash and the ripple along the stack.
#include <gtest/gtest.h>

#include "platform/physics/box_collider.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

// Checks what taking a note changes: its place under the stack parent, its flags, the score, and
// the swell that then runs from the newest bill back to the anchor. Placement and score are read
// straight after the call, while the ripple needs frames, so those tests first let earlier ripples
// die out and then step in small fixed frames. The last tests cover takes that are refused and
// must leave stack and score as they were.
class TakeCashTest : public support::GameTest {};

TEST_F(TakeCashTest, FiveNotesLayOutAlongTheParent) {
    support::StackScene scene(engine, glm::vec3(0.75f, 0.f, 3.f));
    auto notes = scene.TakeNotes(5);
    ASSERT_EQ(scene.gm.moneys.size(), 5u);
    for (int i = 0; i < 5; ++i) {
        platform::GameObject* note = notes[static_cast<size_t>(i)];
        EXPECT_EQ(scene.gm.moneys[static_cast<size_t>(i)].Get(), note);
        EXPECT_EQ(note->transform().parent(), &scene.stackParent.transform());
        const glm::vec3 local = note->transform().localPosition();
        EXPECT_FLOAT_EQ(local.x, 0.75f) << "the anchor's world x at the take";
        EXPECT_FLOAT_EQ(local.y, 0.f);
        // Spacing comes from the index in the stack: the first note sits at 0.5 and the fifth at
        // 0.5 + 0.3 x 4 = 1.7.
        EXPECT_FLOAT_EQ(local.z, 0.5f + 0.3f * static_cast<float>(i));
        EXPECT_TRUE(note->GetComponent<HitCheck>()->hit);
        EXPECT_TRUE(note->GetComponent<platform::BoxCollider>()->isTrigger);
    }
    EXPECT_FLOAT_EQ(scene.gm.handScore, 5.f);
}

// The slot follows from the count before the take, 0.5 + 0.3 x 3 = 1.4. The loose note's own z of
// 9 has no influence on it.
TEST_F(TakeCashTest, FourthNoteOfThreeSitsAtOnePointFour) {
    support::StackScene scene(engine);
    scene.TakeNotes(3);
    Frames(30);
    platform::GameObject& fourth = support::MakeNote(engine, glm::vec3(0.f, 0.f, 9.f));
    scene.gm.TakeCash(fourth);
    EXPECT_FLOAT_EQ(fourth.transform().localPosition().z, 1.4f);
}

TEST_F(TakeCashTest, RippleStartsAtTheFrontAndReachesTheAnchorLast) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(4);
    Frames(60);  // earlier ripples are over
    // The start times below are read from the first scale above 1, so a bill still swelling from
    // an earlier take would be recorded too early.
    for (auto* n : notes) ASSERT_FLOAT_EQ(n->transform().localScale().x, 1.f);
    notes.push_back(&support::MakeNote(engine, glm::vec3(0.f, 0.f, 9.f)));
    scene.gm.TakeCash(*notes.back());
    // The delay ends at one 0.02 s step per bill, so it is also the moment the bill nearest the
    // anchor starts.
    EXPECT_FLOAT_EQ(scene.gm.snakeDelayValue(), 5 * 0.02f);

    // Step in 5 ms frames: bill i (0 = nearest the anchor) swells once
    // (5 - i) x 0.02 s have passed, and not before.
    const float dt = 0.005f;
    // -1 marks a bill that has not swelled yet. The loop runs to 0.2 s, well past the last start
    // at 0.1 s.
    float elapsed = 0.f;
    std::vector<float> startedAt(5, -1.f);
    while (elapsed < 0.2f) {
        Frames(1, dt);
        elapsed += dt;
        for (size_t i = 0; i < 5; ++i)
            if (startedAt[i] < 0.f && notes[i]->transform().localScale().x > 1.f) startedAt[i] = elapsed;
    }
    for (size_t i = 0; i < 5; ++i) {
        const float due = 0.02f * static_cast<float>(5 - i);
        // Bill 4 is due at 0.02 s and bill 0 at 0.1 s. A bill that never swelled still holds -1
        // and fails here.
        EXPECT_GE(startedAt[i], due - 1e-4f) << "bill " << i;
        // Scales are sampled once per frame, so a start may be seen up to one dt late; the extra
        // 1e-4 absorbs rounding in the summed time.
        EXPECT_LE(startedAt[i], due + dt + 1e-4f) << "bill " << i;
    }
}

TEST_F(TakeCashTest, SwellPeaksAtOnePointFiveAndSettlesAtOne) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(1);
    // 0.02 s delay + 0.06 s up: the peak lands at 0.08 s.
    Frames(16, 0.005f);
    EXPECT_NEAR(notes[0]->transform().localScale().x, 1.5f, 0.01f);
    // The way down starts with the next frame and eases in (InQuart): half
    // way through its 0.06 s it has covered only 0.5^4 of the half unit.
    Frames(6, 0.005f);
    // That is 0.5 x 0.0625 = 0.03125 below the peak, or 1.46875.
    EXPECT_NEAR(notes[0]->transform().localScale().x, 1.5f - 0.5f * 0.0625f, 1e-3f);
    Frames(14, 0.005f);  // the rest of the way down, with a frame to spare
    EXPECT_FLOAT_EQ(notes[0]->transform().localScale().x, 1.f);
}

// The refusal has to come before any change: the loose note keeps no parent and stays unhit, and
// the score remains at 2.
TEST_F(TakeCashTest, NothingIsTakenOnceTheConveyorIsReached) {
    support::StackScene scene(engine);
    scene.TakeNotes(2);
    scene.gm.conveyer = true;
    platform::GameObject& loose = support::MakeNote(engine, glm::vec3(0.f, 0.f, 9.f));
    scene.gm.TakeCash(loose);
    EXPECT_EQ(scene.gm.moneys.size(), 2u);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 2.f);
    EXPECT_FALSE(loose.GetComponent<HitCheck>()->hit);
    EXPECT_EQ(loose.transform().parent(), nullptr);
}

TEST_F(TakeCashTest, TakeValuesTheNoteByItsTier) {
    support::StackScene scene(engine);
    scene.TakeNotes(1, {.tier = support::Tier::Money});
    scene.TakeNotes(1, {.tier = support::Tier::Gold});
    scene.TakeNotes(1, {.tier = support::Tier::Gem});
    // Three notes give 7 and not 3, so the score adds the value of the tier instead of counting
    // notes.
    EXPECT_FLOAT_EQ(scene.gm.handScore, 7.f);
}

TEST_F(TakeCashTest, MissingStackObjectsAreReportedNotACrash) {
    support::StackScene scene(engine);
    scene.gm.cashParent.Reset();
    platform::GameObject& loose = support::MakeNote(engine, glm::vec3(0.f, 0.f, 9.f));
    scene.gm.TakeCash(loose);
    EXPECT_TRUE(scene.gm.moneys.empty());
    EXPECT_FLOAT_EQ(scene.gm.handScore, 0.f);
    // Calling back() on an empty list is undefined, so the test must stop here if nothing was
    // logged.
    ASSERT_FALSE(LogLines().empty());
    // The message has to be the newest line; anything logged after it during the take would fail
    // this check.
    EXPECT_NE(LogLines().back().find("cashParent or cashBase is not set"), std::string::npos);
}

}  // namespace
