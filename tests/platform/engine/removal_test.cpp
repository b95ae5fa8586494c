// Removal at once from inside hooks, and destroy cascades: what the engine
// does after a hook took away the very object it is working on, and that
// chains of OnDestroy hooks (also ones that keep creating objects) end.
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/routine.hpp"
#include "probe.hpp"

using namespace platform;
using probe::CountOf;
using probe::Probe;

namespace {

class RemovalTest : public ::testing::Test {
protected:
    // The journal is shared by all tests in the process, so exact counts such as "first.OnDestroy"
    // == 1 hold only if entries of earlier tests are dropped first.
    void SetUp() override { probe::Clear(); }
    Engine engine;
};

// ---- a hook of the object being removed removes it, or a sibling, at once

struct RemovalHook {
    // Becomes the last part of the generated test name, so it must be unique in the suite and hold
    // only characters that gtest accepts there.
    const char* name;
    // `first` and `second` are sibling components of one object; arm a hook
    // on `first` that removes something at once.
    void (*arm)(Engine&, GameObject& host, Probe& first, Probe& second);
};

class RemovalHookTest : public RemovalTest, public ::testing::WithParamInterface<RemovalHook> {};

// Starts an ordinary deferred Destroy of the host; the armed hook then calls DestroyImmediate in
// the middle of that removal. Both removals meet on the same objects, yet each of the three probes
// must see OnDisable and OnDestroy exactly once. The kid is there to show that the cascade to
// children survives the interruption.
TEST_P(RemovalHookTest, DestroyOfTheObjectFinishesWithEveryHookOnce) {
    GameObject& host = engine.CreateGameObject("host");
    GameObject& kid = engine.CreateGameObject("kid");
    kid.transform().SetParent(&host.transform());
    Probe& first = probe::AddProbe(host, "first");
    Probe& second = probe::AddProbe(host, "second");
    probe::AddProbe(kid, "kid");
    // Taken while the objects are alive, because the plain references can't be used once they are
    // gone; a Ref can still be asked and then reads false.
    Ref<GameObject> hostRef(host), kidRef(kid);
    Ref<Probe> firstRef(first), secondRef(second);
    engine.StepFrames(1);
    // Armed after a full frame, so the removal hits objects that are already running.
    GetParam().arm(engine, host, first, second);

    engine.Destroy(host);
    engine.StepFrames(1);

    EXPECT_FALSE(hostRef);
    EXPECT_FALSE(kidRef);
    EXPECT_FALSE(firstRef);
    EXPECT_FALSE(secondRef);
    for (const char* p : {"first", "second", "kid"}) {
        EXPECT_EQ(CountOf(std::string(p) + ".OnDisable"), 1) << p;
        EXPECT_EQ(CountOf(std::string(p) + ".OnDestroy"), 1) << p;
    }
    EXPECT_TRUE(engine.AllGameObjects().empty());
    // Nothing is asserted after this: the extra frames give the engine a chance to trip over an
    // entry for a removed object that it still holds.
    engine.StepFrames(2);
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, RemovalHookTest,
    ::testing::Values(
        RemovalHook{"OnDestroyRemovesItsOwnObject",
                    [](Engine& e, GameObject& host, Probe& first, Probe&) {
                        // Capturing a reference parameter by reference binds to the object it
                        // refers to, not to the parameter, so the lambda stays valid after arm has
                        // returned.
                        first.onDestroy = [&e, &host](Probe&) { e.DestroyImmediate(&host); };
                    }},
        RemovalHook{"OnDestroyRemovesASibling",
                    [](Engine& e, GameObject&, Probe& first, Probe& second) {
                        // The outer removal still has the sibling ahead of it or already behind
                        // it; in both cases the sibling's hooks must not run a second time.
                        first.onDestroy = [&e, &second](Probe&) { e.DestroyImmediate(&second); };
                    }},
        RemovalHook{"OnDisableRemovesItsOwnObject",
                    [](Engine& e, GameObject& host, Probe& first, Probe&) {
                        first.onDisable = [&e, &host](Probe&) { e.DestroyImmediate(&host); };
                    }},
        RemovalHook{"OnDisableRemovesASibling",
                    [](Engine& e, GameObject&, Probe& first, Probe& second) {
                        first.onDisable = [&e, &second](Probe&) { e.DestroyImmediate(&second); };
                    }},
        RemovalHook{"OnDestroyRemovesTheChildAndItself",
                    [](Engine& e, GameObject& host, Probe& first, Probe&) {
                        // Two nested removals in one hook: first the kid, then the host whose
                        // teardown is under way. GetChild(0) needs the kid to be still attached
                        // when the host's OnDestroy runs.
                        first.onDestroy = [&e, &host](Probe&) {
                            e.DestroyImmediate(&host.transform().GetChild(0)->gameObject());
                            e.DestroyImmediate(&host);
                        };
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the copy made by Instantiate removed by its own hooks

struct CopyHook {
    const char* name;
    // Called with the template's probe before cloning. The actions it sets capture nothing and
    // work through their argument, since a captured reference would point at the template instead
    // of the copy.
    void (*arm)(Probe& onCopy);
    // False if the hook removes the parent as well; the test then leaves out the child count,
    // which would need a live parent.
    bool parentStays;
};

class InstantiateRemovedTest : public RemovalTest, public ::testing::WithParamInterface<CopyHook> {};

TEST_P(InstantiateRemovedTest, UnderAParentTheCopyIsLeftAlone) {
    const CopyHook& hook = GetParam();
    GameObject& parent = engine.CreateGameObject("parent");
    parent.transform().SetPosition({4, 0, 0});
    Ref<GameObject> parentRef(parent);
    GameObject& tmpl = engine.CreateTemplate("copied");
    tmpl.transform().SetLocalPosition({0, 0, 2});
    // The template's probe is cloned with its hooks; they act on the copy.
    Probe& tp = probe::AddProbe(tmpl, "copy");
    hook.arm(tp);

    // Awake and OnEnable of the copy run inside this call, so the copy is already removed when the
    // reference comes back.
    GameObject& copy = engine.Instantiate(tmpl, &parent.transform());

    // The returned object reads as removed; nothing of it is left in the scene.
    EXPECT_FALSE(Ref<GameObject>(copy));
    EXPECT_EQ(engine.Find("copied (Clone)"), nullptr);
    EXPECT_EQ(CountOf("copy.OnDestroy"), 1);
    EXPECT_EQ(static_cast<bool>(parentRef), hook.parentStays);
    if (hook.parentStays) {
        EXPECT_EQ(parent.transform().childCount(), 0);
    }
    // Used all the same (the caller did not check), it changes nothing.
    GameObject& bystander = engine.CreateGameObject("bystander");
    // The component added to a removed object must itself read as removed, and its Awake must not
    // run, which the last check of the test confirms.
    Probe* late = copy.AddComponent<Probe>("late");
    EXPECT_FALSE(Ref<Probe>(late));
    copy.SetActive(false);
    copy.SetActive(true);
    copy.transform().SetParent(&bystander.transform());
    // The reverse direction: a live object put under a removed one. It must stay in the scene as a
    // root, so its parent is later expected to be null.
    engine.CreateGameObject("stray").transform().SetParent(&copy.transform());
    engine.DontDestroyOnLoad(copy);
    EXPECT_EQ(bystander.transform().childCount(), 0);
    EXPECT_NE(engine.Find("stray"), nullptr);
    engine.StepFrames(2);
    bystander.transform().SetPosition({1, 2, 3});  // walks its children
    EXPECT_NE(engine.Find("stray"), nullptr);
    EXPECT_EQ(engine.Find("stray")->transform().parent(), nullptr);
    EXPECT_EQ(CountOf("copy.Update"), 0);
    EXPECT_EQ(CountOf("late.Awake"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Hooks, InstantiateRemovedTest,
    ::testing::Values(
        CopyHook{"AwakeRemovesTheCopy",
                 [](Probe& p) {
                     p.onAwake = [](Probe& self) { self.engine().DestroyImmediate(&self.gameObject()); };
                 },
                 true},
        CopyHook{"OnEnableRemovesTheCopy",
                 [](Probe& p) {
                     p.onEnable = [](Probe& self) { self.engine().DestroyImmediate(&self.gameObject()); };
                 },
                 true},
        CopyHook{"AwakeRemovesTheParent",
                 [](Probe& p) {
                     // Removes the copy indirectly: it is a child of the object being destroyed
                     // and goes with it, while its own Awake is still on the stack.
                     p.onAwake = [](Probe& self) {
                         self.engine().DestroyImmediate(&self.transform().parent()->gameObject());
                     };
                 },
                 false}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- a routine whose first segment takes its owner away

Routine FirstSegmentActs(Component& owner, void (*act)(Component&), int& after) {
    // Runs before the first wait and may remove the owner, so nothing below touches `owner` again.
    // The counter belongs to the test and outlives the routine, and it rises only if the routine
    // is resumed after the wait.
    act(owner);
    co_await NextFrame();
    ++after;
}

struct FirstSegment {
    const char* name;
    void (*act)(Component&);
};

class RoutineFirstSegmentTest : public RemovalTest, public ::testing::WithParamInterface<FirstSegment> {};

TEST_P(RoutineFirstSegmentTest, EndsTheRoutineAtItsFirstWait) {
    GameObject& go = engine.CreateGameObject("owner");
    GameObject& other = engine.CreateGameObject("other");
    Probe& owner = probe::AddProbe(go, "owner");
    Probe& bystander = probe::AddProbe(other, "bystander");
    engine.StepFrames(1);
    int after = 0, bystanderAfter = 0;
    owner.StartCoroutine(FirstSegmentActs(owner, GetParam().act, after));
    // Another routine started after it still runs: only the owner's stops.
    bystander.StartCoroutine(FirstSegmentActs(bystander, [](Component&) {}, bystanderAfter));
    // Two routines were started and no frame has passed, so a count of 1 means the first segment
    // ran inside StartCoroutine and the owner's routine was dropped there, not at the next frame.
    EXPECT_EQ(engine.routines().running(), 1u);
    engine.StepFrames(3);
    EXPECT_EQ(after, 0);
    // The bystander is resumed once after its wait and then finishes, which also brings the
    // running count to 0.
    EXPECT_EQ(bystanderAfter, 1);
    EXPECT_EQ(engine.routines().running(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineFirstSegmentTest,
    ::testing::Values(
        FirstSegment{"OwnerRemovedAtOnce", [](Component& c) { c.engine().DestroyImmediate(&c); }},
        FirstSegment{"ObjectRemovedAtOnce", [](Component& c) { c.engine().DestroyImmediate(&c.gameObject()); }},
        FirstSegment{"ObjectSwitchedOff", [](Component& c) { c.gameObject().SetActive(false); }},
        FirstSegment{"StopAllCoroutines", [](Component& c) { c.StopAllCoroutines(); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- destroy cascades

// Each link destroys the next one when it goes.
TEST_F(RemovalTest, ADeepDestroyChainEndsInItsFrame) {
    // Long enough to show that one frame works through destroy requests made by the hooks it is
    // running: 200 links, of which the test itself destroys just the first and the hooks request
    // the other 199.
    constexpr int kLinks = 200;
    std::vector<Ref<GameObject>> links;
    for (int i = 0; i < kLinks; ++i) {
        GameObject& go = engine.CreateGameObject("link" + std::to_string(i));
        probe::AddProbe(go, "link");
        links.emplace_back(go);
    }
    // Stops one short because the last link has no successor. The lambda keeps its own copy of the
    // Ref, so it doesn't depend on the vector.
    for (int i = 0; i + 1 < kLinks; ++i)
        links[i]->GetComponent<Probe>()->onDestroy = [next = links[i + 1]](Probe& p) { p.engine().Destroy(next); };
    engine.StepFrames(1);
    engine.Destroy(*links[0]);
    engine.StepFrames(1);
    for (int i = 0; i < kLinks; ++i) EXPECT_FALSE(links[i]) << "link " << i << " outlived its frame";
    EXPECT_EQ(CountOf("link.OnDestroy"), kLinks);
}

// A component that, when it goes, makes a new object with the same component:
// every teardown must end all the same.
struct Respawner : Component {
    PLATFORM_COMPONENT(Respawner)
    static inline int spawned = 0;
    static inline int updates = 0;
    static constexpr int kGiveUp = 5000;  // keeps a broken engine from hanging the test
    bool destroySpawn = false;            // the spawn is destroyed at once (Destroy) too
    void Update() override { ++updates; }
    void OnDestroy() override {
        // Calls 1 to 5000 spawn a successor; call 5001 stops the chain and leaves the counter at
        // 5001, so the tests' check that it is below kGiveUp fails instead of the process hanging.
        if (++spawned > kGiveUp) return;
        GameObject& go = engine().CreateGameObject("respawned");
        // Handed on to the spawn, otherwise the chain of self-destroying objects would end after
        // one generation.
        go.AddComponent<Respawner>()->destroySpawn = destroySpawn;
        if (destroySpawn) engine().Destroy(go);
    }
};

// Unlike the chain of existing links, this one has no end of its own. A frame must therefore cut
// it off at some point and leave the rest to the next: the count grows in each of the five frames
// but stays below 5000 in total.
TEST_F(RemovalTest, ASelfDestroyingRespawnerDoesNotHoldUpAFrame) {
    Respawner::spawned = 0;
    GameObject& go = engine.CreateGameObject("respawner");
    go.AddComponent<Respawner>()->destroySpawn = true;
    engine.StepFrames(1);
    engine.Destroy(go);
    for (int frame = 0; frame < 5; ++frame) {
        const int before = Respawner::spawned;
        engine.StepFrames(1);
        EXPECT_GT(Respawner::spawned, before);  // it goes on from frame to frame
    }
    EXPECT_LT(Respawner::spawned, Respawner::kGiveUp);
}

// Uses no fixture because the engine has to be destroyed inside the test body, between
// StartCapture and StopCapture. The spawns don't destroy themselves here; it is the teardown that
// removes them and so provokes new ones.
TEST(RespawnerTeardownTest, EngineTeardownEnds) {
    Respawner::spawned = 0;
    log::StartCapture();
    {
        Engine engine;
        engine.CreateGameObject("respawner").AddComponent<Respawner>();
        engine.StepFrames(1);
    }
    const auto lines = log::StopCapture();
    EXPECT_LT(Respawner::spawned, Respawner::kGiveUp);
    // One line is expected however many objects were respawned. ASSERT ends the test on a
    // mismatch, so lines[0] is not read from an empty list.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'respawned'"), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("OnDestroy"), std::string::npos) << lines[0];
}

// Loading a scene tears down the old one, whose Respawner creates objects while that happens.
// Those late objects must not leak into the new scene, where only "fresh" may remain.
TEST_F(RemovalTest, ASceneLoadReleasesWhatTheOldScenesTeardownMade) {
    const int next = engine.scenes().AddScene("next", [](SceneBuildContext& ctx) {
        probe::AddProbe(ctx.engine.CreateGameObject("fresh"), "fresh");
        return BuildStatus::Done;
    });
    Respawner::spawned = 0;
    engine.CreateGameObject("respawner").AddComponent<Respawner>();
    engine.StepFrames(1);
    log::StartCapture();
    // The capture is closed right after this call, so the teardown and its single log line have to
    // happen within LoadScene itself.
    ASSERT_TRUE(engine.scenes().LoadScene(next));
    const auto lines = log::StopCapture();
    EXPECT_LT(Respawner::spawned, Respawner::kGiveUp);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("'respawned'"), std::string::npos) << lines[0];

    // Drops the updates counted before the load. A leftover Respawner that still ran would raise
    // the counter again during the next three frames.
    Respawner::updates = 0;
    engine.StepFrames(3);
    EXPECT_EQ(Respawner::updates, 0);
    EXPECT_EQ(engine.FindObjectOfType<Respawner>(), nullptr);
    ASSERT_EQ(engine.AllGameObjects().size(), 1u);
    EXPECT_EQ(engine.AllGameObjects()[0]->name, "fresh");
    // Shows that the frames really ran the new scene, so the zero updates above are not just the
    // result of an idle engine.
    EXPECT_GT(CountOf("fresh.Update"), 0);
}

}  // namespace
