// Engine modules: driven at their stages, including modules that come into
// being while the frame is already running.
#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"
#include "probe.hpp"

using namespace platform;

namespace {

struct LateModule : EngineModule {
    explicit LateModule(Engine&) {}
    void BeginFrame() override { probe::Note("late.BeginFrame"); }
    void FixedStep(float) override { probe::Note("late.FixedStep"); }
    void AdvanceTweens(float) override { probe::Note("late.AdvanceTweens"); }
};

// Makes many more modules from inside its own hook, as a tween callback that
// instantiates a canvas (which creates the UI module) would.
template <int N>
struct Filler : EngineModule {
    explicit Filler(Engine&) {}
};
struct SpawningModule : EngineModule {
    explicit SpawningModule(Engine& e) : engine(e) {}
    Engine& engine;
    void AdvanceTweens(float) override {
        probe::Note("spawner.AdvanceTweens");
        if (engine.time().frameCount != 2) return;
        engine.GetModule<Filler<0>>();
        engine.GetModule<Filler<1>>();
        engine.GetModule<Filler<2>>();
        engine.GetModule<Filler<3>>();
        engine.GetModule<Filler<4>>();
        engine.GetModule<Filler<5>>();
        engine.GetModule<Filler<6>>();
        engine.GetModule<LateModule>();
    }
};

TEST(Modules, AModuleCreatedDuringAStageJoinsTheFollowingStages) {
    probe::Clear();
    Engine engine;
    engine.GetModule<SpawningModule>();
    engine.GetModule<Filler<9>>();  // one after it, so the stage's loop goes on past the spawner
    engine.StepFrames(1);
    EXPECT_EQ(engine.FindModule<LateModule>(), nullptr);
    engine.StepFrames(1);  // frame 2 creates the modules while the stage iterates
    ASSERT_NE(engine.FindModule<LateModule>(), nullptr);
    const long made = probe::CountOf("spawner.AdvanceTweens");
    EXPECT_EQ(made, 2);
    probe::Clear();
    engine.StepFrames(2);
    EXPECT_EQ(probe::CountOf("late.BeginFrame"), 2);
    EXPECT_EQ(probe::CountOf("late.AdvanceTweens"), 2);
    EXPECT_GE(probe::CountOf("late.FixedStep"), 1);
    EXPECT_EQ(&engine.GetModule<LateModule>(), engine.FindModule<LateModule>());  // one per type
}

}  // namespace
