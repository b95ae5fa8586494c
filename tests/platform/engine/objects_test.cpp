// Object model: lifecycle order, deferred destruction, weak references,
// lookups and instantiation.
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/method_registry.hpp"
#include "probe.hpp"

using namespace platform;
using probe::CountOf;
using probe::IndexOf;
using probe::Journal;
using probe::Probe;

namespace {

// Base fixture for the tests here. gtest builds a new fixture for each test, so each one starts
// with its own engine, while the probe journal lives outside the fixture and would carry entries
// over from the test before. SetUp therefore clears it, and the counts and positions a test reads
// are its own.
class ObjectsTest : public ::testing::Test {
protected:
    void SetUp() override { probe::Clear(); }
    Engine engine;
};

// ---- destroyed objects read as absent through every path

struct DestroyWay {
    // Becomes the suffix of the test's name through the last argument of INSTANTIATE_TEST_SUITE_P,
    // so it must be unique within the suite and made of letters, digits and underscores.
    const char* name;
    // Destroys `victim` (child of `parent`); returns after the engine has run
    // whatever frames the way needs.
    std::function<void(Engine&, GameObject& parent, GameObject& victim)> run;
    // True when the way takes the parent along with the victim. The test must then leave its
    // `parent` reference alone, because the object behind it is gone.
    bool parentGoes;
};

class DestroyedObjectTest : public ObjectsTest, public ::testing::WithParamInterface<DestroyWay> {};

// Takes weak references to the object, its probe and its transform, lets one frame pass, destroys
// the victim in the way under test and then asks each lookup for it. After the way has run,
// `victim` and `p` dangle, so the rest of the test goes by the Refs, by names and by the journal.
TEST_P(DestroyedObjectTest, ReadsAsAbsentThroughEveryPath) {
    // Has no tie to parent or victim. Finding it again at the end shows that the destruction took
    // no more than it should.
    GameObject& holder = engine.CreateGameObject("holder");
    GameObject& parent = engine.CreateGameObject("parent");
    GameObject& victim = engine.CreateGameObject("victim");
    victim.tag = "Enemy";
    victim.transform().SetParent(&parent.transform());
    Probe& p = probe::AddProbe(victim, "victim");
    Ref<GameObject> goRef(victim);
    Ref<Probe> compRef(p);
    Ref<Transform> transformRef(victim.transform());
    engine.StepFrames(1);
    // Without this the checks below could pass on references and lookups that had not worked in
    // the first place.
    ASSERT_TRUE(goRef && compRef && transformRef);
    ASSERT_EQ(engine.Find("victim"), &victim);

    GetParam().run(engine, parent, victim);

    EXPECT_FALSE(goRef);
    EXPECT_TRUE(goRef == nullptr);
    EXPECT_EQ(goRef.Get(), nullptr);
    EXPECT_FALSE(compRef);
    EXPECT_FALSE(transformRef);
    EXPECT_EQ(engine.Find("victim"), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr);
    EXPECT_TRUE(engine.FindObjectsOfType<Probe>().empty());
    EXPECT_TRUE(engine.FindGameObjectsWithTag("Enemy").empty());
    EXPECT_EQ(engine.FindWithTag("Enemy"), nullptr);
    EXPECT_EQ(CountOf("victim.OnDestroy"), 1);
    EXPECT_LT(IndexOf("victim.OnDisable"), IndexOf("victim.OnDestroy"));
    // With the parent still alive, its own views must have dropped the victim too: the component
    // search down the tree, the child count and the search by name.
    if (!GetParam().parentGoes) {
        EXPECT_EQ(parent.GetComponentInChildren<Probe>(), nullptr);
        EXPECT_EQ(parent.transform().childCount(), 0);
        EXPECT_EQ(parent.transform().Find("victim"), nullptr);
    }
    for (GameObject* go : engine.AllGameObjects()) EXPECT_NE(go->name, "victim");
    EXPECT_EQ(engine.Find("holder"), &holder);
    // Compared with itself rather than with a fixed number, since the ways run different numbers
    // of frames: the delayed one has stepped 32 more by now, DestroyImmediate none.
    const long updates = CountOf("victim.Update");
    engine.StepFrames(2);  // and nothing of it runs again
    EXPECT_EQ(CountOf("victim.Update"), updates);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, DestroyedObjectTest,
    ::testing::Values(
        DestroyWay{"Destroy", [](Engine& e, GameObject&, GameObject& v) { e.Destroy(v); e.StepFrames(1); }, false},
        DestroyWay{"DestroyByRef", [](Engine& e, GameObject&, GameObject& v) { e.Destroy(Ref<GameObject>(v)); e.StepFrames(1); }, false},
        DestroyWay{"DestroyParent", [](Engine& e, GameObject& p, GameObject&) { e.Destroy(p); e.StepFrames(1); }, true},
        DestroyWay{"DestroyImmediate", [](Engine& e, GameObject&, GameObject& v) { e.DestroyImmediate(&v); }, false},
        DestroyWay{"DestroyWithDelay",
                   [](Engine& e, GameObject&, GameObject& v) {
                       // Taken before the destroy so that the lambda can check the object halfway.
                       // At 1/60 s a frame, 20 frames make 0.33 s, short of the 0.5 s delay, and
                       // 32 make 0.53 s, just past it. A failing ASSERT in here leaves the lambda
                       // alone; the test body goes on.
                       Ref<GameObject> r(v);
                       e.Destroy(v, 0.5f);
                       e.StepFrames(20);  // 0.33 s: still there
                       ASSERT_TRUE(r);
                       e.StepFrames(12);  // 0.53 s
                   },
                   false},
        DestroyWay{"SceneLoad",
                   [](Engine& e, GameObject& p, GameObject&) {
                       // The test expects to find holder after every way, so it has to be marked
                       // to outlive the load that clears the old scene.
                       e.DontDestroyOnLoad(*e.Find("holder"));
                       const int idx = e.scenes().AddScene("empty", [](SceneBuildContext&) { return BuildStatus::Done; });
                       // No frame is stepped after the load, so the old scene's objects must be
                       // gone by the time LoadScene returns.
                       ASSERT_TRUE(e.scenes().LoadScene(idx));
                   },
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// Covers a component destroyed without its object, first deferred to the end of the frame and then
// at once, with a hook that destroys the owner in the middle of it.
TEST_F(ObjectsTest, DestroyedComponentLeavesItsObject) {
    GameObject& go = engine.CreateGameObject("go");
    Probe& p = probe::AddProbe(go, "p");
    Ref<Probe> r(p);
    engine.StepFrames(1);
    engine.Destroy(&p);
    EXPECT_TRUE(r);  // removed at the end of the frame, not at the call
    engine.StepFrames(1);
    EXPECT_FALSE(r);
    EXPECT_EQ(go.GetComponent<Probe>(), nullptr);
    EXPECT_EQ(engine.Find("go"), &go);
    EXPECT_EQ(CountOf("p.OnDestroy"), 1);

    // A component whose OnDestroy takes its whole object along hears it once.
    Probe& q = probe::AddProbe(go, "q");
    // The nested call destroys the object while q, one of its components, is already being
    // destroyed. The object's teardown meets q again and must not call its OnDestroy a second
    // time. From then on `go` dangles, which is why the check goes through `rg`.
    q.onDestroy = [&](Probe& self) { engine.DestroyImmediate(&self.gameObject()); };
    Ref<GameObject> rg(go);
    engine.DestroyImmediate(&q);
    EXPECT_FALSE(rg);
    EXPECT_EQ(CountOf("q.OnDestroy"), 1);
}

// A Start that destroys another component still waiting for its own Start:
// the victim never starts, and nothing reads it after it is gone.
TEST_F(ObjectsTest, AStartMayDestroyAnotherComponentWaitingToStart) {
    GameObject& a = engine.CreateGameObject("a");
    GameObject& b = engine.CreateGameObject("b");
    Probe& killer = probe::AddProbe(a, "killer");
    Probe& victim = probe::AddProbe(b, "victim");
    Ref<Probe> rv(victim);
    // Both probes wait for their Start in the first frame, and killer, made first, gets its turn
    // first. The victim is thus removed from among the waiting components while they are being
    // gone through.
    killer.onStart = [&](Probe&) { engine.DestroyImmediate(&victim); };
    engine.StepFrames(2);
    EXPECT_FALSE(rv);
    EXPECT_EQ(CountOf("killer.Start"), 1);
    EXPECT_EQ(CountOf("victim.Start"), 0);
    EXPECT_EQ(CountOf("victim.Update"), 0);
    EXPECT_EQ(CountOf("victim.OnDestroy"), 1);
}

// ---- Destroy takes effect after the frame's updates

TEST_F(ObjectsTest, DestroyTakesEffectAfterTheFramesUpdates) {
    GameObject& killerGo = engine.CreateGameObject("killer");
    GameObject& victimGo = engine.CreateGameObject("victim");
    Probe& killer = probe::AddProbe(killerGo, "killer");
    probe::AddProbe(victimGo, "victim");
    Ref<GameObject> victim(victimGo);
    bool seenInLateUpdate = false;
    // Gets Awake, OnEnable and Start out of the way, so that after the Clear below the journal
    // holds frame 2 and nothing else.
    engine.StepFrames(1);
    // The destroy comes from the first Update of the frame. The victim's own Update and LateUpdate
    // are still to come and must run, as the expected journal shows.
    killer.onUpdate = [&](Probe&) {
        if (engine.time().frameCount == 2) engine.Destroy(*victim);
    };
    killer.onLateUpdate = [&](Probe&) {
        if (engine.time().frameCount == 2) seenInLateUpdate = static_cast<bool>(victim);
    };
    probe::Clear();
    engine.StepFrames(1);

    EXPECT_TRUE(seenInLateUpdate);  // still there for the rest of the frame
    EXPECT_FALSE(victim);
    // How many fixed steps fall into a frame depends on the accumulated time, not on the destroy,
    // so these entries are dropped before the exact comparison.
    std::erase_if(Journal(), [](const std::string& s) { return s.ends_with(".FixedUpdate"); });
    const std::vector<std::string> expected = {"killer.Update",     "victim.Update",     "killer.LateUpdate",
                                               "victim.LateUpdate", "victim.OnDisable", "victim.OnDestroy"};
    EXPECT_EQ(Journal(), expected);
}

TEST_F(ObjectsTest, OnDestroyRunsOnceAndCanTouchOtherObjects) {
    GameObject& a = engine.CreateGameObject("a");
    GameObject& b = engine.CreateGameObject("b");
    Probe& pa = probe::AddProbe(a, "a");
    probe::AddProbe(b, "b");
    Ref<GameObject> rb(b);
    // Runs while the engine is already carrying out the frame's destroys. Adding b to them at this
    // point must still take effect in the same frame, and creating an object must not upset the
    // work in progress; the single StepFrames below has to be enough for both.
    pa.onDestroy = [&](Probe&) {
        if (rb) engine.Destroy(*rb);      // a destroy from OnDestroy goes in the same frame
        engine.CreateGameObject("heir");  // and a new object is fine
    };
    engine.StepFrames(1);
    engine.Destroy(a);
    engine.Destroy(a);  // a second Destroy in the same frame is harmless
    engine.StepFrames(1);
    EXPECT_EQ(CountOf("a.OnDestroy"), 1);
    EXPECT_EQ(CountOf("b.OnDestroy"), 1);
    EXPECT_FALSE(rb);
    EXPECT_NE(engine.Find("heir"), nullptr);
}

// ---- bad calls: destroying what is already gone

TEST_F(ObjectsTest, DestroyOfAnAlreadyDestroyedObjectLogsAndDoesNothing) {
    GameObject& go = engine.CreateGameObject("go");
    probe::AddProbe(go, "go");
    Ref<GameObject> r(go);
    Ref<Probe> rp(*go.GetComponent<Probe>());
    engine.StepFrames(1);
    engine.Destroy(go);
    engine.StepFrames(1);
    ASSERT_FALSE(r);

    // Each call gets a label for the failure message. By now `r` and `rp` are empty, and the null
    // pointers stand for the same mistake made without a Ref.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"Destroy(Ref<GameObject>)", [&] { engine.Destroy(r); }},
        {"Destroy(Ref<Probe>)", [&] { engine.Destroy(rp); }},
        {"Destroy(Ref, delay)", [&] { engine.Destroy(r, 1.f); }},
        {"Destroy(nullptr)", [&] { engine.Destroy(static_cast<Object*>(nullptr)); }},
        {"DestroyImmediate(nullptr)", [&] { engine.DestroyImmediate(nullptr); }},
    };
    for (const auto& [what, call] : calls) {
        // The capture spans the call and one frame, so a warning given twice, at the call and
        // again at the end of the frame, would fail the count of one. The delayed call must warn
        // right away as well, because one frame of 1/60 s is far short of its 1 s delay.
        log::StartCapture();
        call();
        engine.StepFrames(1);
        const auto lines = log::StopCapture();
        ASSERT_EQ(lines.size(), 1u) << what;
        EXPECT_NE(lines[0].find("warning: engine: Destroy of an object that is already destroyed"), std::string::npos)
            << what << ": " << lines[0];
    }
    EXPECT_EQ(CountOf("go.OnDestroy"), 1);
}

// A transform is removed only together with its object. The call must log one line that says so
// and leave the object in place, also after the frame in which a destroy would have taken effect.
TEST_F(ObjectsTest, DestroyingATransformIsRefused) {
    GameObject& go = engine.CreateGameObject("go");
    log::StartCapture();
    engine.Destroy(&go.transform());
    engine.StepFrames(1);
    const auto lines = log::StopCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("destroy its GameObject instead"), std::string::npos);
    EXPECT_EQ(engine.Find("go"), &go);
}

// ---- Start before the first update, also for objects made mid-frame

struct SpawnStage {
    const char* name;
    // Installs `spawn` so that it is called from the stage under test. A plain function pointer is
    // enough because the lambdas in the list below capture nothing; what they need comes in as
    // arguments.
    void (*arm)(Probe& spawner, std::function<void()> spawn);
};

class StartOrderTest : public ObjectsTest, public ::testing::WithParamInterface<SpawnStage> {};

// Arms the spawner so that a copy of the template is made in the middle of a chosen stage, with
// notes before and after the call. The places of the copy's hooks in the journal then show which
// ran inside Instantiate and which came later.
TEST_P(StartOrderTest, StartRunsBeforeTheFirstUpdateOfAnObjectMadeMidFrame) {
    GameObject& tmpl = engine.CreateTemplate("thing");
    probe::AddProbe(tmpl, "spawned");
    GameObject& spawnerGo = engine.CreateGameObject("spawner");
    Probe& spawner = probe::AddProbe(spawnerGo, "spawner");
    engine.StepFrames(1);
    EXPECT_EQ(CountOf("spawned.Awake"), 0);  // templates never run

    // Most of the armed hooks fire again in later frames. The flag keeps it to one copy, so each
    // position and count looked up below belongs to that copy.
    bool done = false;
    GetParam().arm(spawner, [&] {
        if (done) return;
        done = true;
        probe::Note("spawn");
        engine.Instantiate(tmpl);
        probe::Note("spawned-returned");
    });
    probe::Clear();
    // Three frames leave room for stages that spawn late, such as the routine that waits a frame
    // first, and for the copy to get a fixed step: at 1/60 s against 0.02 s, frames 2, 3 and 4 of
    // the engine have one each.
    engine.StepFrames(3);
    ASSERT_TRUE(done);

    // Awake and OnEnable at once, inside the spawning call.
    const long spawn = IndexOf("spawn");
    EXPECT_EQ(IndexOf("spawned.Awake"), spawn + 1);
    EXPECT_EQ(IndexOf("spawned.OnEnable"), spawn + 2);
    EXPECT_EQ(IndexOf("spawned-returned"), spawn + 3);
    // Then Start, before any other per-frame hook of the new object.
    const long start = IndexOf("spawned.Start");
    ASSERT_GT(start, spawn);
    for (const char* hook : {"spawned.FixedUpdate", "spawned.Update", "spawned.LateUpdate"}) {
        const long first = IndexOf(hook);
        ASSERT_GE(first, 0) << hook;
        EXPECT_GT(first, start) << hook;
    }
    EXPECT_EQ(CountOf("spawned.Start"), 1);
}

// Gives the Invoke case something to call: Invoke takes a method by its name, so the spawn has to
// sit behind a registered method. The action is assigned after the component is added, and Act
// does nothing while it is empty.
struct Spawning : Component {
    PLATFORM_COMPONENT(Spawning)
    std::function<void()> action;
    void Act() { if (action) action(); }
};
// Registers Act under its name, which is how the string passed to Invoke reaches it.
PLATFORM_METHOD(Spawning, Act);

// Takes the function by value, so the coroutine keeps its own copy across the wait. A reference
// could be dangling by the time the routine is resumed.
Routine SpawnAfterAFrame(std::function<void()> spawn) {
    co_await NextFrame();
    spawn();
}

INSTANTIATE_TEST_SUITE_P(
    Stages, StartOrderTest,
    ::testing::Values(
        SpawnStage{"Update", [](Probe& s, std::function<void()> f) { s.onUpdate = [f](Probe&) { f(); }; }},
        SpawnStage{"FixedUpdate", [](Probe& s, std::function<void()> f) { s.onFixedUpdate = [f](Probe&) { f(); }; }},
        SpawnStage{"LateUpdate", [](Probe& s, std::function<void()> f) { s.onLateUpdate = [f](Probe&) { f(); }; }},
        SpawnStage{"Routine", [](Probe& s, std::function<void()> f) { s.StartCoroutine(SpawnAfterAFrame(f)); }},
        SpawnStage{"Invoke",
                   [](Probe& s, std::function<void()> f) {
                       auto* sp = s.gameObject().AddComponent<Spawning>();
                       sp->action = f;
                       sp->Invoke("Act", 0.f);
                   }},
        SpawnStage{"StartOfAnother",
                   [](Probe& s, std::function<void()> f) {
                       // This object is made after the first frame, so its Start falls in the next
                       // one. The spawn then happens while Starts are being run, and the copy's
                       // own Start must still come before its first update. Its Awake and OnEnable
                       // entries are wiped by the Clear after arming.
                       GameObject& other = s.engine().CreateGameObject("late");
                       probe::AddProbe(other, "late").onStart = [f](Probe&) { f(); };
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectsTest, LifecycleOfASceneObject) {
    GameObject& go = engine.CreateGameObject("go");
    probe::AddProbe(go, "p");
    engine.StepFrames(1);
    // Switched off for the whole of frame 2, the probe misses that frame's fixed step as well as
    // its updates, so the one FixedUpdate expected below is frame 3's. Start does not come again
    // after the second OnEnable.
    go.SetActive(false);
    engine.StepFrames(1);
    go.SetActive(true);
    engine.StepFrames(1);
    // 1/60 s frames against 0.02 s steps: none in frame 1, one in frames 2 and 3.
    const std::vector<std::string> expected = {"p.Awake",     "p.OnEnable",  "p.Start",  "p.Update",
                                               "p.LateUpdate", "p.OnDisable", "p.OnEnable", "p.FixedUpdate",
                                               "p.Update",    "p.LateUpdate"};
    EXPECT_EQ(Journal(), expected);
}

// A component switched off and on by itself, its object staying active: the
// hooks run at the call, once per change, and the component misses the
// frames between. Switched on while its object is off, it waits for the object.
TEST_F(ObjectsTest, SwitchingAComponentOffAndOnRunsItsHooks) {
    GameObject& go = engine.CreateGameObject("go");
    Probe& p = probe::AddProbe(go, "p");
    // A second probe on the same object that stays switched on. Its updates show that p missed the
    // frame because of its own switch and not because the object stopped.
    probe::AddProbe(go, "q");
    engine.StepFrames(1);
    probe::Clear();
    p.SetEnabled(false);
    EXPECT_EQ(Journal(), std::vector<std::string>{"p.OnDisable"});
    p.SetEnabled(false);  // no change: no second hook
    engine.StepFrames(1);
    EXPECT_EQ(CountOf("p.Update"), 0);
    EXPECT_EQ(CountOf("q.Update"), 1);
    probe::Clear();
    p.SetEnabled(true);
    EXPECT_EQ(Journal(), std::vector<std::string>{"p.OnEnable"});
    engine.StepFrames(1);
    EXPECT_EQ(CountOf("p.Update"), 1);

    // Sets up a component and an object that are both off. Switching the component back on must
    // then run no hook; OnEnable waits until the object comes back, and runs for both probes in
    // the order they were added.
    p.SetEnabled(false);
    go.SetActive(false);
    probe::Clear();
    p.SetEnabled(true);
    EXPECT_TRUE(Journal().empty());
    go.SetActive(true);
    EXPECT_EQ(Journal(), (std::vector<std::string>{"p.OnEnable", "q.OnEnable"}));
}

// ---- hooks that change the scene while an object is being switched on

struct ActivationHook {
    const char* name;
    // Arms a hook on the objects of: root (inactive) > a, b; `a` has probes
    // "a" (armed) and "a2"; `b` has probe "b". Then root is switched on.
    std::function<void(Engine&, GameObject& a, GameObject& b, Probe& pa)> arm;
    std::vector<std::string> absent;  // never in the journal
    std::vector<std::string> updating;  // updated in the frame after
};

class ActivationHookTest : public ObjectsTest, public ::testing::WithParamInterface<ActivationHook> {};

// Builds the small tree, arms one hook and switches the root on, so that the hook changes the tree
// while the engine is still waking it. The journal must then show nothing from the parts that were
// switched off or destroyed, and updates from those that were left alone.
TEST_P(ActivationHookTest, LeavesNothingHalfAwakeOrDangling) {
    const ActivationHook& h = GetParam();
    GameObject& root = engine.CreateGameObject("root");
    GameObject& a = engine.CreateGameObject("a");
    GameObject& b = engine.CreateGameObject("b");
    a.transform().SetParent(&root.transform());
    b.transform().SetParent(&root.transform());
    // Off before the probes are added, so none of them wakes yet and `arm` can still set an
    // onAwake that will be heard.
    root.SetActive(false);
    Probe& pa = probe::AddProbe(a, "a");
    probe::AddProbe(a, "a2");
    probe::AddProbe(b, "b");
    h.arm(engine, a, b, pa);
    root.SetActive(true);
    engine.StepFrames(2);
    for (const std::string& e : h.absent) EXPECT_EQ(CountOf(e), 0) << e;
    for (const std::string& e : h.updating) EXPECT_GT(CountOf(e), 0) << e;
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, ActivationHookTest,
    ::testing::Values(
        ActivationHook{"AwakeSwitchesItsObjectOff",
                       [](Engine&, GameObject&, GameObject&, Probe& pa) {
                           // The object goes off between the Awake and the OnEnable of its first
                           // probe. The engine has to notice before going on: no OnEnable for a,
                           // no Awake for a2, while b in the other branch wakes as usual.
                           pa.onAwake = [](Probe& p) { p.gameObject().SetActive(false); };
                       },
                       {"a.OnEnable", "a.Update", "a2.Awake", "a2.Update"},
                       {"b.Update"}},
        ActivationHook{"AwakeDestroysItsObjectAtOnce",
                       [](Engine& e, GameObject& a, GameObject&, Probe& pa) {
                           pa.onAwake = [&e, &a](Probe&) { e.DestroyImmediate(&a); };
                       },
                       {"a.OnEnable", "a.Update", "a2.Awake"},
                       {"b.Update"}},
        ActivationHook{"OnEnableDestroysASiblingComponentAtOnce",
                       [](Engine& e, GameObject& a, GameObject&, Probe& pa) {
                           pa.onEnable = [&e, &a](Probe&) {
                               // Matches by label because both probes are of the same type. The
                               // loop leaves a, whose hook is running, in place, and takes away a2
                               // before it has had its Awake.
                               for (Probe* p : a.GetComponents<Probe>())
                                   if (p->label == "a2") e.DestroyImmediate(p);
                           };
                       },
                       {"a2.Awake", "a2.Update"},
                       {"a.Update", "b.Update"}},
        ActivationHook{"OnEnableDestroysALaterSiblingObjectAtOnce",
                       [](Engine& e, GameObject&, GameObject& b, Probe& pa) {
                           // b is the next object to be woken, so it vanishes from under the walk
                           // over root's children. Its probe must not wake, and both of a's probes
                           // go on normally.
                           pa.onEnable = [&e, &b](Probe&) { e.DestroyImmediate(&b); };
                       },
                       {"b.Awake", "b.Update"},
                       {"a.Update", "a2.Update"}},
        ActivationHook{"OnEnableSwitchesItsObjectOff",
                       [](Engine&, GameObject&, GameObject&, Probe& pa) {
                           // Unlike the Awake case, a has already had its OnEnable here, so that
                           // is not listed as absent. What must not follow is a2's OnEnable or an
                           // update of either probe. Whether a2 gets its Awake is left open.
                           pa.onEnable = [](Probe& p) { p.gameObject().SetActive(false); };
                       },
                       {"a.Update", "a2.OnEnable", "a2.Update"},
                       {"b.Update"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectsTest, ReparentingUnderAnInactiveObjectSwitchesTheSubtreeOffAndBack) {
    GameObject& hidden = engine.CreateGameObject("hidden");
    hidden.SetActive(false);
    GameObject& go = engine.CreateGameObject("go");
    GameObject& child = engine.CreateGameObject("child");
    child.transform().SetParent(&go.transform());
    Probe& p = probe::AddProbe(go, "p");
    Probe& c = probe::AddProbe(child, "c");
    engine.StepFrames(1);

    // Neither go nor child is switched off itself; being placed under an inactive ancestor is
    // enough. OnDisable must reach the whole subtree during the SetParent call, since no frame
    // runs before the checks.
    go.transform().SetParent(&hidden.transform());
    EXPECT_FALSE(p.isActiveAndEnabled());
    EXPECT_FALSE(c.isActiveAndEnabled());
    EXPECT_EQ(CountOf("p.OnDisable"), 1);
    EXPECT_EQ(CountOf("c.OnDisable"), 1);
    probe::Clear();
    engine.StepFrames(2);
    EXPECT_EQ(CountOf("p.Update"), 0);
    EXPECT_EQ(CountOf("c.Update"), 0);

    go.transform().SetParent(nullptr);
    EXPECT_TRUE(p.isActiveAndEnabled());
    EXPECT_EQ(CountOf("p.OnEnable"), 1);
    EXPECT_EQ(CountOf("c.OnEnable"), 1);
    engine.StepFrames(1);
    EXPECT_EQ(CountOf("c.Update"), 1);

    // An object that never was active wakes when moved out from under the inactive one.
    GameObject& late = engine.CreateGameObject("late");
    // Placed under the inactive object before the probe is added, so the probe has never been in
    // an active hierarchy. Moving it out must therefore give it Awake as well as OnEnable, where p
    // and c above got only OnEnable.
    late.transform().SetParent(&hidden.transform());
    probe::AddProbe(late, "late");
    EXPECT_EQ(CountOf("late.Awake"), 0);
    late.transform().SetParent(nullptr);
    EXPECT_EQ(CountOf("late.Awake"), 1);
    EXPECT_EQ(CountOf("late.OnEnable"), 1);
}

// ---- hooks of a destroyed object that move its children or add new ones

struct DestroyHookCase {
    const char* name;
    // Run from the dying object's OnDestroy.
    std::function<void(Engine&, GameObject& dying, GameObject& child, GameObject& keeper)> act;
};

class DestroyHookTest : public ObjectsTest, public ::testing::WithParamInterface<DestroyHookCase> {};

// The dying object's OnDestroy changes the set of its children while the engine is destroying
// them. Whatever it does, everything that was under the object, before the hook or because of it,
// must be gone after the frame, and keeper must be left alone with no children.
TEST_P(DestroyHookTest, LeavesNoDanglingChildren) {
    GameObject& keeper = engine.CreateGameObject("keeper");
    GameObject& dying = engine.CreateGameObject("dying");
    GameObject& child = engine.CreateGameObject("child");
    child.transform().SetParent(&dying.transform());
    Ref<GameObject> childRef(child);
    Probe& p = probe::AddProbe(dying, "dying");
    // Captures by reference, which holds because the hook runs inside the StepFrames below, while
    // the test's locals and parameter are still alive.
    p.onDestroy = [&](Probe&) { GetParam().act(engine, dying, child, keeper); };
    engine.StepFrames(1);
    engine.Destroy(dying);
    engine.StepFrames(1);

    EXPECT_FALSE(childRef);
    EXPECT_EQ(keeper.transform().childCount(), 0);
    for (GameObject* go : engine.AllGameObjects()) {
        EXPECT_TRUE(go->name == "keeper") << go->name << " outlived its destroyed parent";
        for (Transform* t : go->transform().children()) EXPECT_NE(t, nullptr);
    }
    keeper.transform().SetPosition({1, 2, 3});  // walks its children
    engine.StepFrames(2);
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, DestroyHookTest,
    ::testing::Values(
        DestroyHookCase{"ChildMovedElsewhere",
                        [](Engine&, GameObject&, GameObject& child, GameObject& keeper) {
                            // Moving the child away at this point does not save it. It dies with
                            // its old parent, and keeper's list of children must not keep a
                            // pointer to it.
                            child.transform().SetParent(&keeper.transform());
                        }},
        DestroyHookCase{"NewChildAdded",
                        [](Engine& e, GameObject& dying, GameObject&, GameObject&) {
                            // The newcomer joins after the destruction of its parent has begun, so
                            // a list of children taken beforehand would miss it and leave it
                            // pointing at a dead parent.
                            GameObject& extra = e.CreateGameObject("extra");
                            probe::AddProbe(extra, "extra");
                            extra.transform().SetParent(&dying.transform());
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ObjectsTest, InactiveObjectsAreNotFoundAndNotUpdated) {
    GameObject& go = engine.CreateGameObject("go");
    go.tag = "T";
    probe::AddProbe(go, "p");
    // Switched off before the first frame, so the probe's Start is still pending; it has to be
    // held back through the three frames and then run once after the object is switched on.
    go.SetActive(false);
    engine.StepFrames(3);
    EXPECT_EQ(engine.Find("go"), nullptr);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), nullptr);
    EXPECT_TRUE(engine.FindGameObjectsWithTag("T").empty());
    EXPECT_EQ(CountOf("p.Update"), 0);
    EXPECT_EQ(CountOf("p.Start"), 0);  // starts only when first enabled
    go.SetActive(true);
    engine.StepFrames(1);
    EXPECT_EQ(engine.FindObjectOfType<Probe>(), go.GetComponent<Probe>());
    EXPECT_EQ(CountOf("p.Start"), 1);
}

TEST_F(ObjectsTest, LookupsByTagInCreationOrder) {
    GameObject& a = engine.CreateGameObject("a");
    GameObject& b = engine.CreateGameObject("b");
    GameObject& c = engine.CreateGameObject("c");
    a.tag = c.tag = "Cash";
    b.tag = "Atm";
    engine.CreateTemplate("t").tag = "Cash";  // templates are never found
    EXPECT_EQ(engine.FindGameObjectsWithTag("Cash"), (std::vector<GameObject*>{&a, &c}));
    EXPECT_EQ(engine.FindWithTag("Atm"), &b);
    EXPECT_TRUE(engine.FindGameObjectsWithTag("cash").empty());  // exact, case-sensitive
}

// The lookups keep their own list of scene objects: creation order must hold
// however objects join it (made in a scene, copied, a template moved under a
// scene object) or leave it (moved under a template, destroyed en masse).
TEST_F(ObjectsTest, LookupsKeepCreationOrderAsObjectsJoinAndLeaveTheScenes) {
    // Made before every scene object but as a template, so lookups pass over it at first. When it
    // joins the scene later it has to appear ahead of a and b, which a list that simply appends
    // would get wrong.
    GameObject& old = engine.CreateTemplate("old");
    GameObject& a = engine.CreateGameObject("a");
    GameObject& holder = engine.CreateTemplate("holder");
    GameObject& b = engine.CreateGameObject("b");
    old.tag = a.tag = b.tag = "Cash";
    // The copy is made after b and counts by its own creation, not by that of the template it came
    // from. It carries the template's tag, so it turns up last.
    GameObject& copy = engine.Instantiate(old);
    EXPECT_EQ(engine.FindGameObjectsWithTag("Cash"), (std::vector<GameObject*>{&a, &b, &copy}));
    old.transform().SetParent(&b.transform());  // made first, so found first
    EXPECT_EQ(engine.FindGameObjectsWithTag("Cash"), (std::vector<GameObject*>{&old, &a, &b, &copy}));
    EXPECT_EQ(engine.FindWithTag("Cash"), &old);
    a.transform().SetParent(&holder.transform());  // part of a template now: never found
    EXPECT_EQ(engine.FindGameObjectsWithTag("Cash"), (std::vector<GameObject*>{&old, &b, &copy}));
    EXPECT_EQ(engine.Find("a"), nullptr);
    // Destroy is deferred, so all 300 objects exist together and leave the lists in one go at the
    // end of the frame.
    for (int i = 0; i < 300; ++i) engine.Destroy(engine.CreateGameObject("gone"));
    engine.StepFrames(1);  // enough holes for the lists to be compacted
    GameObject& d = engine.CreateGameObject("d");
    d.tag = "Cash";
    EXPECT_EQ(engine.FindGameObjectsWithTag("Cash"), (std::vector<GameObject*>{&old, &b, &copy, &d}));
    EXPECT_EQ(engine.Find("gone"), nullptr);
    engine.Destroy(b);  // with its child, `old`
    engine.StepFrames(1);
    EXPECT_EQ(engine.FindGameObjectsWithTag("Cash"), (std::vector<GameObject*>{&copy, &d}));
}

// ---- Instantiate

struct Pointing : Component {
    PLATFORM_COMPONENT(Pointing)
    Ref<Transform> inside, outside;
    // Each Ref is offered to the map, whichever side it points to. One whose target was copied
    // along is redirected to the copy, and one whose target lies outside the copied tree stays as
    // it is. The test below checks both, and that the template's own Refs are unchanged.
    void OnCloned(const CloneMap& map) override {
        map.Remap(inside);
        map.Remap(outside);
    }
};

TEST_F(ObjectsTest, InstantiateCopiesTheHierarchyAndRemapsReferencesInsideIt) {
    GameObject& outsider = engine.CreateGameObject("outsider");
    GameObject& tmpl = engine.CreateTemplate("Bill");
    tmpl.tag = "Cash";
    GameObject& child = engine.CreateTemplate("Mesh");
    child.transform().SetParent(&tmpl.transform());
    child.transform().SetLocalPosition({0, 1, 0});
    // Switched off to check that the copy takes over the object's own active flag.
    child.SetActive(false);
    auto* pt = tmpl.AddComponent<Pointing>();
    pt->inside = Ref<Transform>(child.transform());
    pt->outside = Ref<Transform>(outsider.transform());

    GameObject& parent = engine.CreateGameObject("parent");
    // Moved and turned so that world and local placement differ. The copy must end up at (1, 2, 3)
    // in the world with the rotation given, so its local values have to be worked out against this
    // parent; using the arguments as local ones would fail the checks below.
    parent.transform().SetPosition({10, 0, 0});
    parent.transform().SetEulerAngles({0, 90, 0});
    const glm::quat rot = QuatFromEuler({0, 45, 0});
    GameObject& copy = engine.Instantiate(tmpl, glm::vec3(1, 2, 3), rot, &parent.transform());

    EXPECT_EQ(copy.name, "Bill (Clone)");
    EXPECT_EQ(copy.tag, "Cash");
    EXPECT_FALSE(copy.isTemplate());
    EXPECT_EQ(copy.transform().parent(), &parent.transform());
    const glm::vec3 p = copy.transform().position();
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 2, 1e-5);
    EXPECT_NEAR(p.z, 3, 1e-5);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1. The
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(copy.transform().rotation(), rot)), 1.f, 1e-5);
    ASSERT_EQ(copy.transform().childCount(), 1);
    Transform* copiedChild = copy.transform().GetChild(0);
    EXPECT_EQ(copiedChild->gameObject().name, "Mesh");  // only the root gets " (Clone)"
    EXPECT_FALSE(copiedChild->gameObject().activeSelf());
    auto* cp = copy.GetComponent<Pointing>();
    ASSERT_NE(cp, nullptr);
    EXPECT_EQ(cp->inside.Get(), copiedChild);
    EXPECT_EQ(cp->outside.Get(), &outsider.transform());
    EXPECT_EQ(pt->inside.Get(), &child.transform());  // the template is untouched
    EXPECT_EQ(engine.FindGameObjectsWithTag("Cash"), std::vector<GameObject*>{&copy});
}

}  // namespace

namespace {

// Records what the object looks like at the moment of Awake. Looking at the copy after Instantiate
// returns could not tell one that was placed and then woken from one that was woken first and
// moved afterwards.
struct ParentReader : Component {
    PLATFORM_COMPONENT(ParentReader)
    Transform* parentAtAwake = nullptr;
    glm::vec3 positionAtAwake{0};
    int awakes = 0;
    void Awake() override {
        ++awakes;
        parentAtAwake = transform().parent();
        positionAtAwake = transform().position();
    }
};

TEST_F(ObjectsTest, InstantiateUnderAParentWakesTheCopyAlreadyInPlace) {
    GameObject& tmpl = engine.CreateTemplate("t");
    tmpl.transform().SetLocalPosition({0, 0, 2});
    tmpl.AddComponent<ParentReader>();
    GameObject& parent = engine.CreateGameObject("parent");
    parent.transform().SetPosition({5, 0, 0});

    // This overload takes no position, so the template's local placement is kept under the new
    // parent: local (0, 0, 2) under (5, 0, 0) gives the world position (5, 0, 2) that Awake must
    // already see.
    GameObject& copy = engine.Instantiate(tmpl, &parent.transform());
    auto* r = copy.GetComponent<ParentReader>();
    EXPECT_EQ(r->awakes, 1);
    EXPECT_EQ(r->parentAtAwake, &parent.transform());
    EXPECT_NEAR(r->positionAtAwake.x, 5.f, 1e-5f);
    EXPECT_NEAR(r->positionAtAwake.z, 2.f, 1e-5f);
    EXPECT_NEAR(copy.transform().localPosition().z, 2.f, 1e-5f);  // the template's local placement, under the parent

    parent.SetActive(false);
    GameObject& hidden = engine.Instantiate(tmpl, &parent.transform());
    EXPECT_EQ(hidden.GetComponent<ParentReader>()->awakes, 0);  // under an inactive parent: asleep until shown
    EXPECT_FALSE(hidden.activeInHierarchy());
    parent.SetActive(true);
    EXPECT_EQ(hidden.GetComponent<ParentReader>()->awakes, 1);
}

}  // namespace

namespace {

TEST_F(ObjectsTest, AnOldRefStaysEmptyWhenItsSlotIsReused) {
    GameObject& first = engine.CreateGameObject("first");
    Ref<GameObject> old(first);
    // Read while the object still exists; after DestroyImmediate `first` dangles and the number is
    // all that is left to recognise the slot by.
    const uint32_t slot = first.GetInstanceID();
    engine.DestroyImmediate(&first);
    // The freed slot is taken again by a new object (with a new generation).
    GameObject* reuser = nullptr;
    // Objects and components draw on the same slots, so the freed one may go to a new object or to
    // one of its components, and not necessarily the first one made. The loop tries up to eight
    // objects and looks at both.
    for (int i = 0; i < 8 && !reuser; ++i) {
        GameObject& go = engine.CreateGameObject("new");
        if (go.GetInstanceID() == slot) reuser = &go;
        for (auto& c : go.components())
            if (c->GetInstanceID() == slot) reuser = &go;
    }
    // If the slot had not been reused, the empty Ref below would prove nothing about generations.
    ASSERT_NE(reuser, nullptr);
    EXPECT_FALSE(old);
    EXPECT_EQ(old.Get(), nullptr);
}

TEST_F(ObjectsTest, RefsConvertToBaseTypesAndCompareByTarget) {
    GameObject& go = engine.CreateGameObject("go");
    Probe& p = probe::AddProbe(go, "p");
    Ref<Probe> rp(p);
    // The converted Ref is independent of the one it came from: resetting rp at the end leaves rc
    // pointing at the component.
    Ref<Component> rc = rp;
    EXPECT_EQ(rc.Get(), static_cast<Component*>(&p));
    EXPECT_TRUE(rp == Ref<Probe>(&p));
    EXPECT_TRUE(Ref<Probe>() == nullptr);
    rp.Reset();
    EXPECT_FALSE(rp);
    EXPECT_TRUE(rc);
}

TEST_F(ObjectsTest, DontDestroyOnLoadOfATemplateIsRefused) {
    GameObject& tmpl = engine.CreateTemplate("effect");
    probe::AddProbe(tmpl, "tmpl");
    log::StartCapture();
    // The refusal must log a single error that names the template and leave it a template: not
    // woken, not updated and not found by name.
    engine.DontDestroyOnLoad(tmpl);
    const auto lines = log::StopCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("error: "), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("template 'effect'"), std::string::npos) << lines[0];
    EXPECT_TRUE(tmpl.isTemplate());
    engine.StepFrames(2);
    EXPECT_EQ(CountOf("tmpl.Awake"), 0);
    EXPECT_EQ(CountOf("tmpl.Update"), 0);
    EXPECT_EQ(engine.Find("effect"), nullptr);
    // Its copies can be marked.
    GameObject& copy = engine.Instantiate(tmpl);
    engine.DontDestroyOnLoad(copy);
    EXPECT_EQ(copy.scene(), kDontDestroyOnLoadScene);
    // The copy's probe carries the label it was cloned with, so its Awake is counted under the
    // template's name. The same count was 0 while only the template existed.
    EXPECT_EQ(CountOf("tmpl.Awake"), 1);
}

// ---- slot generations

struct Plain : Object {};

// One starting point for the slot test, close enough to the highest generation for the slot to run
// out within a few reuses.
struct SlotAge {
    const char* name;
    uint32_t generation;  // the free slot's next generation
};

class SlotRetirementTest : public ::testing::TestWithParam<SlotAge> {};

// A slot reused about four billion times would hand out a generation an old
// handle still holds; it is retired before that.
TEST_P(SlotRetirementTest, AnOldHandleNeverResolvesToANewObject) {
    detail::ObjectTable table;
    Plain first;
    const ObjectHandle old = table.Add(&first);
    table.Remove(old);
    // Jumps the freed slot close to the end of its range, since getting there by adding and
    // removing would take billions of rounds. The slot has to be free at this point, hence the
    // Remove before it.
    table.SetGenerationForTest(old.index, GetParam().generation);

    // Sixteen rounds are well beyond the three uses the slot has left at most, so the later rounds
    // run after it has been retired. The vector is sized up front, and the pointers put in the
    // table stay valid.
    std::vector<Plain> later(16);
    std::vector<ObjectHandle> seen;
    for (Plain& p : later) {
        const ObjectHandle h = table.Add(&p);
        seen.push_back(h);
        EXPECT_EQ(table.Resolve(old), nullptr);
        EXPECT_EQ(table.Resolve(h), &p);
        EXPECT_NE(h.generation, 0u);  // no wrap through zero
        // Removed again at once, so that the old slot is free for the next round for as long as it
        // is still in use.
        table.Remove(h);
    }
    // The slot served until its last generation, then never again.
    long inOldSlot = 0;
    // Adds 1 for each handle that got the old slot. Starting at UINT32_MAX - 3 it must be given
    // out 3 more times, and starting at UINT32_MAX - 1 just once.
    for (ObjectHandle h : seen) inOldSlot += h.index == old.index;
    EXPECT_EQ(inOldSlot, static_cast<long>(UINT32_MAX - GetParam().generation));
    for (size_t i = 0; i < seen.size(); ++i)
        for (size_t j = i + 1; j < seen.size(); ++j) EXPECT_FALSE(seen[i] == seen[j]) << i << " " << j;
}

INSTANTIATE_TEST_SUITE_P(Ages, SlotRetirementTest,
                         ::testing::Values(SlotAge{"LastUsableGeneration", UINT32_MAX - 1},
                                           SlotAge{"ThreeBeforeTheLast", UINT32_MAX - 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RefDeathTest, DereferencingAnEmptyRefIsCaught) {
#ifdef NDEBUG
    GTEST_SKIP() << "asserts are compiled out in this build";
#else
    Ref<GameObject> empty;
    // EXPECT_DEATH runs the statement in a child process and matches the text against what that
    // process wrote to stderr, so the failed assert does not end the test run. The cast to void
    // marks the value as unused on purpose.
    EXPECT_DEATH((void)empty->name, "dereferencing an empty Ref");
#endif
}

}  // namespace

// ---- Start of components that wait: templates, switched-off objects

TEST_F(ObjectsTest, ATemplatesComponentsNeverStartAndItsCopysDo) {
    GameObject& t = engine.CreateTemplate("t");
    probe::AddProbe(t, "t");
    // Two frames, because at 1/60 s against 0.02 s steps the first has no fixed step. With one
    // frame, the FixedUpdate count below would be 0 in any case.
    engine.StepFrames(2);
    EXPECT_EQ(CountOf("t.Start"), 0);
    // Nor is it on any of the frame's update lists.
    EXPECT_EQ(CountOf("t.FixedUpdate") + CountOf("t.Update") + CountOf("t.LateUpdate"), 0);
    engine.Instantiate(t);
    engine.StepFrames(1);
    EXPECT_EQ(CountOf("t.Start"), 1);  // the copy's
    EXPECT_EQ(CountOf("t.Update"), 1);
    EXPECT_EQ(CountOf("t.LateUpdate"), 1);
    engine.StepFrames(1);
    EXPECT_EQ(CountOf("t.Start"), 1);
}

// A component switched on after frames in which nothing started still
// starts before its first update, whichever hook switched it on.
struct WakeWay {
    const char* name;
    bool fromStart;  // from another component's Start in the same frame, or from an Update frames later
};
class WakeTest : public ObjectsTest, public ::testing::WithParamInterface<WakeWay> {};

// Start and Update must each run exactly once in the frames stepped, with Start first, whether the
// component is switched on while Starts are being run or during the updates of a later frame.
TEST_P(WakeTest, ASwitchedOnComponentStartsBeforeItsFirstUpdate) {
    GameObject& sleeper = engine.CreateGameObject("sleeper");
    probe::AddProbe(sleeper, "sleeper");
    sleeper.SetActive(false);
    GameObject& waker = engine.CreateGameObject("waker");
    Probe& w = probe::AddProbe(waker, "waker");
    int frames = 0;
    if (GetParam().fromStart) {
        w.onStart = [&](Probe&) { sleeper.SetActive(true); };
    } else {
        w.onUpdate = [&](Probe&) {
            if (++frames == 3) sleeper.SetActive(true);
        };
    }
    // From a Start, one frame must be enough for the sleeper's own Start and Update. From the
    // waker's third Update, the sleeper, made first and so earlier in update order, has already
    // been passed in frame 3; its first Update comes in frame 4.
    engine.StepFrames(GetParam().fromStart ? 1 : 4);
    EXPECT_EQ(CountOf("sleeper.Start"), 1);
    EXPECT_LT(IndexOf("sleeper.Start"), IndexOf("sleeper.Update"));
    EXPECT_EQ(CountOf("sleeper.Update"), 1);
}

INSTANTIATE_TEST_SUITE_P(Ways, WakeTest,
                         ::testing::Values(WakeWay{"FromAnotherStart", true}, WakeWay{"FromAnUpdateLater", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A template moved under an object of a scene joins that scene: its
// components wake, start and update like a copy's.
TEST_F(ObjectsTest, ATemplateMovedUnderASceneObjectWakesAndUpdates) {
    GameObject& holder = engine.CreateGameObject("holder");
    GameObject& t = engine.CreateTemplate("t");
    GameObject& child = engine.CreateTemplate("child");
    child.transform().SetParent(&t.transform());
    probe::AddProbe(child, "child");
    engine.StepFrames(1);
    ASSERT_EQ(CountOf("child.Awake"), 0);
    // The probe sits on the child and the move is made on its parent, so waking has to reach the
    // whole moved tree. It happens during the call; Start waits for the next frame, and the two
    // frames below give two updates.
    t.transform().SetParent(&holder.transform());
    EXPECT_EQ(CountOf("child.Awake"), 1);
    engine.StepFrames(2);
    EXPECT_EQ(CountOf("child.Start"), 1);
    EXPECT_EQ(CountOf("child.Update"), 2);
    EXPECT_NE(engine.FindObjectOfType<Probe>(), nullptr);  // found now that it is in a scene
}

// Update order is creation order: a copy's components come before one that
// the copy's first Awake adds, as they did when a copy's components were
// listed as they were made.
TEST_F(ObjectsTest, ACopysComponentsUpdateBeforeOneItsAwakeAdds) {
    GameObject& t = engine.CreateTemplate("t");
    GameObject& second = engine.CreateTemplate("second");
    second.transform().SetParent(&t.transform());
    Probe& first = probe::AddProbe(t, "first");
    probe::AddProbe(second, "second");
    GameObject& other = engine.CreateGameObject("other");
    // Set on the template's probe but heard on the copy, since a template's components do not
    // wake; cloning carries the hook over. It runs while the copy is being woken, so a list filled
    // in order of waking could put "late" ahead of "second". The condition keeps it to one added
    // probe.
    first.onAwake = [&](Probe&) {
        if (CountOf("late.Awake") == 0) probe::AddProbe(other, "late");
    };
    engine.Instantiate(t);
    engine.StepFrames(1);
    ASSERT_EQ(CountOf("late.Update"), 1);
    EXPECT_LT(IndexOf("first.Update"), IndexOf("second.Update"));
    EXPECT_LT(IndexOf("second.Update"), IndexOf("late.Update"));
}

// The frame's loops visit only the components whose type has the hook, its
// own or a base class's, and in creation order across types, also once the
// update list has been compacted.
namespace {
// Has LateUpdate and no other frame hook. Together with the probe, which has them all, it lets the
// test see that each loop picks out the right types.
struct LateOnly : Component {
    PLATFORM_COMPONENT(LateOnly)
    std::string label;
    void LateUpdate() override { probe::Note(label + ".LateUpdate"); }
};
// Holds the Update that InheritsUpdate gets without declaring one, so the hook must be recognised
// through the base class as well.
struct UpdatesBase : Component {
    std::string label;
    void Update() override { probe::Note(label + ".Update"); }
};
struct InheritsUpdate : UpdatesBase {
    PLATFORM_COMPONENT(InheritsUpdate)
};
}  // namespace

TEST_F(ObjectsTest, FrameHooksRunForTheTypesThatHaveThemInCreationOrder) {
    // The components are temporaries that belong to no object or engine. Which hooks a component
    // has follows from its type, so this can be asked without either.
    EXPECT_EQ(LateOnly().FrameHooks(), detail::kLateUpdateHook);
    EXPECT_EQ(InheritsUpdate().FrameHooks(), detail::kUpdateHook);
    EXPECT_EQ(Probe().FrameHooks(), detail::kAllFrameHooks);
    // Destroys the components and not their objects, so the holes appear in the update list while
    // the 300 objects stay.
    for (int i = 0; i < 300; ++i) engine.Destroy(engine.CreateGameObject("gone").AddComponent<LateOnly>());
    engine.StepFrames(1);  // enough holes for the update list to be compacted
    GameObject& go = engine.CreateGameObject("go");
    go.AddComponent<LateOnly>()->label = "late";
    go.AddComponent<InheritsUpdate>()->label = "inherited";
    probe::AddProbe(go, "probe");
    go.AddComponent<LateOnly>()->label = "late2";
    probe::Clear();
    engine.StepFrames(1);
    // The second frame has one fixed step, since 2/60 s is past 0.02 s. Each loop keeps creation
    // order across types: in LateUpdate the probe comes between the two LateOnly components, as it
    // was added between them. Awake and OnEnable are missing because they ran before the Clear.
    EXPECT_EQ(Journal(), (std::vector<std::string>{"probe.Start", "probe.FixedUpdate", "inherited.Update",
                                                   "probe.Update", "late.LateUpdate", "probe.LateUpdate",
                                                   "late2.LateUpdate"}));
}
