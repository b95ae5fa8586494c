// Sequencing of the tween stage: when start values are read, where delay
// time goes, which frame a tween first moves in, time scale, destroyed targets.
#include <utility>

#include "tween_fixture.hpp"

namespace tween_test {
namespace {

using tw::Ease;

// ---- the start value is read after the delay; a relative end is added then

struct StartCase {
    const char* name;
    bool relative;
    float to;
    float midway;  // x after half the duration
    float end;
};

class StartValueTest : public TweenTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartValueTest, IsReadWhenTheDelayEnds) {
    const StartCase& c = GetParam();
    tw::MoveX(tr, c.to, 1.f).SetDelay(0.5f).SetRelative(c.relative).SetEase(Ease::Linear);
    Frames(3, 0.1f);
    EXPECT_FLOAT_EQ(tr.position().x, 0.f) << "nothing moves during the delay";
    tr.SetPosition({4.f, 0.f, 0.f});  // moved by someone else while the tween waits
    Frames(2, 0.1f);                 // the delay ends
    Frames(1, 0.5f);
    EXPECT_NEAR(tr.position().x, c.midway, 1e-3f);
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(tr.position().x, c.end);
}

INSTANTIATE_TEST_SUITE_P(Tween, StartValueTest,
                         ::testing::Values(StartCase{"absolute", false, 10.f, 7.f, 10.f},
                                           StartCase{"relative", true, 2.f, 5.f, 6.f}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- leftover time past the delay counts in the same frame

TEST_F(TweenTest, TimePastTheDelayIsUsedInTheSameFrame) {
    tw::MoveX(tr, 10.f, 1.f).SetDelay(0.25f).SetEase(Ease::Linear);
    Frames(2, 0.1f);
    EXPECT_FLOAT_EQ(tr.position().x, 0.f);
    Frames(1, 0.1f);  // 0.05 s of this frame lie past the delay
    EXPECT_NEAR(tr.position().x, 0.5f, 1e-4f);
}

TEST_F(TweenTest, AStepPastTheEndCompletesInThatFrame) {
    auto r = Counted(tw::MoveX(tr, 10.f, 0.3f).SetDelay(0.25f));
    Frames(1, 1.f);
    EXPECT_FLOAT_EQ(tr.position().x, 10.f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, FramesOfSixtiethsFinishOnTheExpectedFrame) {
    // 3 x (1/60 s) sums to a hair under or over 0.05 in float; either way the
    // tween ends on the third frame, not the fourth.
    Counted(tw::MoveX(tr, 1.f, 0.05f));
    Frames(2, 1.f / 60.f);
    EXPECT_EQ(completes, 0);
    Frames(1, 1.f / 60.f);
    EXPECT_EQ(completes, 1);
}

// ---- a tween created from a callback first advances in the next frame

struct CallbackStartCase {
    const char* name;
    bool fromUpdate;   // else from OnComplete
    float duration;    // of the tween started in the callback
    float afterNext;   // its x one frame of 0.1 s later
};

class CallbackStartTest : public TweenTest, public ::testing::WithParamInterface<CallbackStartCase> {};

TEST_P(CallbackStartTest, AdvancesFromTheNextFrame) {
    const CallbackStartCase& c = GetParam();
    GameObject& other = engine.CreateGameObject("other");
    Transform& o = other.transform();
    int innerUpdates = 0;
    bool started = false;
    auto startInner = [&, c] {
        if (started) return;
        started = true;
        tw::MoveX(o, 10.f, c.duration).SetEase(Ease::Linear).OnUpdate([&] { ++innerUpdates; });
    };
    auto outer = tw::MoveX(tr, 1.f, 0.1f);
    if (c.fromUpdate) outer.OnUpdate(startInner);
    else outer.OnComplete(startInner);

    Frames(1, 0.1f);
    ASSERT_TRUE(started);
    EXPECT_FLOAT_EQ(o.position().x, 0.f);
    EXPECT_EQ(innerUpdates, 0);
    Frames(1, 0.1f);
    EXPECT_NEAR(o.position().x, c.afterNext, 1e-4f);
    EXPECT_EQ(innerUpdates, 1);
}

INSTANTIATE_TEST_SUITE_P(Tween, CallbackStartTest,
                         ::testing::Values(CallbackStartCase{"from_complete", false, 1.f, 1.f},
                                           CallbackStartCase{"from_update", true, 1.f, 1.f},
                                           CallbackStartCase{"zero_duration_from_complete", false, 0.f, 10.f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TweenTest, ATweenStartedInUpdateAdvancesInTheSameFrame) {
    Holder* h = go.AddComponent<Holder>();
    bool once = false;
    h->onUpdate = [&] {
        if (once) return;
        once = true;
        tw::MoveX(tr, 10.f, 1.f).SetEase(Ease::Linear);
    };
    Frames(1, 0.1f);
    EXPECT_NEAR(tr.position().x, 1.f, 1e-4f);
}

// A module whose frame hook starts a tween (a UI click handler does this).
struct ClickModule : EngineModule {
    explicit ClickModule(Engine&) {}
    std::function<void()> onBeginFrame;
    void BeginFrame() override {
        if (onBeginFrame) std::exchange(onBeginFrame, nullptr)();
    }
};
struct OtherModule : EngineModule {
    explicit OtherModule(Engine&) {}
};

TEST(TweenModule, TheFirstTweenMayStartInsideAnotherModulesHook) {
    Engine e;
    Transform& t = e.CreateGameObject("t").transform();
    e.GetModule<ClickModule>().onBeginFrame = [&t] {
        // Creates the tween manager while the engine walks its modules.
        tw::MoveX(t, 10.f, 1.f).SetEase(tw::Ease::Linear);
    };
    e.GetModule<OtherModule>();
    ASSERT_EQ(e.FindModule<tw::TweenManager>(), nullptr);
    e.StepFrames(1, 0.1f);
    ASSERT_NE(e.FindModule<tw::TweenManager>(), nullptr);
    EXPECT_NEAR(t.position().x, 1.f, 1e-4f) << "started before the tween stage: advances this frame";
}

// ---- creation order

TEST_F(TweenTest, LaterTweensSeeWhatEarlierOnesWroteInTheSameFrame) {
    auto* image = go.AddComponent<ui::Image>();
    image->color = {0.2f, 0.4f, 0.6f, 1.f};
    tw::Fade(*image, 0.f, 0.f);  // transparent at once ...
    tw::Fade(*image, 1.f, 0.2f).SetEase(Ease::Linear);  // ... then fade in from 0
    Frames(1, 0.1f);
    EXPECT_NEAR(image->color.a, 0.5f, 1e-4f);
    EXPECT_FLOAT_EQ(image->color.r, 0.2f);
}

TEST_F(TweenTest, OfTwoTweensOnOneFieldTheLaterWins) {
    tw::MoveX(tr, 10.f, 1.f).SetEase(Ease::Linear);
    tw::MoveX(tr, -10.f, 1.f).SetEase(Ease::Linear);
    Frames(1, 0.5f);
    // The first wrote 5; the second started from there: 5 + (-15) * 0.5.
    EXPECT_NEAR(tr.position().x, -2.5f, 1e-4f);
    Frames(1, 0.5f);
    EXPECT_FLOAT_EQ(tr.position().x, -10.f);
}

TEST_F(TweenTest, DelaysDoNotChangeTheAdvanceOrder) {
    // Created first with a longer delay, it still advances before the second
    // once both run, so its write is overwritten.
    tw::MoveX(tr, 100.f, 1.f).SetDelay(0.3f).SetEase(Ease::Linear);
    tw::MoveX(tr, -100.f, 1.f).SetDelay(0.1f).SetEase(Ease::Linear);
    Frames(10, 0.1f);
    // The second (started at 0.1 s from 0) writes last every frame: 0.9 of its way.
    EXPECT_NEAR(tr.position().x, -90.f, 1e-3f);
}

TEST_F(TweenTest, TweensFallingDueInOneFrameStartInCreationOrder) {
    // The later-created one has the shorter delay; both end their delay in the
    // frame from 0.1 to 0.3 s. The first starts from 0 with 0.05 s left: x = 5.
    // The second starts from there with 0.15 s left: 5 - 105 * 0.15.
    tw::MoveX(tr, 100.f, 1.f).SetDelay(0.25f).SetEase(Ease::Linear);
    tw::MoveX(tr, -100.f, 1.f).SetDelay(0.15f).SetEase(Ease::Linear);
    Frames(1, 0.1f);
    Frames(1, 0.2f);
    EXPECT_NEAR(tr.position().x, -10.75f, 1e-3f);
}

// ---- zero duration completes on its first advance

struct ZeroCase {
    const char* name;
    float delay;
    int framesBefore;  // frames of 0.1 s with nothing happening
};

class ZeroDurationTest : public TweenTest, public ::testing::WithParamInterface<ZeroCase> {};

TEST_P(ZeroDurationTest, CompletesOnItsFirstAdvance) {
    const ZeroCase& c = GetParam();
    Counted(tw::Move(tr, {1.f, 2.f, 3.f}, 0.f).SetDelay(c.delay));
    EXPECT_EQ(tr.position(), glm::vec3(0.f)) << "nothing happens before the first advance";
    Frames(c.framesBefore, 0.1f);
    EXPECT_EQ(completes, 0);
    Frames(1, 0.1f);
    EXPECT_EQ(tr.position(), glm::vec3(1.f, 2.f, 3.f));
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 1);
    Frames(5, 0.1f);
    EXPECT_EQ(completes, 1);
}

INSTANTIATE_TEST_SUITE_P(Tween, ZeroDurationTest,
                         ::testing::Values(ZeroCase{"no_delay", 0.f, 0}, ZeroCase{"after_delay", 0.25f, 2}),
                         [](const auto& i) { return std::string(i.param.name); });

// ---- destroyed targets are dropped without callbacks

struct DestroyCase {
    const char* name;
    std::function<void(TweenTest&, Engine&, GameObject&, Holder&)> destroy;
};

class DestroyedTargetTest : public TweenTest, public ::testing::WithParamInterface<DestroyCase> {};

TEST_P(DestroyedTargetTest, IsDroppedSilently) {
    GameObject& victim = engine.CreateGameObject("victim");
    Holder* h = victim.AddComponent<Holder>();
    // One of each target kind on the victim: its transform, a component's value.
    std::vector<tw::TweenRef> refs;
    refs.push_back(Counted(tw::MoveX(victim.transform(), 5.f, 1.f)));
    refs.push_back(Counted(tw::Scale(victim.transform(), 2.f, 0.5f).SetDelay(0.3f)));
    refs.push_back(Counted(tw::Value(
        *h, [h] { return h->value; }, [h](float v) { h->value = v; }, 3.f, 1.f)));
    GetParam().destroy(*this, engine, victim, *h);
    for (auto& r : refs) EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(tweens().activeCount(), 0u);
    const int updatesAfterDestroy = updates;
    Frames(20, 0.1f);
    EXPECT_EQ(updates, updatesAfterDestroy);
    EXPECT_EQ(completes, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tween, DestroyedTargetTest,
    ::testing::Values(
        DestroyCase{"destroy_at_frame_end",
                    [](TweenTest&, Engine& e, GameObject& v, Holder&) {
                        // The object lives to the end of the frame (its tweens advance
                        // once more), then goes with its tweens.
                        e.Destroy(v);
                        e.StepFrames(1, 0.1f);
                    }},
        DestroyCase{"destroy_immediate", [](TweenTest&, Engine& e, GameObject& v,
                                            Holder&) { e.DestroyImmediate(&v); }},
        DestroyCase{"parent_destroyed",
                    [](TweenTest&, Engine& e, GameObject& v, Holder&) {
                        GameObject& parent = e.CreateGameObject("parent");
                        v.transform().SetParent(&parent.transform());
                        e.DestroyImmediate(&parent);
                    }}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(TweenTest, AValueTweenGoesWithItsOwnerComponentOnly) {
    Holder* h = go.AddComponent<Holder>();
    auto value = Counted(tw::Value(
        *h, [h] { return h->value; }, [h](float v) { h->value = v; }, 3.f, 1.f));
    auto move = tw::MoveX(tr, 1.f, 1.f);
    Frames(1, 0.1f);
    const int updatesBefore = updates;
    engine.DestroyImmediate(h);
    EXPECT_FALSE(value.IsActive());
    EXPECT_TRUE(move.IsActive()) << "the object's transform is still there";
    Frames(20, 0.1f);
    EXPECT_EQ(updates, updatesBefore);
    EXPECT_EQ(completes, 0);
    EXPECT_FLOAT_EQ(tr.position().x, 1.f);
}

TEST_F(TweenTest, AKillerEarlierInOrderStopsTheVictimInTheSameFrame) {
    GameObject& killer = engine.CreateGameObject("killer");
    GameObject& victim = engine.CreateGameObject("victim");
    tw::MoveX(killer.transform(), 1.f, 0.f).OnComplete([&] { engine.DestroyImmediate(&victim); });
    Counted(tw::MoveX(victim.transform(), 1.f, 0.f));
    Frames(1, 0.1f);
    EXPECT_EQ(updates, 0);
    EXPECT_EQ(completes, 0);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, InactiveTargetsKeepTweening) {
    go.SetActive(false);
    tw::Scale(tr, 1.5f, 0.1f);
    Frames(1, 0.1f);
    EXPECT_EQ(tr.localScale(), glm::vec3(1.5f));
}

// ---- time scale

TEST_F(TweenTest, TimeScaleScalesEveryTween) {
    engine.time().SetTimeScale(0.5f);
    tw::MoveX(tr, 10.f, 1.f).SetEase(Ease::Linear);
    Frames(1, 0.2f);
    EXPECT_NEAR(tr.position().x, 1.f, 1e-4f);
}

TEST_F(TweenTest, AtTimeScaleZeroNothingMoves) {
    GameObject& a = engine.CreateGameObject("a");
    GameObject& b = engine.CreateGameObject("b");
    tw::MoveX(tr, 10.f, 1.f).SetEase(Ease::Linear);
    Frames(1, 0.1f);
    engine.time().SetTimeScale(0.f);
    Counted(tw::MoveX(a.transform(), 3.f, 0.f));                 // zero duration
    Counted(tw::MoveX(b.transform(), 3.f, 0.1f).SetDelay(0.1f));  // delayed
    Frames(100, 0.1f);
    EXPECT_NEAR(tr.position().x, 1.f, 1e-4f);
    EXPECT_FLOAT_EQ(a.transform().position().x, 0.f);
    EXPECT_FLOAT_EQ(b.transform().position().x, 0.f);
    EXPECT_EQ(updates + completes, 0);
    engine.time().SetTimeScale(1.f);
    Frames(1, 0.1f);
    EXPECT_NEAR(tr.position().x, 2.f, 1e-4f);
    EXPECT_FLOAT_EQ(a.transform().position().x, 3.f);
    EXPECT_EQ(completes, 1);
}

// ---- options after the first advance

// A tween already advanced once, whether it still waits out its delay or
// runs, keeps the schedule and the absolute end it had: from x = 1 to 2 in
// 0.2 s, linear, in frames of 0.1 s.
struct LateOptionsCase {
    const char* name;
    float delay;  // s; 0.25 leaves it waiting after the first frame, to start half way through the third
    float xAtThirdFrame;
};

class LateOptionsTest : public TweenTest, public ::testing::WithParamInterface<LateOptionsCase> {};

TEST_P(LateOptionsTest, DelayAndRelativeOnlyApplyBeforeTheFirstAdvance) {
    tr.SetPosition({1.f, 0.f, 0.f});
    auto r = Counted(tw::MoveX(tr, 2.f, 0.2f).SetDelay(GetParam().delay).SetEase(Ease::Linear));
    Frames(1, 0.1f);
    r.SetDelay(5.f).SetRelative();
    Frames(2, 0.1f);
    EXPECT_NEAR(tr.position().x, GetParam().xAtThirdFrame, 1e-4f);
    Frames(2, 0.1f);  // 0.5 s: over in either case
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(tr.position().x, 2.f);
}

INSTANTIATE_TEST_SUITE_P(Tween, LateOptionsTest,
                         ::testing::Values(LateOptionsCase{"running", 0.f, 2.f},
                                           LateOptionsCase{"waiting", 0.25f, 1.25f}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(TweenTest, TheEaseCanChangeWhileRunning) {
    auto r = tw::MoveX(tr, 10.f, 1.f).SetEase(Ease::Linear);
    Frames(1, 0.5f);
    EXPECT_NEAR(tr.position().x, 5.f, 1e-4f);
    r.SetEase(Ease::InQuad);
    Frames(1, 0.25f);
    EXPECT_NEAR(tr.position().x, 10.f * 0.75f * 0.75f, 1e-3f);
}

// ---- engine lifetime

TEST(TweenLifetime, RefsStaySafeAfterTheirEngineIsGone) {
    tw::TweenRef r;
    int completes = 0;
    {
        Engine e;
        GameObject& g = e.CreateGameObject("g");
        r = tw::MoveX(g.transform(), 1.f, 1.f).OnComplete([&] { ++completes; });
        EXPECT_TRUE(r.IsActive());
        e.StepFrames(1, 0.1f);
    }
    EXPECT_FALSE(r.IsActive());
    r.SetEase(tw::Ease::Linear).SetDelay(1.f).SetId("x").OnComplete([] {});
    r.Complete();
    r.Kill();
    EXPECT_EQ(completes, 0);
    // A new engine gets a new manager; the old ref does not reach it.
    Engine e2;
    GameObject& g2 = e2.CreateGameObject("g2");
    tw::MoveX(g2.transform(), 1.f, 1.f);
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(e2.GetModule<tw::TweenManager>().activeCount(), 1u);
}

TEST(TweenLifetime, ARefToARecycledSlotDoesNotReachTheNewTween) {
    Engine e;
    GameObject& g = e.CreateGameObject("g");
    auto old = tw::MoveX(g.transform(), 1.f, 1.f);
    old.Kill();
    auto fresh = tw::MoveX(g.transform(), 2.f, 1.f);  // likely the same slot
    old.Kill();
    old.Complete();
    EXPECT_TRUE(fresh.IsActive());
    EXPECT_FALSE(old.IsActive());
}

}  // namespace
}  // namespace tween_test
