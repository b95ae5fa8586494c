// A pooled copy retiring itself: the event at once, dark after the delay of
// game time, handed out again in its turn.
#include <gtest/gtest.h>

#include <ostream>

#include "pool_fixture.hpp"

namespace pooltest {
namespace {

// The identity rotation; glm's quaternion constructor takes w first, so this is w 1 and a zero
// axis part.
const glm::quat kNone(1, 0, 0, 0);

// With a pool of two, the object retired here only comes round again on the third hand-out, which
// lets one test follow it through a whole cycle: use, retire, rest, reuse.
TEST_F(PoolTest, DestroyMySelfZeroRaisesAtOnceDeactivatesByTheDelayedCallAndIsHandedOutAgain) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 2)});
    platform::GameObject* w0 = m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone);
    ASSERT_NE(w0, nullptr);
    auto* pooled = w0->GetComponent<PooledObject>();
    auto* probe = w0->GetComponent<PoolProbe>();

    // Even a delay of 0 goes through the delayed call, so the event and the deactivation are
    // checked on either side of a frame.
    pooled->DestroyMySelf(0.f);
    EXPECT_EQ(probe->retires, 1) << "onObjectDestroy is raised at once";
    EXPECT_TRUE(w0->activeSelf()) << "deactivation waits for the delayed call";
    EXPECT_TRUE(pooled->IsInvoking("DestroyWithDelay"));
    Frames(1);
    EXPECT_FALSE(w0->activeSelf());
    EXPECT_FALSE(w0->destroyRequested()) << "retired, never destroyed";

    // The turn moves on to the other copy first, although w0 is already free by now; only the call
    // after it comes back to w0.
    EXPECT_EQ(m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone)->name, "Wall 1");
    platform::GameObject* again = m.SpawnFromPool(PoolObjectTag::CASH, {4, 0, 0}, kNone);
    ASSERT_EQ(again, w0);
    EXPECT_TRUE(again->activeSelf());
    EXPECT_EQ(probe->uses, 2);
    EXPECT_EQ(probe->enables, 3) << "when copied, at the first and at the second hand-out";
    // The zero-delay call was used up by the frame before the reuse. Two more frames would show it
    // if it were still queued and able to switch the copy off again.
    Frames(2);
    EXPECT_TRUE(again->activeSelf()) << "the retire of the earlier use is spent";
}

// Retiring after a delay counts game time: scaled, stopped at time scale 0.
struct DelayCase {
    const char* name;
    float delay;       // s
    float timeScale;
    // The game time that passes is waited * timeScale: 0.8 s at scale 0.5 is 0.4 s, short of the
    // 0.5 s delay, while 1.1 s gives 0.55 s and passes it.
    float waited;      // s of real frames
    bool activeAfter;
};
// Lets the test framework print a failing case by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& o, const DelayCase& c) { return o << c.name; }
// Adds only the parameter interface, because PoolTest already brings in the test base class and a
// second copy of that base would be ambiguous.
class RetireDelayTest : public PoolTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(RetireDelayTest, DeactivatesAfterTheDelayOfGameTime) {
    const DelayCase& c = GetParam();
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)});
    platform::GameObject* go = m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone);
    engine.time().SetTimeScale(c.timeScale);
    go->GetComponent<PooledObject>()->DestroyMySelf(c.delay);
    // The event does not depend on the clock: it is raised before any waiting, also in the case
    // where the time scale is 0.
    EXPECT_EQ(go->GetComponent<PoolProbe>()->retires, 1);
    Seconds(c.waited);
    EXPECT_EQ(go->activeSelf(), c.activeAfter);
}

// The waits keep clear of the deadline on both sides, so that the length of a single frame does
// not decide a result. The last argument turns the case name into the test's suffix, so names have
// to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Delays, RetireDelayTest,
                         ::testing::Values(DelayCase{"BeforeTheDelay", 0.5f, 1.f, 0.4f, true},
                                           DelayCase{"AfterTheDelay", 0.5f, 1.f, 0.6f, false},
                                           DelayCase{"HalfSpeedNotYet", 0.5f, 0.5f, 0.8f, true},
                                           DelayCase{"HalfSpeedDone", 0.5f, 0.5f, 1.1f, false},
                                           DelayCase{"TimeStopped", 0.1f, 0.f, 2.f, true},
                                           DelayCase{"NegativeIsAtOnce", -3.f, 1.f, 0.02f, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The old retire would fall due at 1 s. The copy is reused at 0.5 s and looked at again at 1.5 s,
// well past that moment.
TEST_F(PoolTest, HandingOutAgainCancelsARetireLeftFromTheEarlierUse) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)});
    platform::GameObject* go = m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone);
    go->GetComponent<PooledObject>()->DestroyMySelf(1.f);
    Seconds(0.5f);
    // The pool holds one copy, so it is handed out again even though it is still active.
    ASSERT_EQ(m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone), go);
    Seconds(1.f);
    EXPECT_TRUE(go->activeSelf()) << "the new use is not cut short by the old retire";
}

// Two retires are queued, due at 0.2 s and 1 s. The first runs, the hand-out comes at 0.3 s, and
// the check at 1.3 s lies beyond the second one's time.
TEST_F(PoolTest, EveryPendingRetireIsCancelledByTheNextHandOut) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)});
    platform::GameObject* go = m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone);
    go->GetComponent<PooledObject>()->DestroyMySelf(0.2f);
    go->GetComponent<PooledObject>()->DestroyMySelf(1.f);
    Seconds(0.3f);
    ASSERT_FALSE(go->activeSelf()) << "the first retire ran";
    ASSERT_EQ(m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone), go);
    Seconds(1.f);
    EXPECT_TRUE(go->activeSelf()) << "the second retire went with the hand-out";
}

// A designer may bind DestroyMySelf itself to onObjectUse (a copy that
// retires by itself a while after each hand-out).
TEST_F(PoolTest, ARetireBoundToOnObjectUseRunsForEachUse) {
    platform::GameObject& wall = MakeWallTemplate();
    auto* pooled = wall.GetComponent<PooledObject>();
    // The binding has to be on the template before MakeManager, which makes the copies. It names
    // the template's own component, so the test also needs each copy's binding to act on the copy.
    pooled->onObjectUse.calls.push_back(
        {platform::Ref<platform::Component>(pooled), "DestroyMySelf", platform::MethodArg(0.25f), {}});
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)});
    platform::GameObject* go = m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone);
    // The hand-out alone raised this: onObjectUse called DestroyMySelf. Old retires must therefore
    // be cancelled before onObjectUse is raised, or the one just queued would be lost as well.
    EXPECT_EQ(go->GetComponent<PoolProbe>()->retires, 1);
    Seconds(0.3f);
    EXPECT_FALSE(go->activeSelf());
    ASSERT_EQ(m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone), go);
    EXPECT_TRUE(go->activeSelf());
    Seconds(0.3f);
    EXPECT_FALSE(go->activeSelf());
    EXPECT_EQ(go->GetComponent<PoolProbe>()->retires, 2);
}

TEST_F(PoolTest, ARetireHandlerThatDestroysTheCopyOutrightIsSafe) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)});
    platform::GameObject* go = m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone);
    auto* pooled = go->GetComponent<PooledObject>();
    // The Ref turns false once the object is gone, whereas the raw pointers go and pooled dangle
    // after the handler has run and must not be used again.
    platform::Ref<platform::GameObject> ref(go);
    // The handler destroys the object while DestroyMySelf is still running on it, so nothing after
    // the event may rely on the component being alive.
    pooled->onObjectDestroy.AddListener([this, ref] { engine.DestroyImmediate(ref.Get()); });
    pooled->DestroyMySelf(0.f);
    EXPECT_FALSE(ref);
    Frames(1);
    // The pool's only copy no longer exists, and the hand-out answers with null instead of a dead
    // object.
    EXPECT_EQ(m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone), nullptr);
}

TEST_F(PoolTest, TheRetireStepIsReachedOnlyThroughTheDelayedCall) {
    // Bindable by name for scenes: OnObjectReuse and DestroyMySelf(float).
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)});
    platform::GameObject* go = m.SpawnFromPool(PoolObjectTag::CASH, {}, kNone);
    auto* pooled = go->GetComponent<PooledObject>();
    const auto& methods = platform::MethodRegistry::Get();
    EXPECT_TRUE(methods.Call(*pooled, "OnObjectReuse"));
    // One use comes from the hand-out and the second from the call by name.
    EXPECT_EQ(go->GetComponent<PoolProbe>()->uses, 2);
    EXPECT_TRUE(methods.Call(*pooled, "DestroyMySelf", platform::MethodArg(0.f)));
    EXPECT_EQ(go->GetComponent<PoolProbe>()->retires, 1);
    Frames(1);
    EXPECT_FALSE(go->activeSelf());
}

}  // namespace
}  // namespace pooltest
