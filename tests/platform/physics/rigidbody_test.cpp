// Rigid bodies: gravity, floors, velocity written every frame, kinematic
// switches, frozen rotation, teleports, and which body a collider belongs to.
#include "physics_fixture.hpp"
#include "support/case_name.hpp"

#include <glm/gtc/quaternion.hpp>

using namespace platform;
using namespace physics_test;

namespace {

// Drives bodies through gravity, floors, velocity and transform writes, kinematic switches and
// reparenting, then compares poses, velocities and contact counts with values worked out by hand.
// Tests change bodies and transforms between frames, and the next frame's physics has to pick the
// change up. Floor and Rider add no Recorder, so a test that reads the journal adds one itself or
// builds its objects with Box. Step advances exactly one physics step per frame, while tests that
// call Frame(1/60) run frames shorter than a step, so some of those frames have no step.
class RigidbodyTest : public PhysicsTest {
protected:
    // A floor whose top is at y = 0, long along z.
    GameObject& Floor() {
        GameObject& f = engine.CreateGameObject("floor");
        // Height 1 centred at -0.5 spans y -1 to 0, and length 200 centred at z 50 spans -50 to
        // 150, so a rider starting at z 0 has floor behind and ahead.
        f.transform().SetPosition({0, -0.5f, 50});
        f.AddComponent<BoxCollider>()->size = {10, 1, 200};
        return f;
    }
    // The position is the box's centre and the box is 1 high, so a rider at rest on the floor has
    // y 0.5. Unlike Box, this leaves gravity as the component sets it.
    GameObject& Rider(glm::vec3 pos) {
        GameObject& r = engine.CreateGameObject("rider");
        r.transform().SetPosition(pos);
        r.AddComponent<BoxCollider>()->size = {0.5f, 1, 0.5f};
        auto* rb = r.AddComponent<Rigidbody>();
        rb->freezeRotation = true;
        return r;
    }
};

TEST_F(RigidbodyTest, FallsUnderGravity) {
    GameObject& r = Rider({0, 10, 0});
    // Updating velocity before position drops it 9.81 * 0.02 * 0.02 * (1 + 2 + ... + 50) = 5.0,
    // against 4.9 by the formula below. The tolerance of 0.15 covers the gap.
    Step(50);  // 1 s
    // y = 10 - g t^2 / 2 with t = 1 s (semi-implicit Euler lands a little lower)
    EXPECT_NEAR(r.transform().position().y, 10.f - 0.5f * 9.81f, 0.15f);
    EXPECT_NEAR(r.GetComponent<Rigidbody>()->velocity().y, -9.81f, 0.05f);
}

TEST_F(RigidbodyTest, RiderWithVelocityWrittenEveryFrameStaysOnTheFloor) {
    Floor();
    GameObject& r = Rider({0, 0.55f, 0});
    auto* rb = r.GetComponent<Rigidbody>();
    for (int f = 0; f < 120; ++f) {  // 2 s at 60 frames/s
        const glm::vec3 v = rb->velocity();
        // Passing v.y back keeps what gravity and the floor did to it; a constant here would
        // override both. Sideways speed closes a fifth of the gap to 1.5 each frame: 0.3, 0.54,
        // 0.73 and so on.
        rb->SetVelocity({v.x + (1.5f - v.x) * 0.2f, v.y, 8.f});  // the runner's steering rule
        engine.Frame(1.f / 60.f);
    }
    const glm::vec3 p = r.transform().position();
    EXPECT_NEAR(p.y, 0.5f, 0.05f) << "rests on the floor";
    EXPECT_NEAR(p.z, 16.f, 0.4f);
    // At 1.5 for 2 s it would reach 3; the slow start costs about 1.5 * 4 / 60 = 0.1.
    EXPECT_NEAR(p.x, 2.9f, 0.3f);
    const glm::quat q = r.transform().rotation();
    // q and -q are the same rotation, so the sign of w is ignored.
    EXPECT_NEAR(std::abs(q.w), 1.f, 1e-4f) << "rotation frozen";
}

TEST_F(RigidbodyTest, GravityOffKeepsHeightAndVelocity) {
    GameObject& r = Rider({0, 3, 0});
    auto* rb = r.GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({1, 0, 2});
    engine.StepFrames(60);
    EXPECT_NEAR(r.transform().position().y, 3.f, 1e-4f);
    EXPECT_NEAR(r.transform().position().z, 2.f, 0.05f);
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-5f);
    rb->SetUseGravity(true);
    engine.StepFrames(30);
    EXPECT_LT(r.transform().position().y, 2.5f);
}

TEST_F(RigidbodyTest, MadeKinematicWithZeroVelocityStaysPut) {
    GameObject& note = Rider({0, 5, 0});
    auto* rb = note.GetComponent<Rigidbody>();
    // Lets it pick up falling speed first, so the switch has a motion to stop.
    engine.StepFrames(20);
    ASSERT_LT(note.transform().position().y, 5.f);
    rb->SetKinematic(true);
    rb->SetVelocity(glm::vec3(0.f));
    const glm::vec3 held = note.transform().position();
    engine.StepFrames(60);
    // Exact on purpose: a held body's transform must not pick up even rounding.
    EXPECT_EQ(note.transform().position(), held);
    EXPECT_EQ(rb->velocity(), glm::vec3(0.f));
    // Only its transform moves it now.
    note.transform().SetPosition({1, 1, 1});
    engine.StepFrames(10);
    EXPECT_EQ(note.transform().position(), glm::vec3(1, 1, 1));
    // Dynamic again: it falls from where its transform is.
    rb->SetKinematic(false);
    // About half a second of falling, some 1.2 units from y 1, with no floor in this scene to stop
    // it.
    engine.StepFrames(30);
    EXPECT_LT(note.transform().position().y, 0.9f);
    EXPECT_NEAR(note.transform().position().x, 1.f, 1e-4f);
}

TEST_F(RigidbodyTest, TransformWrittenBetweenStepsMovesTheBodyAndKeepsItsVelocity) {
    GameObject& r = Rider({0, 3, 0});
    auto* rb = r.GetComponent<Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity({0, 0, 5});
    engine.Frame(0.02f);
    r.transform().SetPosition({-2, 3, 100});  // a clamp or a push-back tween
    engine.Frame(0.02f);
    EXPECT_NEAR(r.transform().position().x, -2.f, 1e-5f);
    // The step starts from the written z 100 and adds 5 * 0.02 = 0.1, so the write is taken before
    // the body moves.
    EXPECT_NEAR(r.transform().position().z, 100.1f, 1e-4f);
    EXPECT_NEAR(rb->velocity().z, 5.f, 1e-5f);
}

struct FreezeCase {
    const char* name;
    bool freeze;
    bool turns;
};
class FreezeRotationTest : public RigidbodyTest, public ::testing::WithParamInterface<FreezeCase> {};

TEST_P(FreezeRotationTest, BoxOverTheFloorEdgeTipsOnlyWhenFree) {
    Floor();  // x from -5 to 5
    // The box spans x 4.95 to 5.45, so only 0.05 of its width is over the floor, and its centre is
    // past the edge at 5.
    GameObject& r = Rider({5.2f, 0.6f, 0});  // most of it beyond the edge
    // Replaces the true that Rider set, before the first step runs.
    r.GetComponent<Rigidbody>()->freezeRotation = GetParam().freeze;
    engine.StepFrames(40);
    // In radians: the 0.1 below is nearly 6 degrees.
    const float angle = glm::angle(r.transform().rotation());
    if (GetParam().turns) EXPECT_GT(angle, 0.1f);
    else EXPECT_NEAR(angle, 0.f, 1e-4f);
}
INSTANTIATE_TEST_SUITE_P(Freeze, FreezeRotationTest,
                         ::testing::Values(FreezeCase{"Frozen", true, false}, FreezeCase{"Free", false, true}),
                         support::CaseName());

TEST_F(RigidbodyTest, RestingDynamicChildKeepsItsLocalPlacementExactly) {
    GameObject& stack = engine.CreateGameObject("stack");
    stack.transform().SetEulerAngles({0, 30, 0});  // through a turned parent, rounding would show
    GameObject& note = engine.CreateGameObject("note");
    note.transform().SetParent(&stack.transform(), false);
    note.transform().SetLocalPosition({0.1f, 0, 1.4f});
    auto* box = note.AddComponent<BoxCollider>();
    box->isTrigger = true;
    note.AddComponent<Rigidbody>()->SetUseGravity(false);
    for (int i = 0; i < 200; ++i) {
        stack.transform().Translate({0.013f, 0, 0.16f});
        Step();
    }
    // Compared exactly, since writing the world pose back through the turned parent would leave
    // small errors that add up over 200 steps.
    EXPECT_EQ(note.transform().localPosition(), glm::vec3(0.1f, 0, 1.4f));
    EXPECT_EQ(note.transform().localRotation(), glm::quat(1, 0, 0, 0));
}

// ---- which body a collider belongs to

TEST_F(RigidbodyTest, AttachedRigidbodyIsOwnOrNearestActiveAncestors) {
    GameObject& root = engine.CreateGameObject("root");
    auto* rootBody = root.AddComponent<Rigidbody>();
    GameObject& mid = engine.CreateGameObject("mid");
    mid.transform().SetParent(&root.transform());
    GameObject& leaf = engine.CreateGameObject("leaf");
    leaf.transform().SetParent(&mid.transform());
    auto* leafBox = leaf.AddComponent<BoxCollider>();
    // No frame runs in this test: the answer has to follow each change of hierarchy or body at
    // once.
    EXPECT_EQ(leafBox->attachedRigidbody(), rootBody);

    auto* midBody = mid.AddComponent<Rigidbody>();
    EXPECT_EQ(leafBox->attachedRigidbody(), midBody);
    auto* ownBody = leaf.AddComponent<Rigidbody>();
    EXPECT_EQ(leafBox->attachedRigidbody(), ownBody);
    ownBody->SetEnabled(false);
    // A disabled body is passed over and the search goes on up the parents.
    EXPECT_EQ(leafBox->attachedRigidbody(), midBody);
    leaf.transform().SetParent(nullptr);
    // Its own body is still disabled and there is no parent left to search.
    EXPECT_EQ(leafBox->attachedRigidbody(), nullptr);
}

TEST_F(RigidbodyTest, ChildCollidersOfOneBodyNeverPairWithEachOther) {
    GameObject& carrier = Box("carrier", Kind::Kinematic, true, {0, 0, 0});
    GameObject& part = engine.CreateGameObject("part");
    part.transform().SetParent(&carrier.transform());
    part.AddComponent<BoxCollider>()->isTrigger = true;
    part.AddComponent<Recorder>();
    Step(2);
    EXPECT_TRUE(Journal().empty());
    // Taken out of the body, the same overlap is a pair.
    part.transform().SetParent(nullptr);
    // The part now has no body of its own or above it, and still overlaps the carrier at the
    // origin.
    Step();
    EXPECT_EQ(Count("part+carrier"), 1);
}

TEST_F(RigidbodyTest, LooseNoteReparentedUnderAStackBodyMovesWithItAndReports) {
    // The stack's anchor carries a kinematic body; a loose note joins it.
    GameObject& anchor = engine.CreateGameObject("anchor");
    anchor.AddComponent<Rigidbody>()->SetKinematic(true);
    GameObject& loose = Box("loose", Kind::Static, false, {0, 0, 3}, {0.6f, 0.1f, 0.3f});
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 8}, {3, 2, 0.2f});
    Step();
    loose.transform().SetParent(&anchor.transform());
    loose.GetComponent<BoxCollider>()->isTrigger = true;
    EXPECT_EQ(loose.GetComponent<Collider>()->attachedRigidbody(), anchor.GetComponent<Rigidbody>());
    // Travels 60 * 0.16 = 9.6, from z 3 to 12.6. It overlaps the gate while its centre is between
    // 7.75 and 8.25, which steps of 0.16 can't jump over: 7.80, 7.96 and 8.12 are inside.
    for (int i = 0; i < 60; ++i) {
        anchor.transform().Translate({0, 0, 0.16f});
        Step();
    }
    EXPECT_EQ(Rec(gate).enters, 1);
    EXPECT_EQ(Rec(gate).exits, 1);
}

// The body's own collider, a trigger, is no part of the body's solid shape:
// the body falls through a solid floor and reports passing it.
TEST_F(RigidbodyTest, ATriggerOnTheBodysOwnObjectStaysATrigger) {
    Floor();
    GameObject& r = Rider({0, 1.f, 0});
    r.GetComponent<BoxCollider>()->isTrigger = true;
    // The floor has no Recorder, so the journal holds the rider's side only.
    r.AddComponent<Recorder>();
    Step(50);  // 1 s: about 4.9 down, well through the floor (y 0 to -1)
    EXPECT_LT(r.transform().position().y, -3.f);
    EXPECT_EQ(Count("rider+floor"), 1);
    EXPECT_EQ(Count("rider-floor"), 1);
}

TEST_F(RigidbodyTest, DynamicBodyTriggerChildReportsAndDoesNotPushItsOwnBody) {
    Floor();
    GameObject& r = Rider({0, 0.5f, 0});
    GameObject& sensor = engine.CreateGameObject("sensor");
    sensor.transform().SetParent(&r.transform());
    sensor.transform().SetLocalPosition({0, 0, 0.5f});
    sensor.AddComponent<BoxCollider>()->isTrigger = true;
    sensor.AddComponent<Recorder>();
    GameObject& cash = Box("cash", Kind::Static, true, {0, 0.2f, 3}, {0.6f, 0.1f, 0.3f});
    auto* rb = r.GetComponent<Rigidbody>();
    for (int f = 0; f < 60; ++f) {
        // As in the steering test, y is handed back so that gravity and the floor still act.
        rb->SetVelocity({0, rb->velocity().y, 8});
        engine.Frame(1.f / 60.f);
    }
    // At 8 units/s for 1 s the sensor goes right past the cash at z 3; overlapping it for several
    // steps must still count once.
    EXPECT_EQ(Count("sensor+cash"), 1);
    EXPECT_EQ(Count("sensor+rider"), 0);
    // Still at resting height: the sensor overlaps its own body and must not lift it.
    EXPECT_NEAR(r.transform().position().y, 0.5f, 0.05f);
    EXPECT_NEAR(std::abs(r.transform().rotation().w), 1.f, 1e-4f);
    (void)cash;
}

}  // namespace
