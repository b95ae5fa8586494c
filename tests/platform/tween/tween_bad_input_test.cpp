// Bad values reach tweens from asset files: each has a defined outcome.
#include <limits>

#include "platform/engine/log.hpp"
#include "tween_fixture.hpp"

namespace tween_test {
namespace {

using tw::Ease;

// Checks what tweens do with NaN, infinite, negative or unmatched arguments: where the target ends
// up, how often OnComplete runs and what is logged. The fixture captures the log from SetUp to
// TearDown, so the captured lines belong to the running test. Frames are stepped with explicit
// lengths, mostly 0.1 s, so the expected positions follow from simple arithmetic. The last test
// does without the fixture, because it needs no engine to exist.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// An empty `part` is found in any line, so the result is then true as soon as anything at all was
// logged.
bool Logged(const std::vector<std::string>& lines, const std::string& part) {
    for (const auto& l : lines)
        if (l.find(part) != std::string::npos) return true;
    return false;
}

class BadInputTest : public TweenTest {
protected:
    // The engine and its objects are members built before SetUp, so lines logged while they are
    // created are not captured.
    void SetUp() override { log::StartCapture(); }
    void TearDown() override { log::StopCapture(); }
};

struct DurationCase {
    const char* name;
    float duration;
    const char* warning;  // part of the logged line, or "" for none
};

// Takes WithParamInterface and not TestWithParam, since TweenTest already derives from Test and a
// second Test base would clash.
class BadDurationTest : public BadInputTest, public ::testing::WithParamInterface<DurationCase> {};

TEST_P(BadDurationTest, CompletesOnTheFirstAdvance) {
    const DurationCase& c = GetParam();
    Counted(tw::MoveX(tr, 4.f, c.duration));
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(tr.position().x, 4.f);
    EXPECT_EQ(completes, 1);
    // For a case with an empty warning this demands that nothing was logged.
    EXPECT_EQ(Logged(log::Captured(), c.warning), std::string(c.warning) != "") << c.warning;
}

INSTANTIATE_TEST_SUITE_P(Tween, BadDurationTest,
                         ::testing::Values(DurationCase{"negative", -1.f, "tween: negative duration -1 s"},
                                           DurationCase{"nan", kNaN, "tween: duration is NaN"}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BadInputTest, AnInfiniteDurationNeverEnds) {
    Counted(tw::MoveX(tr, 4.f, kInf).SetEase(Ease::Linear));
    // 10 s pass, but any finite time divided by infinity is 0, so the target does not leave its
    // start.
    Frames(100, 0.1f);
    EXPECT_EQ(completes, 0);
    EXPECT_FLOAT_EQ(tr.position().x, 0.f);
    EXPECT_TRUE(Logged(log::Captured(), "tween: infinite duration"));
}

struct DelayCase {
    const char* name;
    float delay;
    bool warns;
};

class BadDelayTest : public BadInputTest, public ::testing::WithParamInterface<DelayCase> {};

TEST_P(BadDelayTest, CountsAsNoDelay) {
    const DelayCase& c = GetParam();
    tw::MoveX(tr, 10.f, 1.f).SetDelay(c.delay).SetEase(Ease::Linear);
    Frames(1, 0.1f);
    // 0.1 s of a 1 s linear move to 10 gives 1. A negative delay is therefore no head start
    // either: 3 s in advance would already have put x at 10.
    EXPECT_NEAR(tr.position().x, 1.f, 1e-4f);
    EXPECT_EQ(Logged(log::Captured(), "tween: delay is NaN"), c.warns);
}

INSTANTIATE_TEST_SUITE_P(Tween, BadDelayTest,
                         ::testing::Values(DelayCase{"negative", -3.f, false}, DelayCase{"nan", kNaN, true}),
                         [](const auto& i) { return std::string(i.param.name); });

TEST_F(BadInputTest, ANonFiniteEndComponentKeepsItsStart) {
    tr.SetPosition({1.f, 2.f, 3.f});
    Counted(tw::Move(tr, {kNaN, 5.f, kInf}, 0.5f));
    Frames(10, 0.1f);
    // Only y has a usable end and moves to 5; x and z stay at 1 and 3. The tween still completes,
    // once.
    EXPECT_EQ(tr.position(), glm::vec3(1.f, 5.f, 3.f));
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(Logged(log::Captured(), "tween: move end value has a non-finite component"));
}

TEST_F(BadInputTest, ANonFiniteStartSnapsToTheEnd) {
    Holder* h = go.AddComponent<Holder>();
    h->value = kNaN;
    tw::Value(*h, [h] { return h->value; }, [h](float v) { h->value = v; }, 2.f, 1.f);
    // A blend from NaN would stay NaN, so the end value is set on the first frame although only a
    // tenth of the duration has passed.
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(h->value, 2.f);
}

TEST_F(BadInputTest, ARelativeNaNOffsetLeavesTheValue) {
    auto* image = go.AddComponent<ui::Image>();
    image->fillAmount = 0.4f;
    tw::FillAmount(*image, kNaN, 0.2f).SetRelative();
    Frames(5, 0.1f);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.4f);
}

TEST_F(BadInputTest, AJumpWithNoJumpsMakesOneAndANaNPowerStaysFlat) {
    tw::Jump(tr, {4.f, 0.f, 0.f}, 2.f, 0, 1.f).SetEase(Ease::Linear);
    Frames(1, 0.5f);
    EXPECT_NEAR(tr.position().y, 2.f, 1e-3f) << "one jump: its top at the half";
    Frames(1, 0.5f);
    GameObject& flat = engine.CreateGameObject("flat");
    tw::Jump(flat.transform(), {4.f, 0.f, 0.f}, kNaN, 2, 1.f).SetEase(Ease::Linear);
    // A quarter of the way, x is 4 * 0.25 = 1: only the arc is dropped, the travel goes on.
    Frames(1, 0.25f);
    EXPECT_FLOAT_EQ(flat.transform().position().y, 0.f);
    EXPECT_NEAR(flat.transform().position().x, 1.f, 1e-4f);
    EXPECT_TRUE(Logged(log::Captured(), "tween: jump power nan is not finite"));
}

// Any jump count an asset can hold: every height lies between the straight
// line and `power` above it, and the jump lands exactly on its end.
struct JumpCountCase {
    const char* name;
    int numJumps;
};

class JumpCountTest : public BadInputTest, public ::testing::WithParamInterface<JumpCountCase> {};

TEST_P(JumpCountTest, StaysWithinItsArcAndLandsOnTheEnd) {
    const float power = 2.f;
    tr.SetPosition({0.f, 1.f, 0.f});
    auto r = Counted(tw::Jump(tr, {4.f, 3.f, 0.f}, power, GetParam().numJumps, 1.f).SetEase(Ease::Linear));
    // 75 frames make up the 1 s, but their float sum may fall just short of it; one spare frame
    // lets the tween finish.
    for (int f = 0; f < 76 && r.IsActive(); ++f) {
        Frames(1, 1.f / 75.f);
        const glm::vec3 p = tr.position();
        ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z)) << "frame " << f;
        // x moves linearly from 0 to 4, so it gives back the progress of the tween.
        const float u = p.x / 4.f;
        // At u = 0.5 OutQuad gives 0.75, so the line is at 1 + 2 * 0.75 = 2.5 and y may lie
        // between 2.5 and 4.5.
        const float line = 1.f + 2.f * Evaluate(Ease::OutQuad, u);  // the rise of y without the arcs
        EXPECT_GE(p.y, line - 1e-3f) << "frame " << f;
        EXPECT_LE(p.y, line + power + 1e-3f) << "frame " << f;
    }
    EXPECT_EQ(completes, 1);
    EXPECT_EQ(tr.position(), glm::vec3(4.f, 3.f, 0.f));
}

// The large counts sit at the edge of int: doubling 1 << 30 no longer fits, and neither does
// adding one to IntMax.
INSTANTIATE_TEST_SUITE_P(Tween, JumpCountTest,
                         ::testing::Values(JumpCountCase{"Three", 3}, JumpCountCase{"Million", 1000000},
                                           JumpCountCase{"TwoToThe30", 1 << 30},
                                           JumpCountCase{"IntMaxMinusOne", std::numeric_limits<int>::max() - 1},
                                           JumpCountCase{"IntMax", std::numeric_limits<int>::max()}),
                         [](const ::testing::TestParamInfo<JumpCountCase>& i) { return std::string(i.param.name); });

TEST_F(BadInputTest, IdsThatMatchNothingStopNothing) {
    auto r = Counted(tw::MoveX(tr, 1.f, 0.2f).SetId("real"));
    EXPECT_EQ(tw::Kill("ghost"), 0);
    EXPECT_EQ(tw::Kill(42), 0);
    EXPECT_EQ(tw::Complete("ghost"), 0);
    EXPECT_EQ(tw::Complete(-1), 0);
    EXPECT_TRUE(r.IsActive());
    Frames(2, 0.1f);
    EXPECT_EQ(completes, 1);
    EXPECT_TRUE(log::Captured().empty()) << "not an error";
}

TEST_F(BadInputTest, AnAxisOutsideXYZStartsNothing) {
    // Axes are numbered 0 to 2 for x, y and z, so 3 is the first invalid one.
    auto r = tweens().MoveAxis(tr, 3, 1.f, 1.f);
    EXPECT_FALSE(r.IsActive());
    r.SetEase(Ease::Linear).OnComplete([] {});  // harmless on an empty ref
    EXPECT_EQ(tweens().activeCount(), 0u);
    EXPECT_TRUE(Logged(log::Captured(), "tween: move axis 3 does not exist"));
}

TEST(TweenWithoutEngine, StartsNothingAndSaysWhy) {
    // A plain TEST is needed here, as the fixture would create an engine.
    ASSERT_EQ(Engine::Current(), nullptr);
    log::StartCapture();
    struct Dummy : Object {};
    Dummy owner;
    auto r = tw::Value(owner, [] { return 0.f; }, [](float) {}, 1.f, 1.f);
    EXPECT_FALSE(r.IsActive());
    EXPECT_EQ(tw::Kill("x"), 0);
    EXPECT_EQ(tw::Complete(1), 0);
    // With no TearDown to do it, the test ends the capture itself and takes the lines from the
    // return value.
    const auto lines = log::StopCapture();
    EXPECT_TRUE(Logged(lines, "tween: Value needs a running engine; nothing started"));
}

}  // namespace
}  // namespace tween_test
