// Scenes: the list by build index, asynchronous loads with progress, and the
// rule of what survives a load.
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "probe.hpp"

using namespace platform;
using probe::CountOf;
using probe::IndexOf;

namespace {

// Each test gets its own engine with two registered scenes, so the valid build indices are 0 and
// 1. A test requests a load, steps frames by hand and checks the operation, the object lookups and
// the hook calls the probes recorded. The good scene takes four frames to come in: three build
// steps, then the activation.
class SceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The probe record is not part of the fixture, so entries left by an earlier test would
        // upset the CountOf and IndexOf checks.
        probe::Clear();
        // Three build steps, one object each, then done.
        gameIndex = engine.scenes().AddScene("game", [](SceneBuildContext& ctx) {
            GameObject& go = ctx.engine.CreateGameObject("built" + std::to_string(ctx.step));
            go.tag = "Built";
            probe::AddProbe(go, "built" + std::to_string(ctx.step));
            // The builder reports 1/3, 2/3 and 1; the operation shows nine tenths of that (0.3,
            // 0.6, 0.9), since the last tenth stands for the activation.
            ctx.progress = static_cast<float>(ctx.step + 1) / 3.f;
            return ctx.step == 2 ? BuildStatus::Done : BuildStatus::Continue;
        });
        failingIndex = engine.scenes().AddScene("broken", [](SceneBuildContext& ctx) {
            ctx.engine.CreateGameObject("half");
            // Failing at the second step rather than the first leaves objects of a partial build
            // behind, which the load has to clear away.
            if (ctx.step == 0) return BuildStatus::Continue;
            ctx.error = "scenes: broken.json: objects[3]: no template \"fx/none\"";
            return BuildStatus::Failed;
        });
    }
    Engine engine;
    int gameIndex = -1, failingIndex = -1;
};

TEST_F(SceneTest, AsyncLoadBuildsOverSeveralFramesThenReplacesTheScene) {
    GameObject& old = engine.CreateGameObject("old");
    probe::AddProbe(old, "old");
    // The plain reference dangles once the load destroys the object; the Ref can still be tested
    // afterwards and then reads as false.
    Ref<GameObject> oldRef(old);
    engine.StepFrames(1);

    auto op = engine.scenes().LoadSceneAsync(gameIndex);
    EXPECT_FALSE(op->isDone);
    EXPECT_EQ(op->progress, 0.f);
    const float expected[] = {0.3f, 0.6f, 0.9f};
    for (float p : expected) {
        engine.StepFrames(1);
        EXPECT_NEAR(op->progress, p, 1e-5f);
        EXPECT_FALSE(op->isDone);
        // The old scene runs on; the new one is invisible and asleep.
        EXPECT_TRUE(oldRef);
        EXPECT_EQ(engine.Find("built0"), nullptr);
        EXPECT_TRUE(engine.FindGameObjectsWithTag("Built").empty());
        EXPECT_EQ(CountOf("built0.Awake"), 0);
    }
    EXPECT_EQ(engine.scenes().activeBuildIndex(), -1);
    // The build was finished in the third frame at 0.9; this fourth frame activates the scene and
    // moves progress to 1.
    engine.StepFrames(1);
    EXPECT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed);
    EXPECT_EQ(op->progress, 1.f);
    EXPECT_EQ(engine.scenes().activeBuildIndex(), gameIndex);
    EXPECT_FALSE(oldRef);
    EXPECT_EQ(CountOf("old.OnDestroy"), 1);
    EXPECT_EQ(engine.FindGameObjectsWithTag("Built").size(), 3u);
    // The old scene goes before the new one wakes; the new one starts before its first update.
    EXPECT_LT(IndexOf("old.OnDestroy"), IndexOf("built0.Awake"));
    EXPECT_LT(IndexOf("built2.Start"), IndexOf("built2.Update"));
    // One update already: the frame that activates the scene also updates it.
    EXPECT_EQ(CountOf("built1.Update"), 1);
}

TEST_F(SceneTest, ObjectsMarkedToSurviveAndTemplatesOutliveALoad) {
    GameObject& keeper = engine.CreateGameObject("keeper");
    GameObject& keeperChild = engine.CreateGameObject("keeperChild");
    // The child is not marked itself; it survives because its root is.
    keeperChild.transform().SetParent(&keeper.transform());
    probe::AddProbe(keeper, "keeper");
    engine.DontDestroyOnLoad(keeper);
    GameObject& tmpl = engine.CreateTemplate("tmpl");
    GameObject& plain = engine.CreateGameObject("plain");
    GameObject& plainChild = engine.CreateGameObject("plainChild");
    plainChild.transform().SetParent(&plain.transform());
    log::StartCapture();
    engine.DontDestroyOnLoad(plainChild);  // a child cannot survive on its own
    const auto lines = log::StopCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("only works for root objects"), std::string::npos);

    Ref<GameObject> rk(keeper), rkc(keeperChild), rt(tmpl), rp(plain), rpc(plainChild);
    // The second load shows that the mark lasts beyond one load, and that the objects of the first
    // load go when the same scene is loaded again.
    for (int load = 0; load < 2; ++load) {
        auto op = engine.scenes().LoadSceneAsync(gameIndex);
        engine.StepFrames(4);
        ASSERT_TRUE(op->isDone);
    }
    EXPECT_TRUE(rk && rkc && rt);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rpc);
    // Comparing addresses proves that this is the same object, not a new one of the same name.
    EXPECT_EQ(engine.Find("keeper"), &keeper);
    EXPECT_EQ(engine.Find("keeperChild"), &keeperChild);
    EXPECT_EQ(CountOf("keeper.OnDestroy"), 0);
    // Two loads of four frames make eight updates, so more than six means it did not pause while a
    // scene was being built or activated.
    EXPECT_GT(CountOf("keeper.Update"), 6);  // it ran through both loads
    EXPECT_EQ(engine.FindGameObjectsWithTag("Built").size(), 3u);  // only the latest load's objects
    EXPECT_EQ(CountOf("built0.OnDestroy"), 1);
}

TEST_F(SceneTest, ObjectsMadeByTheOldScenesOnDestroyGoWithIt) {
    GameObject& old = engine.CreateGameObject("old");
    probe::Probe& p = probe::AddProbe(old, "old");
    int spawned = 0;
    // The callbacks hold `spawned` by reference, so they have to run before this test body ends;
    // the check for 2 after the load confirms that both did.
    p.onDestroy = [&](probe::Probe&) {
        // A farewell effect, which itself spawns one more when it goes.
        ++spawned;
        probe::AddProbe(engine.CreateGameObject("fx"), "fx").onDestroy = [&](probe::Probe&) {
            ++spawned;
            probe::AddProbe(engine.CreateGameObject("fx2"), "fx2");
        };
    };
    engine.StepFrames(1);
    // The synchronous form releases the old scene inside the call, so both effects have been
    // spawned, one from the other's OnDestroy, before another frame runs.
    ASSERT_TRUE(engine.scenes().LoadScene(gameIndex));
    EXPECT_EQ(spawned, 2);
    engine.StepFrames(3);
    for (GameObject* go : engine.AllGameObjects())
        EXPECT_EQ(go->tag, "Built") << go->name << " outlived its scene";
    // Objects born during the release are destroyed with the old scene before they get a single
    // update.
    EXPECT_EQ(CountOf("fx.Update") + CountOf("fx2.Update"), 0);
    EXPECT_EQ(CountOf("fx.OnDestroy"), 1);
    EXPECT_EQ(CountOf("fx2.OnDestroy"), 1);
}

TEST_F(SceneTest, UnknownSceneIndexFailsWithAMessageAndChangesNothing) {
    GameObject& running = engine.CreateGameObject("running");
    Ref<GameObject> r(running);
    // One index below the range, one just past the last valid index 1, and one far outside.
    for (int bad : {-1, 2, 99}) {
        log::StartCapture();
        auto op = engine.scenes().LoadSceneAsync(bad);
        const auto lines = log::StopCapture();
        // A bad index is refused in the request itself, so the operation is done before a frame is
        // stepped.
        EXPECT_TRUE(op->isDone) << bad;
        EXPECT_TRUE(op->failed) << bad;
        EXPECT_EQ(op->error, "scenes: no scene with build index " + std::to_string(bad) + " (the scene list has 2)");
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "error: " + op->error);
        EXPECT_FALSE(engine.scenes().loading());
        log::StartCapture();
        EXPECT_FALSE(engine.scenes().LoadScene(bad));
        EXPECT_EQ(log::StopCapture().size(), 1u);
        engine.StepFrames(2);
        EXPECT_TRUE(r);
    }
}

TEST_F(SceneTest, FailedBuildLeavesTheRunningSceneAsItWas) {
    GameObject& running = engine.CreateGameObject("running");
    probe::AddProbe(running, "running");
    Ref<GameObject> r(running);
    log::StartCapture();
    auto op = engine.scenes().LoadSceneAsync(failingIndex);
    // The first frame builds, the second fails, and the third shows that the running scene carries
    // on after the failure.
    engine.StepFrames(3);
    const auto lines = log::StopCapture();
    EXPECT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    EXPECT_NE(op->error.find("no template \"fx/none\""), std::string::npos);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "error: " + op->error);
    EXPECT_TRUE(r);
    EXPECT_EQ(CountOf("running.OnDestroy"), 0);
    for (GameObject* go : engine.AllGameObjects()) EXPECT_NE(go->name, "half");  // the partial build is gone
    EXPECT_EQ(engine.scenes().activeBuildIndex(), -1);

    auto retry = engine.scenes().LoadSceneAsync(gameIndex);  // the engine still loads fine
    engine.StepFrames(4);
    EXPECT_TRUE(retry->isDone && !retry->failed);
    EXPECT_FALSE(r);
}

TEST_F(SceneTest, ANewerLoadReplacesAPendingOne) {
    auto first = engine.scenes().LoadSceneAsync(gameIndex);
    // One frame is enough for the first load to have made its built0, so there is a partial build
    // to abandon.
    engine.StepFrames(1);
    auto second = engine.scenes().LoadSceneAsync(gameIndex);
    EXPECT_TRUE(first->isDone);
    EXPECT_TRUE(first->failed);
    // Four frames count from the second request: the new load starts at step 0 and takes over
    // nothing from the first.
    engine.StepFrames(4);
    EXPECT_TRUE(second->isDone && !second->failed);
    EXPECT_EQ(engine.FindGameObjectsWithTag("Built").size(), 3u);
    EXPECT_EQ(CountOf("built0.Awake"), 1);  // the abandoned build never woke
}

TEST_F(SceneTest, LoadSceneBuildsAtOnce) {
    // No frame is stepped here: the three build steps and the activation happen within the call.
    EXPECT_TRUE(engine.scenes().LoadScene(gameIndex));
    EXPECT_EQ(engine.FindGameObjectsWithTag("Built").size(), 3u);
    EXPECT_EQ(engine.scenes().SceneName(gameIndex), "game");
    EXPECT_EQ(engine.scenes().sceneCountInBuildSettings(), 2);
}

}  // namespace
