// Traps: the phase loop, its pauses, the start delay and the explode end.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "core/singleton.hpp"
#include "platform/engine/engine.hpp"
#include "run/traps.hpp"
#include "support/case_name.hpp"

namespace {

using platform::tween::Ease;

constexpr float kFrame = 1.f / 60.f;

class TrapsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetSingletonsForTests(); }
    void TearDown() override { ResetSingletonsForTests(); }

    // An obstacle at `start` with the given phases; Start runs on the first frame.
    Traps& MakeTrap(std::vector<Phase> phases, float startDelay, glm::vec3 start = glm::vec3(0.f)) {
        platform::GameObject& go = engine.CreateGameObject("trap");
        go.transform().SetPosition(start);
        Traps* t = go.AddComponent<Traps>();
        t->Phases = std::move(phases);
        t->startDelay = startDelay;
        return *t;
    }
    // x of the obstacle after each of `frames` frames.
    std::vector<float> TraceX(Traps& trap, int frames) {
        std::vector<float> xs;
        for (int i = 0; i < frames; ++i) {
            engine.Frame(kFrame);
            xs.push_back(trap.transform().position().x);
        }
        return xs;
    }

    platform::Engine engine;
};

Phase Move(glm::vec3 v, float time, float delay, Ease e = Ease::Linear) {
    return Phase{mode::move, v, time, e, delay};
}

TEST_F(TrapsTest, SingleMovePhaseDriftsOneVectorPerCycle) {
    // 0.5 s move + 0.5 s pause: about one unit per second, without end.
    Traps& trap = MakeTrap({Move({1, 0, 0}, 0.5f, 0.5f)}, 0.f);
    const std::vector<float> xs = TraceX(trap, 60 * 10);
    // Never moves backwards, and keeps gaining whole units at every pause.
    EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
    EXPECT_GE(xs.back(), 9.f);
    EXPECT_LE(xs.back(), 10.f + 1e-3f);
    // At rest during a pause the obstacle sits on a whole unit.
    int onWholeUnits = 0;
    for (size_t i = 1; i < xs.size(); ++i)
        if (xs[i] == xs[i - 1] && std::abs(xs[i] - std::round(xs[i])) < 1e-4f) ++onWholeUnits;
    EXPECT_GT(onWholeUnits, 200);
}

TEST_F(TrapsTest, MovesThatAddUpToZeroReturnToTheStartEachCycle) {
    Traps& trap = MakeTrap({Move({2, 0, 0}, 0.3f, 0.2f), Move({-2, 0, 0}, 0.3f, 0.2f)}, 0.f, {5, 1, 7});
    const std::vector<float> xs = TraceX(trap, 60 * 6);
    EXPECT_NEAR(*std::min_element(xs.begin(), xs.end()), 5.f, 1e-4f);
    EXPECT_NEAR(*std::max_element(xs.begin(), xs.end()), 7.f, 1e-4f);
    // Several returns to the start, at rest.
    int returns = 0;
    for (size_t i = 1; i < xs.size(); ++i)
        if (std::abs(xs[i] - 5.f) < 1e-4f && std::abs(xs[i - 1] - 5.f) >= 1e-4f) ++returns;
    EXPECT_GE(returns, 4);
    EXPECT_FLOAT_EQ(trap.transform().position().y, 1.f);
    EXPECT_FLOAT_EQ(trap.transform().position().z, 7.f);
}

TEST_F(TrapsTest, ZeroDelayGoesOnToTheNextPhaseWithoutAPause) {
    Traps& trap = MakeTrap({Move({1, 0, 0}, 0.2f, 0.f), Move({-1, 0, 0}, 0.2f, 0.f)}, 0.f);
    const std::vector<float> xs = TraceX(trap, 60);
    // Frames spent standing still at the far end: only the hand-over frames
    // of a tween started from a callback (at most two).
    auto top = std::find_if(xs.begin(), xs.end(), [](float x) { return x >= 1.f - 1e-5f; });
    ASSERT_NE(top, xs.end());
    int still = 0;
    for (auto it = top; it != xs.end() && *it >= 1.f - 1e-5f; ++it) ++still;
    EXPECT_LE(still, 2);
}

struct StartDelayCase {
    const char* name;
    float startDelay;
    int framesStill;  // frames after which the obstacle has not moved yet
    int framesMoved;  // frames after which it has
};
class TrapsStartDelay : public TrapsTest, public ::testing::WithParamInterface<StartDelayCase> {};

TEST_P(TrapsStartDelay, FirstPhaseWaitsForTheStartDelay) {
    const StartDelayCase c = GetParam();
    Traps& trap = MakeTrap({Move({1, 0, 0}, 1.f, 0.f)}, c.startDelay);
    const std::vector<float> xs = TraceX(trap, c.framesMoved);
    if (c.framesStill > 0) {
        EXPECT_EQ(xs[static_cast<size_t>(c.framesStill - 1)], 0.f);
    }
    EXPECT_GT(xs.back(), 0.f);
}

INSTANTIATE_TEST_SUITE_P(Delays, TrapsStartDelay,
                         ::testing::Values(StartDelayCase{"NoDelay", 0.f, 0, 3},         // starts without waiting
                                           StartDelayCase{"HalfASecond", 0.5f, 27, 34},  // 30 frames of delay
                                           StartDelayCase{"TwoSeconds", 2.f, 115, 124}),
                         support::CaseName());

TEST_F(TrapsTest, ExplodeEndsTheLoopWhereTheObstacleIs) {
    Traps& trap = MakeTrap({Move({1, 0, 0}, 0.1f, 0.1f), Phase{mode::explode, {9, 9, 9}, 1.f, Ease::Linear, 0.f},
                            Move({5, 0, 0}, 0.1f, 0.f)},
                           0.f);
    engine.StepFrames(60 * 5);
    EXPECT_NEAR(trap.transform().position().x, 1.f, 1e-5f);
    EXPECT_EQ(trap.nextPhase(), 2);  // the phase after explode is never played
}

TEST_F(TrapsTest, RotatePhaseAddsAboutTheWorldAxes) {
    platform::GameObject& go = engine.CreateGameObject("spinner");
    go.transform().SetEulerAngles({0, 0, 90});  // tilted: local and world axes differ
    Traps* t = go.AddComponent<Traps>();
    t->Phases = {Phase{mode::rotate, {0, 90, 0}, 0.5f, Ease::Linear, 100.f}};
    engine.StepFrames(60);
    // World yaw of 90 after the roll of 90: local up (world -x after the
    // roll) now points along world z.
    const glm::vec3 up = go.transform().up();
    EXPECT_NEAR(up.x, 0.f, 1e-4f);
    EXPECT_NEAR(up.y, 0.f, 1e-4f);
    EXPECT_NEAR(std::abs(up.z), 1.f, 1e-4f);
}

TEST_F(TrapsTest, EmptyListAndDestroyedObstacleStayQuiet) {
    Traps& still = MakeTrap({}, 0.f, {3, 0, 0});
    Traps& doomed = MakeTrap({Move({1, 0, 0}, 0.2f, 0.f)}, 0.f);
    engine.StepFrames(5);
    engine.Destroy(doomed.gameObject());
    engine.StepFrames(120);
    EXPECT_EQ(still.transform().position(), glm::vec3(3, 0, 0));
    EXPECT_EQ(still.nextPhase(), 0);
}

}  // namespace
