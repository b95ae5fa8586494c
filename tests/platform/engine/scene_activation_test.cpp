// allowSceneActivation on an asynchronous load: true by default (the scene
// comes in as soon as it is built); false lets the build finish but holds the
// load at 0.9, not done, with the running scene still in place; set true, the
// scene comes in at the next frame; a newer request replaces a held load.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

using namespace platform;

namespace {

struct Row {
    const char* name;
    bool hold;          // allowSceneActivation false at the request
    int frames;         // frames stepped after the request
    bool release;       // then allowSceneActivation true and one frame more
    bool newer;         // then a request for scene b and two frames more
    // Expected at the end for the load of scene a.
    bool done;
    bool failed;
    float progress;
    const char* running;  // the object of the scene running at the end
};

class SceneActivation : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        log::SetEnabled(false);  // a replaced load logs an error
        // Scene a: two build steps (half, then done); scene b: one.
        aIndex = engine.scenes().AddScene("a", [](SceneBuildContext& ctx) {
            if (ctx.step == 0) {
                ctx.progress = 0.5f;
                return BuildStatus::Continue;
            }
            ctx.engine.CreateGameObject("a");
            return BuildStatus::Done;
        });
        bIndex = engine.scenes().AddScene("b", [](SceneBuildContext& ctx) {
            ctx.engine.CreateGameObject("b");
            return BuildStatus::Done;
        });
        engine.CreateGameObject("old");
    }
    void TearDown() override { log::SetEnabled(true); }

    Engine engine;
    int aIndex = -1, bIndex = -1;
};

TEST_P(SceneActivation, HoldsAndActivatesAsAsked) {
    const Row& row = GetParam();
    std::shared_ptr<AsyncOperation> a = engine.scenes().LoadSceneAsync(aIndex);
    EXPECT_TRUE(a->allowSceneActivation) << "true unless the caller holds it";
    if (row.hold) a->allowSceneActivation = false;
    engine.StepFrames(row.frames);
    if (row.release) {
        ASSERT_FALSE(a->isDone);
        a->allowSceneActivation = true;
        EXPECT_FALSE(a->isDone) << "the scene comes in at the next frame, not at the call";
        EXPECT_NE(engine.Find("old"), nullptr);
        engine.StepFrames(1);
    }
    std::shared_ptr<AsyncOperation> b;
    if (row.newer) {
        b = engine.scenes().LoadSceneAsync(bIndex);
        engine.StepFrames(2);
    }
    EXPECT_EQ(a->isDone, row.done);
    EXPECT_EQ(a->failed, row.failed) << a->error;
    EXPECT_FLOAT_EQ(a->progress, row.progress);
    EXPECT_NE(engine.Find(row.running), nullptr) << row.running << " runs";
    for (const char* name : {"old", "a", "b"}) {
        if (std::string(name) == row.running) continue;
        EXPECT_EQ(engine.Find(name), nullptr) << name << " is not running";
    }
    EXPECT_EQ(engine.scenes().completedLoads(aIndex), row.done && !row.failed ? 1 : 0);
    EXPECT_EQ(engine.scenes().loading(), !row.done);
    if (b) {
        EXPECT_TRUE(b->isDone);
        EXPECT_FALSE(b->failed);
        EXPECT_EQ(engine.scenes().activeBuildIndex(), bIndex);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SceneActivation,
    ::testing::Values(
        // Step 0 at frame 1 (0.45), built at frame 2 (0.9), activated at frame 3.
        Row{"ByDefaultTheSceneComesInOnceBuilt", false, 3, false, false, true, false, 1.f, "a"},
        Row{"HeldItIsBuiltButWaitsAtNineTenths", true, 10, false, false, false, false, 0.9f, "old"},
        Row{"ReleasedItComesInAtTheNextFrame", true, 10, true, false, true, false, 1.f, "a"},
        Row{"ANewerLoadReplacesAHeldOne", true, 10, false, true, true, true, 0.9f, "b"}),
    [](const ::testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

}  // namespace
