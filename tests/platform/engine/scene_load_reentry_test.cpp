// Scene loads asked for from inside another load's own work: a builder step,
// the hooks of the scene being activated and of the scene being released.
// The newer request wins, but only once the step or the activation in
// progress is over: nothing that activation uses is freed under it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/engine.hpp"

using namespace platform;

namespace {

enum class Hook { BuilderFirstStep, BuilderLastStep, Awake, OnEnable, OnDisable, OnDestroy };

// Calls `action` from the hook it is told to, once.
class Requester : public Component {
    PLATFORM_COMPONENT(Requester)
    Hook hook = Hook::Awake;
    std::function<void()> action;
    std::vector<std::string>* journal = nullptr;

    void Awake() override { Run(Hook::Awake, "Awake"); }
    void OnEnable() override { Run(Hook::OnEnable, "OnEnable"); }
    void OnDisable() override { Run(Hook::OnDisable, "OnDisable"); }
    void OnDestroy() override { Run(Hook::OnDestroy, "OnDestroy"); }

private:
    void Run(Hook h, const char* what) {
        if (journal) journal->push_back(gameObject().name + "." + what);
        if (h == hook && action) std::exchange(action, nullptr)();
    }
};

struct Row {
    const char* name;
    Hook hook;
    // The form of the second request: the asynchronous one or LoadScene.
    bool synchronous;
};

class SceneLoadReentry : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        const Row& row = GetParam();
        // Scene A: two build steps, one object each; a builder row asks for B inside a step.
        aIndex = engine.scenes().AddScene("a", [this, row](SceneBuildContext& ctx) {
            GameObject& go = ctx.engine.CreateGameObject("a" + std::to_string(ctx.step));
            Requester* r = go.AddComponent<Requester>();
            r->journal = &journal;
            if (row.hook == Hook::Awake || row.hook == Hook::OnEnable) {
                r->hook = row.hook;
                if (ctx.step == 0) r->action = [this] { RequestB(); };
            }
            const bool last = ctx.step == 1;
            if ((row.hook == Hook::BuilderFirstStep && ctx.step == 0) || (row.hook == Hook::BuilderLastStep && last))
                RequestB();
            return last ? BuildStatus::Done : BuildStatus::Continue;
        });
        bIndex = engine.scenes().AddScene("b", [this](SceneBuildContext& ctx) {
            ctx.engine.CreateGameObject("b").AddComponent<Requester>()->journal = &journal;
            return BuildStatus::Done;
        });
        // The scene running before A; a release row asks for B while A replaces it.
        GameObject& old = engine.CreateGameObject("old");
        Requester* r = old.AddComponent<Requester>();
        r->journal = &journal;
        if (row.hook == Hook::OnDisable || row.hook == Hook::OnDestroy) {
            r->hook = row.hook;
            r->action = [this] { RequestB(); };
        }
        engine.StepFrames(1);
    }

    void RequestB() {
        if (GetParam().synchronous) {
            syncResult = engine.scenes().LoadScene(bIndex);
            opB = nullptr;
        } else {
            opB = engine.scenes().LoadSceneAsync(bIndex);
        }
        requested = true;
    }

    static bool Builder(Hook h) { return h == Hook::BuilderFirstStep || h == Hook::BuilderLastStep; }
    long Count(const std::string& s) const { return std::count(journal.begin(), journal.end(), s); }

    std::vector<std::string> journal;  // before the engine: its teardown still writes here
    Engine engine;
    int aIndex = -1, bIndex = -1;
    std::shared_ptr<AsyncOperation> opB;
    bool requested = false;
    bool syncResult = false;
};

TEST_P(SceneLoadReentry, TheLaterRequestWinsAfterTheLoadInProgress) {
    const Row& row = GetParam();
    auto opA = engine.scenes().LoadSceneAsync(aIndex);
    for (int i = 0; i < 10 && !requested; ++i) engine.StepFrames(1);
    ASSERT_TRUE(requested);
    if (row.synchronous) {
        EXPECT_TRUE(syncResult);
    }

    if (Builder(row.hook)) {
        // A build interrupted by the newer request ends replaced; its objects never wake.
        EXPECT_TRUE(opA->isDone);
        EXPECT_TRUE(opA->failed);
        EXPECT_NE(opA->error.find("replaced by a newer load"), std::string::npos) << opA->error;
        EXPECT_EQ(engine.Find("a0"), nullptr);
    } else {
        // The activation in progress completed, with the scene it just built intact.
        EXPECT_TRUE(opA->isDone);
        EXPECT_FALSE(opA->failed) << opA->error;
        EXPECT_EQ(engine.scenes().activeBuildIndex(), aIndex);
        EXPECT_NE(engine.Find("a0"), nullptr);
        EXPECT_NE(engine.Find("a1"), nullptr);
        EXPECT_EQ(Count("a0.Awake"), 1);
        EXPECT_EQ(Count("a1.OnEnable"), 1);
        EXPECT_EQ(Count("a0.OnDestroy"), 0);
        EXPECT_TRUE(engine.scenes().loading());
    }
    if (opB) {
        EXPECT_FALSE(opB->isDone);
    }

    for (int i = 0; i < 10 && engine.scenes().loading(); ++i) engine.StepFrames(1);
    EXPECT_FALSE(engine.scenes().loading());
    if (opB) {
        EXPECT_TRUE(opB->isDone);
        EXPECT_FALSE(opB->failed) << opB->error;
    }
    EXPECT_EQ(engine.scenes().activeBuildIndex(), bIndex);
    EXPECT_NE(engine.Find("b"), nullptr);
    EXPECT_EQ(Count("b.Awake"), 1);
    EXPECT_EQ(engine.Find("a0"), nullptr);
    EXPECT_EQ(engine.Find("old"), nullptr);
    EXPECT_EQ(Count("old.OnDestroy"), 1);
    // Objects of A that woke went with B's load, each with its OnDestroy once.
    EXPECT_EQ(Count("a0.OnDestroy"), Count("a0.Awake"));
    EXPECT_EQ(Count("a1.OnDestroy"), Count("a1.Awake"));
}

const Row kRows[] = {
    {"BuilderFirstStep", Hook::BuilderFirstStep, false},
    {"BuilderLastStep", Hook::BuilderLastStep, false},
    {"AwakeOfTheNewScene", Hook::Awake, false},
    {"OnEnableOfTheNewScene", Hook::OnEnable, false},
    {"OnDisableOfTheOldScene", Hook::OnDisable, false},
    {"OnDestroyOfTheOldScene", Hook::OnDestroy, false},
    {"LoadSceneInBuilder", Hook::BuilderFirstStep, true},
    {"LoadSceneInAwake", Hook::Awake, true},
    {"LoadSceneInOnDestroy", Hook::OnDestroy, true},
};

INSTANTIATE_TEST_SUITE_P(Callbacks, SceneLoadReentry, ::testing::ValuesIn(kRows),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

// Several requests inside one activation: only the last one loads.
TEST(SceneLoadReentryOrder, TheLastOfSeveralQueuedRequestsWins) {
    Engine engine;
    std::shared_ptr<AsyncOperation> first, second;
    int b = -1, c = -1;
    const int a = engine.scenes().AddScene("a", [&](SceneBuildContext& ctx) {
        Requester* r = ctx.engine.CreateGameObject("a").AddComponent<Requester>();
        r->action = [&] {
            first = engine.scenes().LoadSceneAsync(b);
            second = engine.scenes().LoadSceneAsync(c);
        };
        return BuildStatus::Done;
    });
    b = engine.scenes().AddScene("b", [](SceneBuildContext& ctx) {
        ctx.engine.CreateGameObject("b");
        return BuildStatus::Done;
    });
    c = engine.scenes().AddScene("c", [](SceneBuildContext& ctx) {
        ctx.engine.CreateGameObject("c");
        return BuildStatus::Done;
    });
    auto op = engine.scenes().LoadSceneAsync(a);
    engine.StepFrames(6);
    EXPECT_TRUE(op->isDone && !op->failed);
    ASSERT_TRUE(first && second);
    EXPECT_TRUE(first->failed);
    EXPECT_TRUE(second->isDone && !second->failed);
    EXPECT_EQ(engine.scenes().activeBuildIndex(), c);
    EXPECT_EQ(engine.Find("b"), nullptr);
    EXPECT_NE(engine.Find("c"), nullptr);
}

}  // namespace
