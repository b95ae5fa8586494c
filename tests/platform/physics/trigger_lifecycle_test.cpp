// Colliders switched off, destroyed or moved while inside a trigger, and
// handlers that change the scene under the event loop.
#include "physics_fixture.hpp"

using namespace platform;
using namespace physics_test;

namespace {

// ---- leaving the world while inside

struct LeaveWay {
    const char* name;
    // The engine is passed along because two of the ways destroy through it, while the others act
    // on the object or its collider alone.
    std::function<void(Engine&, GameObject&)> leave;
    std::function<void(GameObject&)> comeBack;  // null: the object is gone
};

class LeaveInsideTest : public PhysicsTest, public ::testing::WithParamInterface<LeaveWay> {};

TEST_P(LeaveInsideTest, SendsNoExitAndANewEnterOnReturn) {
    const LeaveWay& w = GetParam();
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 0}, {2, 2, 2});
    GameObject& note = Box("note", Kind::Kinematic, false, {0, 0, 0}, {0.6f, 0.1f, 0.3f});
    // The note starts wholly inside the gate, so one step makes them a touching pair. Without that
    // pair the missing exit below would prove nothing.
    Step();
    ASSERT_EQ(Rec(gate).enters, 1);

    w.leave(engine, note);
    Step(3);
    EXPECT_EQ(Rec(gate).exits, 0);
    // Counted by name in the journal and not through Rec(note), because the note and its recorder
    // may be destroyed by now.
    EXPECT_EQ(Count("note-gate"), 0);
    // Rows without a way back must stop here, before the code below touches the note. The pair has
    // to be forgotten by the world, not merely kept silent.
    if (!w.comeBack) {
        EXPECT_EQ(world->stats().touchingPairs, 0);
        return;
    }
    w.comeBack(note);
    Step();
    EXPECT_EQ(Rec(gate).enters, 2) << "back inside: a new enter";
    EXPECT_EQ(Rec(note).enters, 2);
    EXPECT_EQ(Rec(gate).exits, 0);
    // Ten units is far beyond the gate's half height of 1 and long enough to count as a teleport,
    // so the exit comes in this very step. A shorter, swept move could still touch for one step
    // more.
    note.transform().Translate({0, 10, 0});
    Step();
    // Two enters but one exit: the first visit ended silently. A handler that keeps a tally of
    // enters minus exits would therefore end at 1, not 0.
    EXPECT_EQ(Rec(gate).exits, 1);
    EXPECT_EQ(Rec(note).exits, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, LeaveInsideTest,
    ::testing::Values(
        LeaveWay{"ColliderDisabled", [](Engine&, GameObject& g) { g.GetComponent<BoxCollider>()->SetEnabled(false); },
                 [](GameObject& g) { g.GetComponent<BoxCollider>()->SetEnabled(true); }},
        LeaveWay{"ObjectDeactivated", [](Engine&, GameObject& g) { g.SetActive(false); },
                 [](GameObject& g) { g.SetActive(true); }},
        LeaveWay{"ObjectDestroyed", [](Engine& e, GameObject& g) { e.Destroy(g); }, nullptr},
        LeaveWay{"ColliderDestroyedAtOnce",
                 [](Engine& e, GameObject& g) { e.DestroyImmediate(g.GetComponent<BoxCollider>()); }, nullptr}),
    [](const ::testing::TestParamInfo<LeaveWay>& i) { return std::string(i.param.name); });

TEST_F(PhysicsTest, DisabledAndEnabledInTheSameFrameStillCountsAsANewEnter) {
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 0}, {2, 2, 2});
    GameObject& note = Box("note", Kind::Kinematic, false, {0, 0, 0});
    Step();
    auto* box = note.GetComponent<BoxCollider>();
    // Both calls fall between two steps, so the next step finds the collider enabled and in the
    // same place. The second enter shows that switching off ends the pair by itself, even when no
    // step ran in between.
    box->SetEnabled(false);
    box->SetEnabled(true);
    Step();
    EXPECT_EQ(Rec(gate).enters, 2);
    EXPECT_EQ(Rec(gate).exits, 0);
}

// ---- handlers that change the scene

// Gate g (static trigger) and three kinematic notes a, b, c that all enter it
// in the same step; pairs go in creation order: (g,a), (g,b), (g,c). A's
// handler acts when it sees the gate.
struct HandlerAction {
    const char* name;
    std::function<void(Engine&, GameObject& g, GameObject& a, GameObject& b)> act;
    std::vector<std::string> delivered;  // in the journal, in this order
    std::vector<std::string> dropped;    // never in the journal
};

class HandlerActionTest : public PhysicsTest, public ::testing::WithParamInterface<HandlerAction> {};

TEST_P(HandlerActionTest, ChangesTheSceneWithoutLosingOtherPairs) {
    const HandlerAction& h = GetParam();
    // The gate spans x from -2 to 2 and the notes, 0.25 to each side of -1, 0 and 1, lie well
    // inside, so all three pairs begin in one step.
    GameObject& g = Box("g", Kind::Static, true, {0, 0, 0}, {4, 1, 1});
    GameObject& a = Box("a", Kind::Kinematic, false, {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
    GameObject& b = Box("b", Kind::Kinematic, false, {0, 0, 0}, {0.5f, 0.5f, 0.5f});
    Box("c", Kind::Kinematic, false, {1, 0, 0}, {0.5f, 0.5f, 0.5f});
    // Lets the action run only once. A later enter of a with g would otherwise repeat it on
    // objects it may already have destroyed.
    bool done = false;
    Rec(a).onEnter = [&](Recorder&, Collider& other) {
        if (done || other.name() != "g") return;
        done = true;
        h.act(engine, g, a, b);
    };
    Step();
    // The next steps may bring exits or new enters of what the handler changed;
    // run them to be sure nothing dangles.
    Step(5);
    // Only the relative order counts, so other entries may lie between the expected ones. Starting
    // at -1 lets the first one sit at index 0.
    long last = -1;
    for (const std::string& e : h.delivered) {
        const long at = IndexOf(e);
        EXPECT_GT(at, last) << e << " missing or out of order";
        last = at;
    }
    for (const std::string& e : h.dropped) EXPECT_EQ(Count(e), 0) << e;
}

// The action runs during a+g, after g+a, so every row delivers these two. What is still pending
// depends on the object changed: losing b drops only its own pair, losing g drops the pairs of
// both b and c.
INSTANTIATE_TEST_SUITE_P(
    Actions, HandlerActionTest,
    ::testing::Values(
        HandlerAction{"DestroyAnother", [](Engine& e, GameObject&, GameObject&, GameObject& b) { e.Destroy(b); },
                      {"g+a", "a+g", "g+c", "c+g"},
                      {"g+b", "b+g", "g-b", "b-g"}},
        HandlerAction{"DestroyAnotherAtOnce",
                      [](Engine& e, GameObject&, GameObject&, GameObject& b) { e.DestroyImmediate(&b); },
                      {"g+a", "a+g", "g+c", "c+g"},
                      {"g+b", "b+g", "g-b", "b-g"}},
        HandlerAction{"DisableAnothersCollider",
                      [](Engine&, GameObject&, GameObject&, GameObject& b) {
                          b.GetComponent<BoxCollider>()->SetEnabled(false);
                      },
                      {"g+a", "a+g", "g+c", "c+g"},
                      {"g+b", "b+g", "g-b", "b-g"}},
        HandlerAction{"ReparentAnotherUnderItself",
                      [](Engine&, GameObject&, GameObject& a, GameObject& b) {
                          // b stays active under its new parent, so its pending enter is still
                          // delivered, and the change of parent must not count as leaving the
                          // gate.
                          b.transform().SetParent(&a.transform());
                      },
                      {"g+a", "a+g", "g+b", "b+g", "g+c", "c+g"},
                      {"g-b", "b-g"}},
        HandlerAction{"ReparentAnotherUnderAnInactiveObject",
                      [](Engine& e, GameObject&, GameObject&, GameObject& b) {
                          GameObject& hidden = e.CreateGameObject("hidden");
                          // Switched off before b is attached, so b becomes inactive only through
                          // its parent. Its pending pair must be dropped just as if its own
                          // collider had been disabled.
                          hidden.SetActive(false);
                          b.transform().SetParent(&hidden.transform());
                      },
                      {"g+a", "a+g", "g+c", "c+g"},
                      {"g+b", "b+g", "g-b", "b-g"}},
        HandlerAction{"DestroyTheOtherOfItsEvent",
                      [](Engine& e, GameObject& g, GameObject&, GameObject&) { e.Destroy(g); },
                      {"g+a", "a+g"},
                      {"g+b", "g+c", "a-g"}},
        HandlerAction{"DestroyTheOtherOfItsEventAtOnce",
                      [](Engine& e, GameObject& g, GameObject&, GameObject&) { e.DestroyImmediate(&g); },
                      {"g+a", "a+g"},
                      {"g+b", "g+c", "a-g"}},
        HandlerAction{"DisableItself",
                      [](Engine&, GameObject&, GameObject& a, GameObject&) { a.SetActive(false); },
                      {"g+a", "a+g", "g+b", "b+g", "g+c", "c+g"},
                      {"g-a", "a-g"}}),
    [](const ::testing::TestParamInfo<HandlerAction>& i) { return std::string(i.param.name); });

TEST_F(PhysicsTest, HandlerDestroyingEveryVisitorSeesEachOnce) {
    GameObject& g = Box("g", Kind::Static, true, {0, 0, 0}, {4, 1, 1});
    for (int i = 0; i < 3; ++i)
        Box("n" + std::to_string(i), Kind::Kinematic, false, {-1.f + static_cast<float>(i), 0, 0},
            {0.5f, 0.5f, 0.5f});
    // The gate hears of each pair first, so the visitor is gone before its own side is told.
    // Nothing may use other after this call.
    Rec(g).onEnter = [&](Recorder&, Collider& other) { engine.DestroyImmediate(&other.gameObject()); };
    Step(3);
    // Removing a visitor in the middle of the event loop must neither skip the next pair nor
    // repeat one.
    EXPECT_EQ(Rec(g).enters, 3);
    EXPECT_EQ(Rec(g).exits, 0);
    EXPECT_EQ(world->stats().touchingPairs, 0);
    // Only the gate's own collider is left.
    EXPECT_EQ(world->stats().colliders, 1);
}

TEST_F(PhysicsTest, HandlerEnablingAColliderInsideGetsItsEnterNextStep) {
    GameObject& g = Box("g", Kind::Static, true, {0, 0, 0}, {4, 1, 1});
    GameObject& a = Box("a", Kind::Kinematic, false, {-1, 0, 0}, {0.5f, 0.5f, 0.5f});
    GameObject& late = Box("late", Kind::Kinematic, false, {1, 0, 0}, {0.5f, 0.5f, 0.5f});
    late.GetComponent<BoxCollider>()->SetEnabled(false);
    // Runs while the step's events are being delivered. The collider is already inside the gate,
    // but this step's pairs are settled, so its enter has to wait.
    Rec(a).onEnter = [&](Recorder&, Collider&) { late.GetComponent<BoxCollider>()->SetEnabled(true); };
    Step();
    EXPECT_EQ(Count("g+late"), 0);
    Step();
    // The count covers the whole journal, so 1 also rules out a doubled enter.
    EXPECT_EQ(Count("g+late"), 1);
    (void)g;
}

}  // namespace
