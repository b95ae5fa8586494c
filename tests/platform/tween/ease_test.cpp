// Ease curves as pure functions: names, endpoints, reference values.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/tween/ease.hpp"
#include "support/case_name.hpp"

namespace {

using platform::tween::Ease;
using platform::tween::EaseFromName;
using platform::tween::EaseName;
using platform::tween::Evaluate;

// Checks the ease curves as plain functions, with no engine. This list feeds the tests of what the
// curves have in common, their endpoints and their names, while a parameterised suite compares
// single points with reference values. The list is kept by hand: a curve left out is skipped
// without any failure, so a new one has to be added here, and also to the list in the last test if
// it never falls.
constexpr Ease kAll[] = {
    Ease::Unset,     Ease::Linear,     Ease::InSine,       Ease::OutSine,   Ease::InOutSine,  Ease::InQuad,
    Ease::OutQuad,   Ease::InOutQuad,  Ease::InCubic,      Ease::OutCubic,  Ease::InOutCubic, Ease::InQuart,
    Ease::OutQuart,  Ease::InOutQuart, Ease::InQuint,      Ease::OutQuint,  Ease::InOutQuint, Ease::InExpo,
    Ease::OutExpo,   Ease::InOutExpo,  Ease::InCirc,       Ease::OutCirc,   Ease::InOutCirc,  Ease::InElastic,
    Ease::OutElastic, Ease::InOutElastic, Ease::InBack,    Ease::OutBack,   Ease::InOutBack,  Ease::InBounce,
    Ease::OutBounce, Ease::InOutBounce,
};

TEST(Ease, EveryCurveStartsAtZeroAndEndsAtOne) {
    for (Ease e : kAll) {
        // Exact equality, not a tolerance, so that a finished tween lands on its end value and not
        // just near it.
        EXPECT_EQ(Evaluate(e, 0.f), 0.f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1.f), 1.f) << EaseName(e);
        // Times outside 0 to 1 are clamped, also for curves that overshoot in between.
        EXPECT_EQ(Evaluate(e, -0.5f), 0.f) << EaseName(e);
        EXPECT_EQ(Evaluate(e, 1.5f), 1.f) << EaseName(e);
        // Comparisons with NaN are false, so an ordinary clamp would let it through; it has to
        // come out as the start.
        EXPECT_EQ(Evaluate(e, std::nanf("")), 0.f) << EaseName(e);
    }
}

TEST(Ease, EveryNameRoundTrips) {
    for (Ease e : kAll) {
        Ease back = Ease::Linear;
        ASSERT_TRUE(EaseFromName(EaseName(e), back)) << EaseName(e);
        EXPECT_EQ(back, e);
    }
}

TEST(Ease, UnknownNamesAreRefused) {
    // Matching is exact: wrong case, stray spaces, partial names and longer names all fail.
    for (const char* bad : {"", "outquad", "OutQuad ", "Out Quad", "Quad", "InOutQuadratic", "Flash"}) {
        // A value that none of the bad names resembles, to show that a failed lookup does not
        // write to its output.
        Ease e = Ease::InBack;
        EXPECT_FALSE(EaseFromName(bad, e)) << '"' << bad << '"';
        EXPECT_EQ(e, Ease::InBack) << "left untouched";
    }
}

struct Sample {
    Ease ease;
    float t;
    float value;
};

class EaseValueTest : public ::testing::TestWithParam<Sample> {};

// EaseValueTest/InOutQuadAt0p25
std::string SampleName(const ::testing::TestParamInfo<Sample>& i) {
    // Test names may not contain a dot, so the time goes through NameToken, which turns 0.25 into
    // 0p25.
    return std::string(platform::tween::EaseName(i.param.ease)) + "At" + support::NameToken(i.param.t);
}

TEST_P(EaseValueTest, MatchesTheStandardCurve) {
    const Sample& s = GetParam();
    // The tolerance covers references rounded to five decimals. For example, InQuad at 0.5 is 0.5
    // * 0.5 = 0.25, and OutQuad mirrors it to 1 - 0.25 = 0.75.
    EXPECT_NEAR(Evaluate(s.ease, s.t), s.value, 2e-3f) << EaseName(s.ease) << " at " << s.t;
}

// Reference values of the Penner formulas.
INSTANTIATE_TEST_SUITE_P(
    Ease, EaseValueTest,
    ::testing::Values(Sample{Ease::Linear, 0.3f, 0.3f}, Sample{Ease::Unset, 0.5f, 0.75f},
                      Sample{Ease::OutQuad, 0.5f, 0.75f}, Sample{Ease::InQuad, 0.5f, 0.25f},
                      Sample{Ease::InOutQuad, 0.25f, 0.125f}, Sample{Ease::InOutQuad, 0.75f, 0.875f},
                      Sample{Ease::InCubic, 0.5f, 0.125f}, Sample{Ease::OutCubic, 0.5f, 0.875f},
                      Sample{Ease::InQuart, 0.5f, 0.0625f}, Sample{Ease::OutQuart, 0.5f, 0.9375f},
                      Sample{Ease::InQuint, 0.5f, 0.03125f}, Sample{Ease::OutQuint, 0.5f, 0.96875f},
                      Sample{Ease::InSine, 0.5f, 0.29289f}, Sample{Ease::OutSine, 0.5f, 0.70711f},
                      Sample{Ease::InOutSine, 0.25f, 0.14645f}, Sample{Ease::InExpo, 0.5f, 0.03125f},
                      Sample{Ease::OutExpo, 0.5f, 0.96875f}, Sample{Ease::InOutExpo, 0.5f, 0.5f},
                      Sample{Ease::InCirc, 0.5f, 0.13397f}, Sample{Ease::OutCirc, 0.5f, 0.86603f},
                      Sample{Ease::InBack, 0.5f, -0.08770f}, Sample{Ease::OutBack, 0.5f, 1.08770f},
                      Sample{Ease::InOutBack, 0.5f, 0.5f}, Sample{Ease::OutBounce, 0.5f, 0.765625f},
                      Sample{Ease::InBounce, 0.5f, 0.234375f}, Sample{Ease::InOutBounce, 0.25f, 0.1171875f},
                      Sample{Ease::OutElastic, 0.5f, 1.015625f}, Sample{Ease::InElastic, 0.5f, -0.015625f},
                      Sample{Ease::InOutElastic, 0.5f, 0.5f}),
    SampleName);

TEST(Ease, MonotoneCurvesNeverStepBack) {
    // Back, elastic and bounce curves are left out because they reverse direction by design.
    for (Ease e : {Ease::Linear, Ease::InSine, Ease::OutSine, Ease::InOutSine, Ease::InQuad, Ease::OutQuad,
                   Ease::InOutQuad, Ease::InCubic, Ease::OutCubic, Ease::InOutCubic, Ease::InQuart, Ease::OutQuart,
                   Ease::InOutQuart, Ease::InQuint, Ease::OutQuint, Ease::InOutQuint, Ease::InExpo, Ease::OutExpo,
                   Ease::InOutExpo, Ease::InCirc, Ease::OutCirc, Ease::InOutCirc}) {
        float last = 0.f;
        for (int i = 1; i <= 1000; ++i) {
            const float v = Evaluate(e, i / 1000.f);
            // The small slack absorbs float rounding between neighbouring steps.
            EXPECT_GE(v, last - 1e-6f) << EaseName(e) << " at " << i / 1000.f;
            last = v;
        }
    }
}

}  // namespace
