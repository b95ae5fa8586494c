// Activity and scene flags down a hierarchy after reparenting, component
// lookups by type (remembered per type), and activation hooks that switch
// other objects on while a subtree is being switched on.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/engine.hpp"
#include "probe.hpp"

using namespace platform;
using probe::CountOf;
using probe::Probe;

namespace {

// ---- flags after SetParent

// Every object of the subtree agrees with its parent: active in the hierarchy
// exactly when it and its parent are, and in its parent's scene.
void ExpectConsistent(const GameObject& root) {
    const Transform* p = root.transform().parent();
    const bool want = root.activeSelf() && (!p || p->gameObject().activeInHierarchy());
    EXPECT_EQ(root.activeInHierarchy(), want) << root.name;
    if (p) {
        EXPECT_EQ(root.scene(), p->gameObject().scene()) << root.name;
    }
    for (const Transform* c : root.transform().children()) ExpectConsistent(c->gameObject());
}

// A three-level subtree a > b > c with a probe on each, and two other roots.
struct World {
    Engine& engine;
    GameObject& a;
    GameObject& b;
    GameObject& c;
    GameObject& other;  // a second root, in the scene unless a row changes it
    GameObject& hidden;  // an inactive root

    explicit World(Engine& e)
        : engine(e),
          a(e.CreateGameObject("a")),
          b(e.CreateGameObject("b")),
          c(e.CreateGameObject("c")),
          other(e.CreateGameObject("other")),
          hidden(e.CreateGameObject("hidden")) {
        b.transform().SetParent(&a.transform());
        c.transform().SetParent(&b.transform());
        hidden.SetActive(false);
        for (GameObject* g : {&a, &b, &c}) probe::AddProbe(*g, g->name);
    }
};

struct ReparentCase {
    const char* name;
    std::function<void(World&)> setUp;  // before the frame that starts everything
    std::function<void(World&)> move;   // the reparenting under test
    bool cActive;                       // c active in the hierarchy afterwards
    int cDisables;                      // OnDisable of c during the move
    int cEnables;                       // OnEnable of c during the move
    bool cSurvivesLoad;                 // c marked to survive scene loads afterwards
};

class ReparentFlagsTest : public ::testing::TestWithParam<ReparentCase> {
protected:
    void SetUp() override { probe::Clear(); }
    Engine engine;
};

TEST_P(ReparentFlagsTest, SubtreeFlagsFollowTheNewParent) {
    const ReparentCase& k = GetParam();
    World w(engine);
    if (k.setUp) k.setUp(w);
    engine.StepFrames(1);
    probe::Clear();

    k.move(w);

    for (GameObject* g : {&w.a, &w.other, &w.hidden}) ExpectConsistent(g->transform().root()->gameObject());
    EXPECT_EQ(w.c.activeInHierarchy(), k.cActive);
    EXPECT_EQ(w.c.GetComponent<Probe>()->isActiveAndEnabled(), k.cActive);
    EXPECT_EQ(CountOf("c.OnDisable"), k.cDisables);
    EXPECT_EQ(CountOf("c.OnEnable"), k.cEnables);
    EXPECT_EQ(w.c.scene() == kDontDestroyOnLoadScene, k.cSurvivesLoad);
}

const ReparentCase kReparentCases[] = {
    {"UnderAnActiveSibling", nullptr, [](World& w) { w.a.transform().SetParent(&w.other.transform()); }, true, 0, 0,
     false},
    {"UnderAnActiveSiblingKeepingLocalValues", nullptr,
     [](World& w) { w.a.transform().SetParent(&w.other.transform(), false); }, true, 0, 0, false},
    {"UnderAnInactiveRoot", nullptr, [](World& w) { w.a.transform().SetParent(&w.hidden.transform()); }, false, 1, 0,
     false},
    {"OutFromUnderAnInactiveRoot", [](World& w) { w.a.transform().SetParent(&w.hidden.transform()); },
     [](World& w) { w.a.transform().SetParent(nullptr); }, true, 0, 1, false},
    {"FromUnderOneInactiveRootToAnother",
     [](World& w) {
         w.other.SetActive(false);
         w.a.transform().SetParent(&w.hidden.transform());
     },
     [](World& w) { w.a.transform().SetParent(&w.other.transform()); }, false, 0, 0, false},
    {"MiddleSwitchedOffMovesUnderAnActiveRoot", [](World& w) { w.b.SetActive(false); },
     [](World& w) { w.a.transform().SetParent(&w.other.transform()); }, false, 0, 0, false},
    {"IntoASurvivingRoot", [](World& w) { w.engine.DontDestroyOnLoad(w.other); },
     [](World& w) { w.a.transform().SetParent(&w.other.transform()); }, true, 0, 0, true},
    {"OutOfASurvivingRootIntoTheScene", [](World& w) { w.engine.DontDestroyOnLoad(w.a); },
     [](World& w) { w.a.transform().SetParent(&w.other.transform()); }, true, 0, 0, false},
    {"MiddleIntoASurvivingRoot", [](World& w) { w.engine.DontDestroyOnLoad(w.other); },
     [](World& w) { w.b.transform().SetParent(&w.other.transform()); }, true, 0, 0, true},
};

INSTANTIATE_TEST_SUITE_P(Moves, ReparentFlagsTest, ::testing::ValuesIn(kReparentCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ReparentFlags, AChainLinkedInRoundsStaysConsistentAndRunsNoHooks) {
    probe::Clear();
    Engine engine;
    std::vector<GameObject*> notes;
    for (int i = 0; i < 64; ++i) {
        GameObject& n = engine.CreateGameObject("n" + std::to_string(i));
        engine.CreateGameObject("bundle").transform().SetParent(&n.transform(), false);
        probe::AddProbe(n, "n");
        notes.push_back(&n);
    }
    engine.StepFrames(1);
    probe::Clear();
    // Note k - 1 under note k, in rounds of growing runs (as the finish pile does).
    for (size_t step = 1; step < notes.size(); step *= 2)
        for (size_t k = step; k < notes.size(); k += 2 * step)
            notes[k - 1]->transform().SetParent(&notes[k]->transform(), false);
    EXPECT_EQ(CountOf("n.OnDisable") + CountOf("n.OnEnable"), 0);
    ExpectConsistent(*notes.back());
    // The whole chain still answers to its bottom.
    notes.back()->SetActive(false);
    EXPECT_FALSE(notes.front()->activeInHierarchy());
    EXPECT_EQ(CountOf("n.OnDisable"), 64);
    notes.back()->SetActive(true);
    ExpectConsistent(*notes.back());
    EXPECT_EQ(CountOf("n.OnEnable"), 64);
}

// ---- lookups by type

struct Marked {
    virtual ~Marked() = default;
    int mark = 7;
};

// Component is not the first base: its T part lies at an offset.
class MarkedComponent : public Marked, public Component {
    PLATFORM_COMPONENT(MarkedComponent)
};

class SpecialMarked : public MarkedComponent {
    PLATFORM_COMPONENT(SpecialMarked)
    int extra = 3;
};

class Plain : public Component {
    PLATFORM_COMPONENT(Plain)
};

struct LookupCounts {
    Marked* marked;
    MarkedComponent* markedComponent;
    SpecialMarked* special;
    Plain* plain;
    size_t allMarked;
    size_t allSpecial;
    size_t sceneMarked;
};

LookupCounts Look(Engine& engine, GameObject& go) {
    return {go.GetComponent<Marked>(),
            go.GetComponent<MarkedComponent>(),
            go.GetComponent<SpecialMarked>(),
            go.GetComponent<Plain>(),
            go.GetComponents<Marked>().size(),
            go.GetComponents<SpecialMarked>().size(),
            engine.FindObjectsOfType<Marked>().size()};
}

TEST(ComponentLookup, AnswersAsDynamicCastEveryTimeAndOnEveryThread) {
    Engine engine;
    GameObject& go = engine.CreateGameObject("go");
    go.AddComponent<Probe>("p");
    auto* special = go.AddComponent<SpecialMarked>();
    auto* marked = go.AddComponent<MarkedComponent>();
    GameObject& plainOnly = engine.CreateGameObject("plain");
    auto* plain = plainOnly.AddComponent<Plain>();

    const auto check = [&] {
        for (int round = 0; round < 3; ++round) {  // the first asks dynamic_cast, the others remember
            const LookupCounts l = Look(engine, go);
            EXPECT_EQ(l.marked, static_cast<Marked*>(special));
            EXPECT_EQ(l.marked->mark, 7);
            EXPECT_EQ(l.markedComponent, static_cast<MarkedComponent*>(special));
            EXPECT_EQ(l.special, special);
            EXPECT_EQ(l.special->extra, 3);
            EXPECT_EQ(l.plain, nullptr);
            EXPECT_EQ(l.allMarked, 2u);
            EXPECT_EQ(l.allSpecial, 1u);
            EXPECT_EQ(l.sceneMarked, 2u);
            EXPECT_EQ(go.GetComponents<MarkedComponent>().back(), marked);
            EXPECT_EQ(plainOnly.GetComponent<Marked>(), nullptr);
            EXPECT_EQ(plainOnly.GetComponent<Plain>(), plain);
            EXPECT_EQ(plainOnly.GetComponent<Component>(), &plainOnly.transform());
        }
    };
    check();
    std::thread other(check);
    other.join();
}

// ---- activation hooks that switch other subtrees on

TEST(NestedActivation, AHookSwitchingAnotherSubtreeOnLeavesBothFullyOn) {
    probe::Clear();
    Engine engine;
    GameObject& a = engine.CreateGameObject("a");
    GameObject& a1 = engine.CreateGameObject("a1");
    GameObject& a2 = engine.CreateGameObject("a2");
    a1.transform().SetParent(&a.transform());
    a2.transform().SetParent(&a.transform());
    GameObject& b = engine.CreateGameObject("b");
    GameObject& b1 = engine.CreateGameObject("b1");
    GameObject& b11 = engine.CreateGameObject("b11");
    b1.transform().SetParent(&b.transform());
    b11.transform().SetParent(&b1.transform());
    a.SetActive(false);
    b.SetActive(false);
    for (GameObject* g : {&a, &a1, &a2, &b, &b1, &b11}) probe::AddProbe(*g, g->name);
    // a1's OnEnable switches b on (a second walk inside the first), and b1's
    // switches b off and on again (a third).
    a1.GetComponent<Probe>()->onEnable = [&](Probe&) { b.SetActive(true); };
    b1.GetComponent<Probe>()->onEnable = [&](Probe&) {
        if (CountOf("b1.OnEnable") > 1) return;
        b.SetActive(false);
        b.SetActive(true);
    };
    engine.StepFrames(1);

    a.SetActive(true);
    const std::pair<const char*, int> enables[] = {{"a", 1}, {"a1", 1}, {"a2", 1}, {"b", 2}, {"b1", 2}, {"b11", 1}};
    for (auto [n, count] : enables) EXPECT_EQ(CountOf(std::string(n) + ".OnEnable"), count) << n;
    EXPECT_EQ(CountOf("b.OnDisable"), 1);
    EXPECT_EQ(CountOf("b1.OnDisable"), 1);
    EXPECT_EQ(CountOf("b11.OnDisable"), 0);  // not yet reached when b went off
    for (GameObject* g : {&a, &a1, &a2, &b, &b1, &b11}) {
        EXPECT_TRUE(g->activeInHierarchy()) << g->name;
        EXPECT_TRUE(g->GetComponent<Probe>()->isActiveAndEnabled()) << g->name;
    }
    // a2 comes after a1's hook in the outer walk: it is still reached.
    EXPECT_GT(probe::IndexOf("a2.OnEnable"), probe::IndexOf("b11.OnEnable"));
}

}  // namespace
