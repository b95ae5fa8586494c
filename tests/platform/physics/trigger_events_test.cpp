// Which pairs report, to whom, how often and in what order.
#include "physics_fixture.hpp"

using namespace platform;
using namespace physics_test;

namespace {

// ---- the kinematic / static / trigger matrix

struct MatrixRow {
    Kind a;
    bool aTrigger;
    Kind b;
    bool bTrigger;
    bool reports;
};

std::string MatrixName(const ::testing::TestParamInfo<MatrixRow>& info) {
    const MatrixRow& r = info.param;
    return std::string(KindName(r.a)) + (r.aTrigger ? "Trigger" : "Solid") + "_" + KindName(r.b) +
           (r.bTrigger ? "Trigger" : "Solid");
}

class TriggerMatrixTest : public PhysicsTest, public ::testing::WithParamInterface<MatrixRow> {};

TEST_P(TriggerMatrixTest, ReportsOnlyWithATriggerAndARigidBody) {
    const MatrixRow& r = GetParam();
    GameObject& a = Box("A", r.a, r.aTrigger, {0, 0, 0});
    GameObject& b = Box("B", r.b, r.bTrigger, {6, 0, 0});
    Step(2);
    EXPECT_TRUE(Journal().empty());

    // Teleports (longer than a sweep) into overlap and out again.
    b.transform().SetPosition({0.5f, 0, 0});
    Step(3);
    const int expected = r.reports ? 1 : 0;
    EXPECT_EQ(Rec(a).enters, expected);
    EXPECT_EQ(Rec(b).enters, expected);
    EXPECT_EQ(Count("A+B"), expected);
    EXPECT_EQ(Count("B+A"), expected);
    EXPECT_EQ(world->IsTouching(*a.GetComponent<Collider>(), *b.GetComponent<Collider>()), r.reports);

    b.transform().SetPosition({6, 0, 0});
    Step(3);
    EXPECT_EQ(Rec(a).exits, expected);
    EXPECT_EQ(Rec(b).exits, expected);
    EXPECT_EQ(Rec(a).enters, expected) << "no second enter";
}

constexpr Kind S = Kind::Static, K = Kind::Kinematic, D = Kind::Dynamic;
INSTANTIATE_TEST_SUITE_P(Matrix, TriggerMatrixTest,
                         ::testing::Values(
                             // no rigid body on either side: never
                             MatrixRow{S, true, S, true, false}, MatrixRow{S, true, S, false, false},
                             MatrixRow{S, false, S, true, false}, MatrixRow{S, false, S, false, false},
                             // static against kinematic
                             MatrixRow{S, true, K, true, true}, MatrixRow{S, true, K, false, true},
                             MatrixRow{S, false, K, true, true}, MatrixRow{S, false, K, false, false},
                             // static against dynamic
                             MatrixRow{S, true, D, true, true}, MatrixRow{S, true, D, false, true},
                             MatrixRow{S, false, D, true, true}, MatrixRow{S, false, D, false, false},
                             // kinematic against kinematic
                             MatrixRow{K, true, K, true, true}, MatrixRow{K, true, K, false, true},
                             MatrixRow{K, false, K, true, true}, MatrixRow{K, false, K, false, false},
                             // kinematic against dynamic
                             MatrixRow{K, true, D, true, true}, MatrixRow{K, true, D, false, true},
                             MatrixRow{K, false, D, true, true}, MatrixRow{K, false, D, false, false},
                             // dynamic against dynamic
                             MatrixRow{D, true, D, true, true}, MatrixRow{D, true, D, false, true},
                             MatrixRow{D, false, D, true, true}, MatrixRow{D, false, D, false, false}),
                         MatrixName);

// ---- touching is distance <= 0, not "near"

// A kinematic note (box or sphere, 1 across) beside a static trigger box of
// 1 at the origin, its nearest face `gap` beyond the box's face at x = 0.5.
// Bullet keeps points a little apart in its manifolds (a sphere against a
// box up to its contact threshold); those are near, not touching.
struct GapCase {
    const char* name;
    bool sphere;
    float gap;
    bool touching;
};

class GapTest : public PhysicsTest, public ::testing::WithParamInterface<GapCase> {};

TEST_P(GapTest, TouchingStartsAtDistanceZero) {
    const GapCase& c = GetParam();
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 0});
    GameObject& note = engine.CreateGameObject("note");
    note.transform().SetPosition({1.f + c.gap, 0, 0});
    if (c.sphere) note.AddComponent<SphereCollider>()->radius = 0.5f;
    else note.AddComponent<BoxCollider>();
    note.AddComponent<Rigidbody>()->SetKinematic(true);
    note.AddComponent<Recorder>();
    Step(3);
    EXPECT_EQ(Rec(gate).enters, c.touching ? 1 : 0);
    EXPECT_EQ(Rec(note).enters, c.touching ? 1 : 0);
    EXPECT_EQ(world->IsTouching(*gate.GetComponent<Collider>(), *note.GetComponent<Collider>()), c.touching);
}

INSTANTIATE_TEST_SUITE_P(Gaps, GapTest,
                         ::testing::Values(GapCase{"BoxOverlapping", false, -0.01f, true},
                                           GapCase{"BoxFaceToFace", false, 0.f, true},
                                           GapCase{"BoxAHairApart", false, 0.005f, false},
                                           GapCase{"SphereOverlapping", true, -0.01f, true},
                                           GapCase{"SphereOnTheFace", true, 0.f, true},
                                           GapCase{"SphereAHairApart", true, 0.005f, false},
                                           GapCase{"SphereNearlyAtTheThreshold", true, 0.015f, false}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- one pass through a trigger gate

struct Mover {
    const char* name;
    // Builds the moving note; returns the transform the test moves, or null
    // when the body moves by its own velocity.
    std::function<Transform*(PhysicsTest&, GameObject& note)> setUp;
    bool gateIsTrigger = true;
    bool noteIsTrigger = false;
};

class PassageTest : public PhysicsTest, public ::testing::WithParamInterface<Mover> {
protected:
    static constexpr float kSpeed = 8.f;  // units/s, the rider's forward speed
};

TEST_P(PassageTest, EntersOnceAndExitsOnce) {
    const Mover& m = GetParam();
    // A gate 0.2 thick across the track at z = 5 and a note box (0.6 x 0.1 x 0.3) riding along z.
    GameObject& gate = Box("gate", Kind::Static, m.gateIsTrigger, {0, 0, 5}, {3, 2, 0.2f});
    GameObject& note = engine.CreateGameObject("note");
    auto* box = note.AddComponent<BoxCollider>();
    box->size = {0.6f, 0.1f, 0.3f};
    box->isTrigger = m.noteIsTrigger;
    note.AddComponent<Recorder>();
    Transform* moved = m.setUp(*this, note);

    std::vector<float> zAtEnter;
    Rec(gate).onEnter = [&](Recorder&, Collider& other) { zAtEnter.push_back(other.transform().position().z); };
    for (int i = 0; i < 100; ++i) {
        if (moved) moved->Translate({0, 0, kSpeed * 0.02f});
        Step();
    }
    EXPECT_EQ(Rec(gate).enters, 1);
    EXPECT_EQ(Rec(gate).exits, 1);
    EXPECT_EQ(Rec(note).enters, 1);
    EXPECT_EQ(Rec(note).exits, 1);
    EXPECT_LT(IndexOf("gate+note"), IndexOf("gate-note"));
    // Touching starts when the note's front (z + 0.15) reaches the gate's back (4.9).
    ASSERT_EQ(zAtEnter.size(), 1u);
    // A dynamic body's transform is written after the step that saw it, one step further on.
    EXPECT_GE(zAtEnter[0], 4.75f - 0.01f);
    EXPECT_LE(zAtEnter[0], 4.75f + 2 * kSpeed * 0.02f + 0.01f);
    EXPECT_GT(note.transform().position().z, 7.f) << "the note went all the way through";
}

Transform* KinematicSelf(PhysicsTest&, GameObject& note) {
    note.AddComponent<Rigidbody>()->SetKinematic(true);
    return &note.transform();
}

INSTANTIATE_TEST_SUITE_P(
    Movers, PassageTest,
    ::testing::Values(
        Mover{"KinematicBodyMovedByItsTransform", KinematicSelf},
        Mover{"DynamicBodyMovedByVelocity",
              [](PhysicsTest&, GameObject& note) -> Transform* {
                  auto* rb = note.AddComponent<Rigidbody>();
                  rb->SetUseGravity(false);
                  rb->SetVelocity({0, 0, 8.f});
                  return nullptr;
              }},
        // A stack note: its own kinematic body, moved only through its parent.
        Mover{"KinematicChildOfAMovingParent",
              [](PhysicsTest&, GameObject& note) -> Transform* {
                  note.AddComponent<Rigidbody>()->SetKinematic(true);
                  GameObject& parent = note.engine().CreateGameObject("stack");
                  note.transform().SetParent(&parent.transform());
                  return &parent.transform();
              }},
        // A note whose body is dynamic but floats at rest: it follows its parent.
        Mover{"RestingDynamicChildOfAMovingParent",
              [](PhysicsTest&, GameObject& note) -> Transform* {
                  note.AddComponent<Rigidbody>()->SetUseGravity(false);
                  GameObject& parent = note.engine().CreateGameObject("stack");
                  note.transform().SetParent(&parent.transform());
                  return &parent.transform();
              }},
        // A collider without a body of its own, carried by its parent's kinematic body.
        Mover{"ColliderOfAParentsBody",
              [](PhysicsTest&, GameObject& note) -> Transform* {
                  GameObject& parent = note.engine().CreateGameObject("carrier");
                  parent.AddComponent<Rigidbody>()->SetKinematic(true);
                  note.transform().SetParent(&parent.transform());
                  return &parent.transform();
              }},
        Mover{"TriggerNoteThroughSolidGate", KinematicSelf, false, true}),
    [](const ::testing::TestParamInfo<Mover>& i) { return std::string(i.param.name); });

// ---- receivers and order

TEST_F(PhysicsTest, EveryComponentOfBothObjectsReceivesTheEvent) {
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 0});
    GameObject& rider = Box("rider", Kind::Kinematic, false, {0, 0, 0});
    rider.AddComponent<Recorder>();
    gate.AddComponent<Recorder>();
    Step();
    EXPECT_EQ(Count("gate+rider"), 2);
    EXPECT_EQ(Count("rider+gate"), 2);
}

TEST_F(PhysicsTest, EventsComeInRegistrationOrderGateFirst) {
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 0}, {4, 1, 1});
    // Created in this order, not in name order.
    GameObject& c = Box("c", Kind::Kinematic, false, {1, 0, 0}, {0.5f, 0.5f, 0.5f});
    GameObject& a = Box("a", Kind::Kinematic, false, {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
    GameObject& b = Box("b", Kind::Kinematic, false, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Step();
    const std::vector<std::string> enters{"gate+c", "c+gate", "gate+a", "a+gate", "gate+b", "b+gate"};
    EXPECT_EQ(Journal(), enters);
    Journal().clear();
    for (GameObject* g : {&c, &a, &b}) g->transform().Translate({0, 10, 0});
    Step();
    const std::vector<std::string> exits{"gate-c", "c-gate", "gate-a", "a-gate", "gate-b", "b-gate"};
    EXPECT_EQ(Journal(), exits);
    (void)gate;
}

TEST_F(PhysicsTest, ExitsOfAStepComeBeforeItsEnters) {
    GameObject& left = Box("left", Kind::Static, true, {0, 0, 0});
    Box("right", Kind::Static, true, {6, 0, 0});  // a teleport, not swept
    GameObject& note = Box("note", Kind::Kinematic, false, {0, 0, 0}, {0.3f, 0.3f, 0.3f});
    Step();
    Journal().clear();
    note.transform().SetPosition({6, 0, 0});
    Step();
    ASSERT_EQ(Journal().size(), 4u);
    EXPECT_EQ(Journal()[0], "left-note");
    EXPECT_EQ(Journal()[2], "right+note");
    (void)left;
}

TEST_F(PhysicsTest, TurningASolidColliderIntoATriggerStartsReporting) {
    // A loose note taken into the stack becomes a trigger.
    GameObject& loose = Box("loose", Kind::Static, false, {0, 0, 0});
    GameObject& stackNote = Box("stackNote", Kind::Kinematic, false, {0.2f, 0, 0});
    Step(2);
    EXPECT_EQ(Rec(loose).enters, 0);
    loose.GetComponent<BoxCollider>()->isTrigger = true;
    Step();
    EXPECT_EQ(Rec(loose).enters, 1);
    EXPECT_EQ(Rec(stackNote).enters, 1);
}

TEST_F(PhysicsTest, SameSceneGivesTheSameJournal) {
    auto run = [] {
        Journal().clear();
        Engine e;
        for (int i = 0; i < 6; ++i) {
            GameObject& g = e.CreateGameObject("g" + std::to_string(i));
            g.transform().SetPosition({0.7f * static_cast<float>(i), 0, 0});
            g.AddComponent<BoxCollider>()->isTrigger = (i % 2 == 0);
            if (i % 3 == 0) g.AddComponent<Rigidbody>()->SetKinematic(true);
            g.AddComponent<Recorder>();
        }
        for (int f = 0; f < 20; ++f) {
            for (GameObject* g : e.AllGameObjects())
                if (g->GetComponent<Rigidbody>()) g->transform().Translate({0.11f, 0, 0});
            e.Frame(0.02f);
        }
        return Journal();
    };
    const auto first = run();
    EXPECT_FALSE(first.empty());
    EXPECT_EQ(run(), first);
}

// ---- colliders at rest
//
// Unmoved colliders sleep in Bullet (their boxes are not refreshed): a pair at
// rest must keep touching without new events, and a collider that moves after
// a long rest, away and back, must report as if it had never slept.
class RestTest : public PhysicsTest, public ::testing::WithParamInterface<bool> {};

TEST_P(RestTest, RestingPairsKeepTouchingAndALateMoveStillReports) {
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 0});
    GameObject& note = Box("note", Kind::Kinematic, false, {0.5f, 0, 0}, {0.5f, 0.5f, 0.5f});
    GameObject& mover = GetParam() ? gate : note;
    const glm::vec3 home = mover.transform().position();
    Step(1);
    EXPECT_EQ(Count("gate+note"), 1);
    Step(30);
    EXPECT_EQ(Journal().size(), 2u) << "one enter for each side, nothing while both rest";
    EXPECT_TRUE(world->IsTouching(*gate.GetComponent<BoxCollider>(), *note.GetComponent<BoxCollider>()));
    mover.transform().SetPosition(home + glm::vec3(6, 0, 0));
    Step(1);
    EXPECT_EQ(Count("gate-note"), 1);
    Step(30);
    mover.transform().SetPosition(home);
    Step(1);
    EXPECT_EQ(Count("gate+note"), 2);
    EXPECT_EQ(Count("note+gate"), 2);
}

INSTANTIATE_TEST_SUITE_P(Movers, RestTest, ::testing::Bool(),
                         [](const auto& info) { return std::string(info.param ? "StaticMoves" : "KinematicMoves"); });

}  // namespace
