// Kill and Complete: by id, by target, by handle, and from inside callbacks.
#include "tween_fixture.hpp"

namespace tween_test {
namespace {

using tw::Ease;

// ---- string ids match string ids, int ids match int ids

struct IdCase {
    const char* name;
    std::function<void(tw::TweenRef&)> tag;   // id given to the tween
    std::function<int()> kill;                // the call under test
    int killed;
};

class IdMatchTest : public TweenTest, public ::testing::WithParamInterface<IdCase> {};

TEST_P(IdMatchTest, KillMatchesOnlyTheSameKindOfId) {
    const IdCase& c = GetParam();
    auto r = Counted(tw::MoveX(tr, 1.f, 1.f));
    c.tag(r);
    EXPECT_EQ(c.kill(), c.killed);
    EXPECT_EQ(r.IsActive(), c.killed == 0);
    Frames(20, 0.1f);
    EXPECT_EQ(completes, c.killed == 0 ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(
    Tween, IdMatchTest,
    ::testing::Values(
        IdCase{"string_by_string", [](tw::TweenRef& r) { r.SetId("CamMove"); }, [] { return tw::Kill("CamMove"); }, 1},
        IdCase{"string_by_other_string", [](tw::TweenRef& r) { r.SetId("CamMove"); },
               [] { return tw::Kill("camMove"); }, 0},
        IdCase{"int_by_int", [](tw::TweenRef& r) { r.SetId(1); }, [] { return tw::Kill(1); }, 1},
        IdCase{"int_by_digit_string", [](tw::TweenRef& r) { r.SetId(1); }, [] { return tw::Kill("1"); }, 0},
        IdCase{"digit_string_by_int", [](tw::TweenRef& r) { r.SetId("1"); }, [] { return tw::Kill(1); }, 0},
        IdCase{"zero_int_by_zero", [](tw::TweenRef& r) { r.SetId(0); }, [] { return tw::Kill(0); }, 1},
        IdCase{"no_id_by_empty_string", [](tw::TweenRef&) {}, [] { return tw::Kill(""); }, 0},
        IdCase{"no_id_by_zero", [](tw::TweenRef&) {}, [] { return tw::Kill(0); }, 0},
        IdCase{"last_id_wins", [](tw::TweenRef& r) { r.SetId("a").SetId(7); }, [] { return tw::Kill("a"); }, 0},
        IdCase{"complete_string_by_int", [](tw::TweenRef& r) { r.SetId("atm"); }, [] { return tw::Complete(2); },
               0},
        IdCase{"renamed_by_old_name", [](tw::TweenRef& r) { r.SetId("a").SetId("b"); }, [] { return tw::Kill("a"); },
               0},
        IdCase{"renamed_by_new_name", [](tw::TweenRef& r) { r.SetId("a").SetId("b"); }, [] { return tw::Kill("b"); },
               1},
        IdCase{"renumbered_by_old_number", [](tw::TweenRef& r) { r.SetId(4).SetId(5); }, [] { return tw::Kill(4); },
               0},
        IdCase{"int_then_string_by_string", [](tw::TweenRef& r) { r.SetId(7).SetId("a"); },
               [] { return tw::Kill("a"); }, 1},
        IdCase{"same_id_twice_counts_once", [](tw::TweenRef& r) { r.SetId("a").SetId("a"); },
               [] { return tw::Kill("a"); }, 1},
        IdCase{"same_number_twice_counts_once", [](tw::TweenRef& r) { r.SetId(3).SetId(3); },
               [] { return tw::Kill(3); }, 1},
        IdCase{"negative_int_by_int", [](tw::TweenRef& r) { r.SetId(-2); }, [] { return tw::Kill(-2); }, 1},
        IdCase{"empty_string_by_empty_string", [](tw::TweenRef& r) { r.SetId(""); }, [] { return tw::Kill(""); },
               1}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(TweenTest, KillByIdStopsEveryMatchWithoutCallbacks) {
    GameObject& other = engine.CreateGameObject("other");
    Counted(tw::MoveX(tr, 1.f, 1.f).SetId("CamMove"));
    Counted(tw::LocalMove(other.transform(), {1.f, 2.f, 3.f}, 1.f).SetId("CamMove").SetDelay(0.5f));
    auto kept = Counted(tw::MoveX(other.transform(), 4.f, 0.3f).SetId("other"));
    Frames(1, 0.1f);
    const int updatesBefore = updates;
    EXPECT_EQ(tw::Kill("CamMove"), 2);
    EXPECT_EQ(tw::Kill("CamMove"), 0) << "nothing left to kill";
    EXPECT_TRUE(kept.IsActive());
    Frames(10, 0.1f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(updates, updatesBefore + 2);  // only `kept` updated on
    EXPECT_EQ(other.transform().localPosition().y, 0.f);
}

TEST_F(TweenTest, CompleteByIdJumpsToTheEndWithOneFinalUpdate) {
    Counted(tw::MoveX(tr, 10.f, 1.f).SetId(1));
    Frames(1, 0.1f);
    ASSERT_EQ(updates, 1);
    EXPECT_EQ(tw::Complete(1), 1);
    EXPECT_FLOAT_EQ(tr.position().x, 10.f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(tw::Complete(1), 0);
    Frames(10, 0.1f);
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, CompletingAWaitingTweenReadsItsStartFirst) {
    auto r = Counted(tw::MoveX(tr, 2.f, 1.f).SetDelay(1.f).SetRelative());
    Frames(2, 0.1f);
    tr.SetPosition({3.f, 0.f, 0.f});
    r.Complete();
    EXPECT_FLOAT_EQ(tr.position().x, 5.f);
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(r.IsActive());
}

TEST_F(TweenTest, CompletingATweenCreatedThisFrameWorks) {
    Counted(tw::Scale(tr, 0.f, 0.5f).SetId("pulse"));
    EXPECT_EQ(tw::Complete("pulse"), 1);
    EXPECT_EQ(tr.localScale(), glm::vec3(0.f));
    EXPECT_EQ(completes, 1);
}

TEST_F(TweenTest, CompleteByIdLeavesTweensItsCallbacksStart) {
    // A pulse up then down under one id; completing it mid-rise finishes the
    // rise and lets the fall that the rise's completion starts run normally.
    Holder* h = go.AddComponent<Holder>();
    auto getter = [h] { return h->value; };
    auto setter = [h](float v) { h->value = v; };
    tw::Value(*h, getter, setter, 100.f, 0.2f).SetId("atm").OnComplete([this, h, getter, setter] {
        ++completes;
        tw::Value(*h, getter, setter, 0.f, 0.2f).SetId("atm").SetEase(Ease::Linear);
    });
    Frames(1, 0.1f);
    EXPECT_EQ(tw::Complete("atm"), 1);
    EXPECT_FLOAT_EQ(h->value, 100.f);
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(tweens().activeCount(), 1u);
    Frames(1, 0.1f);
    EXPECT_NEAR(h->value, 50.f, 1e-3f);
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(h->value, 0.f);
}

TEST_F(TweenTest, CompleteByIdRunsInCreationOrder) {
    // Recycled records come back in reverse, so storage order is not creation order.
    std::vector<tw::TweenRef> fillers;
    for (int i = 0; i < 3; ++i) fillers.push_back(tw::MoveX(tr, 1.f, 1.f));
    for (auto& f : fillers) f.Kill();
    std::vector<int> order;
    GameObject& a = engine.CreateGameObject("a");
    GameObject& b = engine.CreateGameObject("b");
    tw::MoveX(a.transform(), 1.f, 1.f).SetId(3).SetDelay(0.5f).OnComplete([&] { order.push_back(1); });
    tw::MoveX(b.transform(), 1.f, 1.f).SetId(3).OnComplete([&] { order.push_back(2); });
    tw::MoveX(tr, 1.f, 1.f).SetId(3).OnComplete([&] { order.push_back(3); });
    Frames(1, 0.1f);
    EXPECT_EQ(tw::Complete(3), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(TweenTest, CompleteByIdMayBeCalledFromTheCallbacksItRuns) {
    // The outer call's list of matches survives the inner call's bookkeeping.
    GameObject& other = engine.CreateGameObject("other");
    std::vector<std::string> order;
    tw::MoveX(other.transform(), 1.f, 1.f).SetId("inner").OnComplete([&] { order.push_back("inner"); });
    tw::MoveX(tr, 1.f, 1.f).SetId("outer").OnComplete([&] {
        order.push_back("outer1");
        EXPECT_EQ(tw::Complete("inner"), 1);
    });
    tw::MoveY(tr, 2.f, 1.f).SetId("outer").OnComplete([&] { order.push_back("outer2"); });
    Frames(1, 0.1f);
    EXPECT_EQ(tw::Complete("outer"), 2);
    EXPECT_EQ(order, (std::vector<std::string>{"outer1", "inner", "outer2"}));
    EXPECT_FLOAT_EQ(other.transform().position().x, 1.f);
    EXPECT_FLOAT_EQ(tr.position().y, 2.f);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// ---- the id index: which tweens a call finds

TEST_F(TweenTest, CompleteByIdFollowsCreationOrderNotTheOrderIdsWereGiven) {
    GameObject& a = engine.CreateGameObject("a");
    GameObject& b = engine.CreateGameObject("b");
    std::vector<int> order;
    tw::TweenRef first = tw::MoveX(a.transform(), 1.f, 1.f).OnComplete([&] { order.push_back(1); });
    tw::MoveX(b.transform(), 1.f, 1.f).SetId(9).OnComplete([&] { order.push_back(2); });
    Frames(1, 0.1f);
    first.SetId(9);  // given its id while running, after the later tween got it
    tw::MoveX(tr, 1.f, 1.f).SetId(9).OnComplete([&] { order.push_back(3); });
    EXPECT_EQ(tw::Complete(9), 3);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST_F(TweenTest, EndedTweensLeaveTheirIdWhateverEndedThem) {
    GameObject& doomed = engine.CreateGameObject("doomed");
    Counted(tw::MoveX(tr, 1.f, 0.1f).SetId("pulse"));                   // completes
    tw::MoveX(doomed.transform(), 1.f, 1.f).SetId("pulse");            // its target is destroyed
    tw::TweenRef killed = tw::MoveY(tr, 1.f, 1.f).SetId("pulse");      // killed by handle
    tw::MoveZ(tr, 1.f, 1.f).SetId("pulse").SetId("other");             // renamed
    killed.Kill();
    engine.DestroyImmediate(&doomed);
    Frames(1, 0.1f);
    EXPECT_EQ(completes, 1);
    // Their records are recycled by tweens without an id.
    for (int i = 0; i < 4; ++i) tw::MoveX(tr, 2.f, 1.f);
    EXPECT_EQ(tw::Kill("pulse"), 0);
    EXPECT_EQ(tw::Complete("pulse"), 0);
    EXPECT_EQ(tw::Kill("other"), 1);
    EXPECT_EQ(tweens().activeCount(), 4u);
}

// Records come back from the free list last freed first, so the two tweens
// after the kill reuse the records of the two killed ones. A recycled record
// starts with no id: the new tween is not stopped by the old id, and one that
// takes that same id again is on its list like any other.
TEST_F(TweenTest, ARecycledRecordStartsWithoutAnId) {
    tw::MoveX(tr, 1.f, 1.f).SetId("pulse");
    tw::MoveY(tr, 1.f, 1.f).SetId("pulse");
    ASSERT_EQ(tw::Kill("pulse"), 2);
    tw::TweenRef plain = tw::MoveX(tr, 2.f, 1.f);
    tw::TweenRef named = tw::MoveY(tr, 2.f, 1.f).SetId("pulse");
    EXPECT_EQ(tw::Kill("pulse"), 1);
    EXPECT_TRUE(plain.IsActive());
    EXPECT_FALSE(named.IsActive());
}

// Starts a tween under `id` when destroyed (a captured value of a callback).
struct StartsOnDestroy {
    Transform* target = nullptr;
    const char* id = nullptr;
    StartsOnDestroy(Transform* t, const char* i) : target(t), id(i) {}
    StartsOnDestroy(StartsOnDestroy&& o) noexcept : target(o.target), id(o.id) { o.target = nullptr; }
    ~StartsOnDestroy() {
        if (target) tw::MoveX(*target, 5.f, 1.f).SetId(id);
    }
};

TEST_F(TweenTest, KillByIdLeavesTweensStartedWhileItReleasesCallbacks) {
    // Recycled slots come back lowest first, so a tween started by a released
    // callable may land after the killed ones in storage.
    GameObject& other = engine.CreateGameObject("other");
    std::vector<tw::TweenRef> fillers;
    for (int i = 0; i < 4; ++i) fillers.push_back(tw::MoveX(tr, 1.f, 1.f));
    for (auto& f : fillers) f.Kill();
    for (int i = 0; i < 3; ++i)
        tw::MoveX(tr, 1.f, 1.f).SetId("atm").OnComplete([s = StartsOnDestroy(&other.transform(), "atm")] {});
    EXPECT_EQ(tw::Kill("atm"), 3);
    EXPECT_EQ(tweens().activeCount(), 3u) << "the three started by the released callbacks";
    EXPECT_EQ(tw::Kill("atm"), 3);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

TEST_F(TweenTest, ManyShortLivedIdsKeepTheLongLivedOnesFindable) {
    // Thousands of ids that each live a moment (numbered pickups), around a
    // few that stay: the bookkeeping of the short ones never loses the others.
    GameObject& other = engine.CreateGameObject("other");
    tw::MoveX(other.transform(), 1.f, 100.f).SetId("CamMove");
    tw::MoveY(other.transform(), 1.f, 100.f).SetId(1);
    int stopped = 0;
    for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 300; ++i) tw::MoveX(tr, 1.f, 1.f).SetId(1000 + round * 300 + i);
        for (int i = 0; i < 300; i += 2) stopped += tw::Kill(1000 + round * 300 + i);
        for (int i = 1; i < 300; i += 2) stopped += tw::Complete(1000 + round * 300 + i);
        Frames(1, 0.1f);
    }
    EXPECT_EQ(stopped, 20 * 300);
    EXPECT_EQ(tweens().activeCount(), 2u);
    EXPECT_EQ(tw::Complete(1), 1);
    EXPECT_EQ(tw::Kill("CamMove"), 1);
    EXPECT_EQ(tweens().activeCount(), 0u);
}

// ---- by target

TEST_F(TweenTest, KillTargetStopsTheTweensOfThatObjectOnly) {
    auto* image = go.AddComponent<ui::Image>();
    GameObject& other = engine.CreateGameObject("other");
    Counted(tw::MoveX(tr, 1.f, 1.f));
    Counted(tw::Fade(*image, 0.f, 1.f));
    auto kept = Counted(tw::MoveX(other.transform(), 1.f, 0.5f));
    EXPECT_EQ(tw::KillTarget(*image), 1);
    EXPECT_EQ(tw::KillTarget(go), 1) << "a game object covers its transform and components";
    EXPECT_EQ(tw::KillTarget(go), 0);
    EXPECT_TRUE(kept.IsActive());
    Frames(10, 0.1f);
    EXPECT_EQ(completes, 1);
    EXPECT_FLOAT_EQ(image->color.a, 1.f);
}

// Waiting and running scale tweens of the transform stop with no callback;
// its move and turn, and another object's scale, go on to their ends.
TEST_F(TweenTest, KillScaleStopsOnlyTheScaleTweensOfThatTransform) {
    GameObject& other = engine.CreateGameObject("other");
    Counted(tw::Scale(tr, 2.f, 0.4f));
    Counted(tw::Scale(tr, 3.f, 0.4f).SetDelay(0.5f));  // still waiting when killed
    Counted(tw::MoveX(tr, 1.f, 0.5f));
    Counted(tw::LocalRotate(tr, {0, 90, 0}, 0.5f));
    Counted(tw::Scale(other.transform(), 2.f, 0.5f));
    Frames(2, 0.1f);
    const float scaleThen = tr.localScale().x;
    ASSERT_GT(scaleThen, 1.f);
    EXPECT_EQ(tw::KillScale(tr), 2);
    EXPECT_EQ(tw::KillScale(tr), 0);
    Frames(10, 0.1f);
    EXPECT_FLOAT_EQ(tr.localScale().x, scaleThen) << "the scale stays where the killed tween left it";
    EXPECT_FLOAT_EQ(tr.position().x, 1.f);
    EXPECT_FLOAT_EQ(other.transform().localScale().x, 2.f);
    EXPECT_EQ(completes, 3);
}

// ---- Kill and Complete from inside callbacks: OnComplete at most once

struct ReentryCase {
    const char* name;
    bool inUpdate;  // else in OnComplete
    std::function<void(tw::TweenRef&)> act;
    int completes;
    float x;  // where the tween leaves the target (it goes to 3)
    int siblingCompletes = 1;  // the other tween with the same id
};

class ReentryTest : public TweenTest, public ::testing::WithParamInterface<ReentryCase> {};

TEST_P(ReentryTest, NeverFiresOnCompleteTwice) {
    const ReentryCase& c = GetParam();
    GameObject& sibling = engine.CreateGameObject("sibling");
    int siblingCompletes = 0;
    // A second tween under the same id, after the first in creation order.
    tw::MoveX(sibling.transform(), 1.f, 0.3f).SetId("t").OnComplete([&] { ++siblingCompletes; });
    tw::TweenRef self = tw::MoveX(tr, 3.f, 0.3f).SetId("t").SetEase(Ease::Linear);
    bool acted = false;
    auto act = [&] {
        if (acted) return;
        acted = true;
        c.act(self);
    };
    if (c.inUpdate) self.OnUpdate(act).OnComplete([this] { ++completes; });
    else self.OnComplete([&] { ++completes; act(); });
    Frames(10, 0.1f);
    EXPECT_TRUE(acted);
    EXPECT_EQ(completes, c.completes);
    EXPECT_NEAR(tr.position().x, c.x, 1e-4f);
    EXPECT_EQ(siblingCompletes, c.siblingCompletes);
    EXPECT_FALSE(self.IsActive());
}

INSTANTIATE_TEST_SUITE_P(
    Tween, ReentryTest,
    ::testing::Values(ReentryCase{"complete_self_in_update", true, [](tw::TweenRef& r) { r.Complete(); }, 1, 3.f},
                      ReentryCase{"kill_self_in_update", true, [](tw::TweenRef& r) { r.Kill(); }, 0, 1.f},
                      ReentryCase{"complete_id_in_update", true, [](tw::TweenRef&) { tw::Complete("t"); }, 1, 3.f},
                      ReentryCase{"kill_id_in_update", true, [](tw::TweenRef&) { tw::Kill("t"); }, 0, 1.f, 0},
                      ReentryCase{"complete_self_in_complete", false, [](tw::TweenRef& r) { r.Complete(); }, 1, 3.f},
                      ReentryCase{"kill_self_in_complete", false, [](tw::TweenRef& r) { r.Kill(); }, 1, 3.f},
                      ReentryCase{"complete_id_in_complete", false, [](tw::TweenRef&) { tw::Complete("t"); }, 1,
                                  3.f},
                      ReentryCase{"kill_then_complete_in_update", true,
                                  [](tw::TweenRef& r) {
                                      r.Kill();
                                      r.Complete();
                                  },
                                  0, 1.f}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(TweenTest, ACallbackMayReplaceItsOwnUpdate) {
    int first = 0, second = 0;
    tw::TweenRef r = tw::MoveX(tr, 1.f, 1.f);
    r.OnUpdate([&] {
        ++first;
        r.OnUpdate([&] { ++second; });
    });
    Frames(3, 0.1f);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 2);
}

TEST_F(TweenTest, AKillInTheFinalUpdateOfCompleteWins) {
    tw::TweenRef r = tw::MoveX(tr, 1.f, 1.f).OnComplete([this] { ++completes; });
    r.OnUpdate([&r] { r.Kill(); });
    r.Complete();
    EXPECT_FLOAT_EQ(tr.position().x, 1.f);
    EXPECT_EQ(completes, 0);
    EXPECT_FALSE(r.IsActive());
}

// Set by the destructor of a value captured in a setter.
bool g_sentinelDestroyed = false;
bool g_destroyedWhileRunning = false;
struct Sentinel {
    bool armed = true;
    Sentinel() = default;
    Sentinel(Sentinel&& o) noexcept : armed(o.armed) { o.armed = false; }
    ~Sentinel() {
        if (armed) g_sentinelDestroyed = true;
    }
};

TEST_F(TweenTest, ACallableThatKillsItsTweenIsNotDestroyedWhileItRuns) {
    Holder* h = go.AddComponent<Holder>();
    g_sentinelDestroyed = g_destroyedWhileRunning = false;
    tw::TweenRef r;
    r = tw::Value(
        *h, [h] { return h->value; },
        [s = Sentinel{}, rp = &r](float) {
            rp->Kill();
            g_destroyedWhileRunning = g_sentinelDestroyed;
        },
        1.f, 1.f);
    Frames(1, 0.1f);
    EXPECT_FALSE(r.IsActive());
    EXPECT_FALSE(g_destroyedWhileRunning);
    EXPECT_TRUE(g_sentinelDestroyed) << "released once the tween stage is over";
}

TEST_F(TweenTest, CompleteFromOutsideAfterCompletionDoesNothing) {
    auto r = Counted(tw::MoveX(tr, 1.f, 0.1f));
    Frames(1, 0.1f);
    r.Complete();
    r.Kill();
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(updates, 1);
}

}  // namespace
}  // namespace tween_test
