// Time: scaled and unscaled deltas, fixed steps, timed routines and delayed
// calls, and what time scale 0 stops.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "platform/engine/engine.hpp"
#include "platform/engine/invoke.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/method_registry.hpp"
#include "platform/engine/routine.hpp"
#include "probe.hpp"

using namespace platform;

namespace {

struct Counter : Component {
    PLATFORM_COMPONENT(Counter)
    int fixedSteps = 0, calls = 0, otherCalls = 0;
    void FixedUpdate() override { ++fixedSteps; }
    void Tick() { ++calls; }
    void Other() { ++otherCalls; }
};
PLATFORM_METHOD(Counter, Tick);
PLATFORM_METHOD(Counter, Other);

Routine Waiter(int& stage, float seconds) {
    stage = 1;
    co_await WaitForSeconds(seconds);
    stage = 2;
    co_await WaitForSeconds(seconds);
    stage = 3;
}

Routine FrameCounter(int& frames) {
    for (;;) {
        co_await NextFrame();
        ++frames;
    }
}

class TimeTest : public ::testing::Test {
protected:
    TimeTest() : go(engine.CreateGameObject("timed")), counter(*go.AddComponent<Counter>()) {}
    Engine engine;
    GameObject& go;
    Counter& counter;
};

TEST_F(TimeTest, DeltasFollowTheTimeScale) {
    engine.time().SetTimeScale(0.5f);
    engine.Frame(0.1f);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.05f);
    EXPECT_FLOAT_EQ(engine.time().unscaledDeltaTime, 0.1f);
    EXPECT_FLOAT_EQ(engine.time().time, 0.05f);
    EXPECT_FLOAT_EQ(engine.time().unscaledTime, 0.1f);
    for (float bad : {-1.f, NAN, -INFINITY}) {
        engine.time().SetTimeScale(bad);
        EXPECT_EQ(engine.time().timeScale, 0.f) << bad;
    }
    for (float bad : {-0.5f, NAN, INFINITY}) {
        engine.Frame(bad);
        EXPECT_EQ(engine.time().unscaledDeltaTime, 0.f) << bad;
    }
}

TEST_F(TimeTest, FixedStepsOfTwentyMillisecondsOnScaledTime) {
    const std::pair<float, int> cases[] = {{1.f, 50}, {0.5f, 25}, {2.f, 100}, {0.f, 0}};
    for (auto [scale, steps] : cases) {
        counter.fixedSteps = 0;
        engine.time().SetTimeScale(scale);
        engine.StepFrames(60);  // one second of frames
        EXPECT_NEAR(counter.fixedSteps, steps, 1) << "time scale " << scale;
    }
    EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime, 0.02f);
}

TEST_F(TimeTest, WaitForSecondsRunsOnScaledTime) {
    int stage = 0;
    counter.StartCoroutine(Waiter(stage, 0.5f));
    EXPECT_EQ(stage, 1);  // ran at once up to its first wait
    engine.StepFrames(28);  // 0.47 s
    EXPECT_EQ(stage, 1);
    engine.StepFrames(4);  // 0.53 s
    EXPECT_EQ(stage, 2);
    engine.time().SetTimeScale(2.f);
    engine.StepFrames(16);  // 0.27 s of frames, 0.53 s scaled
    EXPECT_EQ(stage, 3);
}

TEST_F(TimeTest, NextFrameResumesOncePerFrame) {
    int frames = 0;
    counter.StartCoroutine(FrameCounter(frames));
    engine.StepFrames(5);
    EXPECT_EQ(frames, 5);
    engine.time().SetTimeScale(0.f);  // frames still come at time scale 0
    engine.StepFrames(3);
    EXPECT_EQ(frames, 8);
}

TEST_F(TimeTest, RoutinesStopWithTheirObject) {
    int frames = 0;
    counter.StartCoroutine(FrameCounter(frames));
    engine.StepFrames(2);
    go.SetActive(false);  // deactivation stops it, as engines do
    engine.StepFrames(2);
    EXPECT_EQ(frames, 2);
    go.SetActive(true);
    engine.StepFrames(2);
    EXPECT_EQ(frames, 2);
    EXPECT_EQ(engine.routines().running(), 0u);

    // Switched off and on again in one frame (a pooled object reused at once):
    // its old routines are over all the same.
    counter.StartCoroutine(FrameCounter(frames));
    engine.StepFrames(1);
    EXPECT_EQ(frames, 3);
    go.SetActive(false);
    go.SetActive(true);
    engine.StepFrames(2);
    EXPECT_EQ(frames, 3);
    EXPECT_EQ(engine.routines().running(), 0u);

    GameObject& other = engine.CreateGameObject("other");
    int otherFrames = 0;
    other.AddComponent<Counter>()->StartCoroutine(FrameCounter(otherFrames));
    engine.StepFrames(1);
    engine.Destroy(other);
    engine.StepFrames(3);
    EXPECT_EQ(otherFrames, 2);  // the frame of the Destroy still resumes it; nothing after
    EXPECT_EQ(engine.routines().running(), 0u);
}

TEST_F(TimeTest, DelayedCallsByName) {
    counter.Invoke("Tick", 0.5f);
    counter.Invoke("Other", 0.1f, 0.2f);  // repeats every 0.2 s
    EXPECT_TRUE(counter.IsInvoking("Tick"));
    engine.StepFrames(28);
    EXPECT_EQ(counter.calls, 0);
    engine.StepFrames(4);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_FALSE(counter.IsInvoking("Tick"));
    EXPECT_EQ(counter.otherCalls, 3);  // 0.1, 0.3, 0.5
    counter.CancelInvoke("Other");
    engine.StepFrames(60);
    EXPECT_EQ(counter.otherCalls, 3);

    counter.Invoke("Tick", 0.2f);
    counter.Invoke("Other", 0.2f);
    counter.CancelInvoke();
    engine.StepFrames(60);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_EQ(counter.otherCalls, 3);
}

// ---- routines that stop themselves while they run

Routine StopsItself(Counter& owner, void (*stop)(Counter&), int& after) {
    co_await NextFrame();
    stop(owner);
    ++after;  // the rest of this step still runs, nothing after its next wait
    co_await NextFrame();
    ++after;
}

struct SelfStop {
    const char* name;
    void (*stop)(Counter&);
};

class RoutineSelfStopTest : public TimeTest, public ::testing::WithParamInterface<SelfStop> {};

TEST_P(RoutineSelfStopTest, EndsAtItsNextWait) {
    int after = 0;
    counter.StartCoroutine(StopsItself(counter, GetParam().stop, after));
    engine.StepFrames(4);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(engine.routines().running(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, RoutineSelfStopTest,
    ::testing::Values(SelfStop{"StopAllCoroutines", [](Counter& c) { c.StopAllCoroutines(); }},
                      SelfStop{"ObjectSwitchedOff", [](Counter& c) { c.gameObject().SetActive(false); }},
                      SelfStop{"OwnerDestroyedAtOnce", [](Counter& c) { c.engine().DestroyImmediate(&c); }},
                      SelfStop{"ObjectDestroyedAtOnce",
                               [](Counter& c) { c.engine().DestroyImmediate(&c.gameObject()); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- delays asked for in the middle of a frame

struct Arming : Component {
    PLATFORM_COMPONENT(Arming)
    std::function<void(Arming&)> arm;
    float armedAt = -1.f;
    float firedAt = -1.f;
    void Update() override {
        if (armedAt >= 0.f) return;
        armedAt = engine().time().time;
        arm(*this);
    }
    void Fire() { firedAt = engine().time().time; }
};
PLATFORM_METHOD(Arming, Fire);

Routine FireAfter(Arming& a, float s) {
    co_await WaitForSeconds(s);
    a.Fire();
}

struct MidFrameDelay {
    const char* name;
    void (*arm)(Arming&, float delay);
};

// Each way of waiting, with the headless 1/60 s frames and with frames of
// 0.25 s, where a 0.5 s delay lands exactly on zero after two frames (and
// must fall due then, not a frame later).
class MidFrameDelayTest : public TimeTest,
                          public ::testing::WithParamInterface<std::tuple<MidFrameDelay, float>> {};

// Asked for in Update, when this frame's time has already passed: the whole
// delay runs from then on, and not a frame more.
TEST_P(MidFrameDelayTest, WaitsTheWholeDelayFromTheCall) {
    const auto& [way, dt] = GetParam();
    GameObject& victim = engine.CreateGameObject("victim");
    auto* a = go.AddComponent<Arming>();
    Ref<GameObject> victimRef(victim);
    a->arm = [&](Arming& self) { way.arm(self, 0.5f); };
    for (int i = 0; i < 60 && a->firedAt < 0.f; ++i) {
        engine.StepFrames(1, dt);
        if (!victimRef && a->firedAt < 0.f) a->firedAt = engine.time().time;
    }
    ASSERT_GE(a->firedAt, 0.f);
    const float waited = a->firedAt - a->armedAt;
    EXPECT_GE(waited, 0.5f - 1e-4f);
    EXPECT_LT(waited, 0.5f + dt - 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, MidFrameDelayTest,
    ::testing::Combine(
        ::testing::Values(
            MidFrameDelay{"Invoke", [](Arming& a, float d) { a.Invoke("Fire", d); }},
            MidFrameDelay{"DestroyWithDelay",
                          [](Arming& a, float d) { a.engine().Destroy(*a.engine().Find("victim"), d); }},
            MidFrameDelay{"WaitForSeconds", [](Arming& a, float d) { a.StartCoroutine(FireAfter(a, d)); }}),
        ::testing::Values(1.f / 60.f, 0.25f)),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).name) +
               (std::get<1>(info.param) == 0.25f ? "_QuarterSecondFrames" : "_SixtiethFrames");
    });

// ---- where delayed calls and routines run in the frame

struct Staged : Component {
    PLATFORM_COMPONENT(Staged)
    std::vector<std::string>* journal = nullptr;
    void Update() override { journal->push_back("Update"); }
    void LateUpdate() override { journal->push_back("LateUpdate"); }
    void Call() { journal->push_back("delayed call"); }
};
PLATFORM_METHOD(Staged, Call);

Routine NoteAfter(std::vector<std::string>& journal, float s) {
    co_await WaitForSeconds(s);
    journal.push_back("routine");
}

// Both fall due in the same frame: the delayed call runs first, and both
// between Update and LateUpdate.
TEST_F(TimeTest, DelayedCallsRunBeforeRoutinesBetweenUpdateAndLateUpdate) {
    std::vector<std::string> journal;
    auto* staged = go.AddComponent<Staged>();
    staged->journal = &journal;
    // The routine is started first, so creation order cannot explain the result.
    staged->StartCoroutine(NoteAfter(journal, 0.1f));
    staged->Invoke("Call", 0.1f);
    engine.StepFrames(1, 0.05f);
    journal.clear();
    engine.StepFrames(1, 0.05f);
    EXPECT_EQ(journal, (std::vector<std::string>{"Update", "delayed call", "routine", "LateUpdate"}));
}

TEST_F(TimeTest, DelayedCallOfAnUnknownMethodIsRefusedWithAMessage) {
    log::StartCapture();
    counter.Invoke("NoSuchMethod", 0.1f);
    const auto lines = log::StopCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Counter has no method 'NoSuchMethod'"), std::string::npos) << lines[0];
    EXPECT_FALSE(counter.IsInvoking("NoSuchMethod"));
    engine.StepFrames(10);
}

TEST_F(TimeTest, TimeScaleZeroStopsWaitsDelaysAndFixedStepsUntilItIsRaised) {
    int stage = 0;
    counter.StartCoroutine(Waiter(stage, 0.3f));
    counter.Invoke("Tick", 0.3f);
    GameObject& doomed = engine.CreateGameObject("doomed");
    Ref<GameObject> doomedRef(doomed);
    engine.Destroy(doomed, 0.3f);
    engine.StepFrames(6);  // 0.1 s
    const int stepsBefore = counter.fixedSteps;
    ASSERT_GT(stepsBefore, 0);

    engine.time().SetTimeScale(0.f);
    engine.StepFrames(600);  // ten real seconds
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_TRUE(doomedRef);
    EXPECT_EQ(counter.fixedSteps, stepsBefore);
    EXPECT_EQ(engine.time().deltaTime, 0.f);
    EXPECT_GT(engine.time().unscaledDeltaTime, 0.f);
    EXPECT_NEAR(engine.time().time, 0.1f, 1e-4f);

    engine.time().SetTimeScale(1.f);  // the remaining 0.2 s run on
    engine.StepFrames(11);            // 0.283 s
    EXPECT_EQ(stage, 1);
    EXPECT_EQ(counter.calls, 0);
    EXPECT_TRUE(doomedRef);
    engine.StepFrames(2);  // 0.317 s
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_FALSE(doomedRef);
}

// ---- time scales that cannot be used

struct BadScale {
    const char* name;
    float scale;
};

class BadTimeScaleTest : public TimeTest, public ::testing::WithParamInterface<BadScale> {
protected:
    static void ExpectNamed(const std::vector<std::string>& lines, float scale) {
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("error: "), std::string::npos) << lines[0];
        EXPECT_NE(lines[0].find("time scale " + fmt::format("{}", scale)), std::string::npos) << lines[0];
    }
};

TEST_P(BadTimeScaleTest, IsRefusedWithAMessageAndTheOldScaleKept) {
    engine.time().SetTimeScale(0.5f);
    log::StartCapture();
    engine.time().SetTimeScale(GetParam().scale);
    ExpectNamed(log::StopCapture(), GetParam().scale);
    EXPECT_EQ(engine.time().timeScale, 0.5f);
    engine.Frame(0.1f);
    EXPECT_FLOAT_EQ(engine.time().deltaTime, 0.05f);
}

// Written straight into the field, the value is caught by the next frame:
// that frame returns, runs on the last accepted scale, and nothing that
// counts scaled time is stopped for good.
TEST_P(BadTimeScaleTest, WrittenIntoTheFieldItHoldsUpNothing) {
    int stage = 0;
    counter.StartCoroutine(Waiter(stage, 0.3f));
    counter.Invoke("Tick", 0.3f);
    GameObject& doomed = engine.CreateGameObject("doomed");
    Ref<GameObject> doomedRef(doomed);
    engine.Destroy(doomed, 0.3f);
    engine.StepFrames(6);
    const int stepsBefore = counter.fixedSteps;

    log::StartCapture();
    engine.time().timeScale = GetParam().scale;
    engine.Frame(0.f);
    engine.Frame(1.f / 60.f);
    ExpectNamed(log::StopCapture(), GetParam().scale);
    EXPECT_EQ(engine.time().timeScale, 1.f);
    EXPECT_TRUE(std::isfinite(engine.time().time));
    EXPECT_TRUE(std::isfinite(engine.time().deltaTime));

    engine.StepFrames(60);
    EXPECT_EQ(stage, 3);
    EXPECT_EQ(counter.calls, 1);
    EXPECT_FALSE(doomedRef);
    EXPECT_GE(counter.fixedSteps, stepsBefore + 45);
}

INSTANTIATE_TEST_SUITE_P(
    Scales, BadTimeScaleTest,
    ::testing::Values(BadScale{"Infinity", INFINITY}, BadScale{"MinusInfinity", -INFINITY}, BadScale{"NaN", NAN},
                      BadScale{"FloatMax", FLT_MAX}, BadScale{"ThirtyMillion", 3e7f},
                      BadScale{"JustAboveTheLimit", std::nextafter(kMaxTimeScale, INFINITY)}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TimeTest, TheHighestTimeScaleIsAccepted) {
    log::StartCapture();
    engine.time().SetTimeScale(kMaxTimeScale);
    EXPECT_TRUE(log::StopCapture().empty());
    EXPECT_EQ(engine.time().timeScale, kMaxTimeScale);
}

// ---- physics catch-up per frame

struct CatchUp {
    const char* name;
    float scale;
    float frame;  // s, unscaled
};

class PhysicsCatchUpTest : public TimeTest, public ::testing::WithParamInterface<CatchUp> {};

// However long the frame or high the scale, one frame runs the fixed steps of
// at most kMaximumDeltaTime of scaled time; the rest is dropped, not owed.
TEST_P(PhysicsCatchUpTest, IsCappedAtTheMaximumDeltaTimePerFrame) {
    engine.time().SetTimeScale(GetParam().scale);
    engine.Frame(GetParam().frame);
    const int cap = static_cast<int>(kMaximumDeltaTime / engine.time().fixedDeltaTime);
    EXPECT_EQ(counter.fixedSteps, cap);
    engine.time().SetTimeScale(1.f);
    counter.fixedSteps = 0;
    engine.Frame(1.f / 60.f);
    EXPECT_LE(counter.fixedSteps, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Frames, PhysicsCatchUpTest,
    ::testing::Values(CatchUp{"LongFrame", 1.f, 10.f}, CatchUp{"HourLongFrame", 1.f, 3600.f},
                      CatchUp{"HighestScale", kMaxTimeScale, 1.f / 60.f},
                      CatchUp{"HighestScaleLongFrame", kMaxTimeScale, 60.f},
                      CatchUp{"SlowMotionLongFrame", 0.5f, 30.f}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadStep {
    const char* name;
    float fixedDeltaTime;
};

class BadFixedStepTest : public TimeTest, public ::testing::WithParamInterface<BadStep> {};

// A step length no physics could use: logged, the default put back, and the
// frame still ends.
TEST_P(BadFixedStepTest, IsReplacedByTheDefault) {
    engine.time().fixedDeltaTime = GetParam().fixedDeltaTime;
    log::StartCapture();
    engine.Frame(0.1f);
    const auto lines = log::StopCapture();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("fixedDeltaTime"), std::string::npos) << lines[0];
    EXPECT_EQ(engine.time().fixedDeltaTime, 0.02f);
    EXPECT_EQ(counter.fixedSteps, 5);
}

INSTANTIATE_TEST_SUITE_P(Steps, BadFixedStepTest,
                         ::testing::Values(BadStep{"Tiny", 1e-30f}, BadStep{"Zero", 0.f}, BadStep{"Negative", -0.02f},
                                           BadStep{"NaN", NAN}, BadStep{"Infinity", INFINITY}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
