// HandScoreCounter: the in-play money counter's text (the game's money text of
// the hand score's whole units), its count to a new score and its pop on
// every change of the text.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "platform/ui/text.hpp"
#include "run/ex_game_manager.hpp"
#include "support/game_test.hpp"
#include "ui/hand_score_counter.hpp"

namespace {

class HandScoreCounterTest : public support::GameTest {
protected:
    HandScoreCounterTest() {
        gm = engine.CreateGameObject("gm").AddComponent<EX_GameManager>();
        platform::GameObject& pill = engine.CreateGameObject("HandScore");
        platform::GameObject& amount = engine.CreateGameObject("Amount");
        amount.transform().SetParent(&pill.transform());
        label = amount.AddComponent<platform::ui::Text>();
        counter = pill.AddComponent<HandScoreCounter>();
        counter->label = label;
    }
    float Scale() const { return counter->transform().localScale().x; }
    // The score `from` shown, then `to` for `frames` frames of 10 ms.
    void ChangeScore(float from, float to, int frames) {
        gm->handScore = from;
        Frames(1);
        gm->handScore = to;
        Frames(frames, 0.01f);
    }

    EX_GameManager* gm = nullptr;
    platform::ui::Text* label = nullptr;
    HandScoreCounter* counter = nullptr;
};

struct TextCase {
    const char* name;
    float handScore;
    const char* text;
};
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// TextCase. Failures then print the row's name instead of the struct's raw bytes.
void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class HandScoreCounterText : public HandScoreCounterTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(HandScoreCounterText, ShowsTheWholeUnitsAsMoneyText) {
    gm->handScore = GetParam().handScore;
    Frames(1);
    EXPECT_EQ(label->text, GetParam().text);
}

// Fractions are cut, not rounded: 12.9 gives 12, and 1001 loses its last unit to become 1K.
INSTANTIATE_TEST_SUITE_P(Scores, HandScoreCounterText,
                         ::testing::Values(TextCase{"Nothing", 0.f, "0"}, TextCase{"Few", 24.f, "24"},
                                           TextCase{"FractionCut", 12.9f, "12"}, TextCase{"Thousand", 1000.f, "1K"},
                                           TextCase{"ThousandAndOne", 1001.f, "1K"},
                                           TextCase{"OneAndAHalfThousand", 1500.f, "1.5K"},
                                           TextCase{"Million", 1500000.f, "1.5M"}, TextCase{"Negative", -5.f, "-5"}),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The score is set before any frame, so "7" is the first text. The pop count would reveal a pop
// even if the scale had already settled.
TEST_F(HandScoreCounterTest, TheFirstTextDoesNotPop) {
    gm->handScore = 7.f;
    Frames(10);
    EXPECT_EQ(label->text, "7");
    EXPECT_EQ(counter->pops(), 0);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

// 0.08 s up to 1.25 (OutQuad), then 0.16 s back to 1, in 10 ms frames.
// Without a count (countTime 0) the label lands on the new score at once, so
// the pop's timing is the pop's alone.
TEST_F(HandScoreCounterTest, ANewTextPopsOnceUpAndBack) {
    counter->countTime = 0.f;
    Frames(1);
    gm->handScore = 1.f;
    float peak = 1.f;
    int peakFrame = -1;
    for (int f = 1; f <= 30; ++f) {
        Frames(1, 0.01f);
        if (Scale() > peak) {
            peak = Scale();
            peakFrame = f;
        }
    }
    EXPECT_EQ(label->text, "1");
    EXPECT_EQ(counter->pops(), 1);
    EXPECT_NEAR(peak, 1.25f, 1e-4f);
    EXPECT_GE(peakFrame, 8);  // the change is seen in the first frame's late update, the swell runs from the next
    EXPECT_LE(peakFrame, 10);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

// The settle takes twice the swell's time, on OutQuad: half way through it
// (0.08 s of 0.16 s) three quarters of the way back from 1.25.
TEST_F(HandScoreCounterTest, TheCounterSettlesInTwiceTheSwellTime) {
    counter->countTime = 0.f;
    Frames(1);
    gm->handScore = 1.f;
    Frames(1, 0.01f);  // seen: the swell runs from the next frame
    Frames(1, 0.08f);  // at its peak, the settle starts
    ASSERT_NEAR(Scale(), 1.25f, 1e-4f);
    Frames(1, 0.08f);
    EXPECT_NEAR(Scale(), 1.25f - 0.25f * 0.75f, 0.005f);
    Frames(1, 0.08f);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

// What counts is the text, not the score: 1500 and 1540 both read "1.5K".
TEST_F(HandScoreCounterTest, AChangeOfTheScoreThatKeepsTheTextDoesNotPop) {
    gm->handScore = 1500.f;
    Frames(1);
    gm->handScore = 1540.f;  // still "1.5K"
    Frames(30);
    EXPECT_EQ(label->text, "1.5K");
    EXPECT_EQ(counter->pops(), 0);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

// Notes taken in quick succession: each new text pops again from where the
// last pop was, without a jump back to 1, and the counter settles at 1.
TEST_F(HandScoreCounterTest, AChangeDuringAPopStartsANewOneFromWhereItWas) {
    counter->countTime = 0.f;
    ChangeScore(0.f, 1.f, 5);
    const float mid = Scale();
    ASSERT_GT(mid, 1.1f);
    gm->handScore = 2.f;
    Frames(1, 0.01f);
    EXPECT_GE(Scale(), mid - 1e-4f) << "no jump back to 1";
    EXPECT_EQ(counter->pops(), 2);
    Frames(40, 0.01f);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
    EXPECT_EQ(label->text, "2");
}

// A new score is counted to in countTime (0.3 s, OutQuad, whole units), not
// jumped to: the label passes through amounts in between, never goes back or
// past the score, and lands on it exactly.
TEST_F(HandScoreCounterTest, ANewScoreIsCountedToAndLandsOnItExactly) {
    gm->handScore = 10.f;
    Frames(1);
    ASSERT_EQ(label->text, "10") << "the first score at once";
    gm->handScore = 110.f;
    std::vector<long long> seen;
    for (int f = 0; f < 30; ++f) {  // 0.3 s in 10 ms frames
        Frames(1, 0.01f);
        seen.push_back(counter->shown());
        EXPECT_EQ(label->text, EX_GameManager::prettyCurrency(counter->shown(), "$"));
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_GT(seen.front(), 10);
    EXPECT_LT(seen.front(), 40) << "the first frame shows a step, not the new score";
    EXPECT_LT(seen[14], 110) << "half way through the count is still under way";
    EXPECT_GT(seen[14], 60) << "easing out: most of the way after half the time";
    for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i], seen[i - 1]) << "frame " << i;
    EXPECT_EQ(seen.back(), 110);
    EXPECT_EQ(label->text, "110");
    EXPECT_GT(counter->pops(), 5) << "each new text pops";
    const int pops = counter->pops();
    Frames(30, 0.01f);
    EXPECT_EQ(counter->pops(), pops) << "nothing after the landing";
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

// A loss counts down the same way; a new score during a count starts a new
// one from where the label is, without a jump.
TEST_F(HandScoreCounterTest, ALossCountsDownAndAChangeMidCountCarriesOn) {
    ChangeScore(50.f, 20.f, 5);
    const long long mid = counter->shown();
    ASSERT_LT(mid, 50);
    ASSERT_GT(mid, 20);
    gm->handScore = 30.f;  // a note taken while the loss still counts down
    Frames(1, 0.01f);
    EXPECT_LE(counter->shown(), mid) << "on from where it was, towards the new score";
    EXPECT_GE(counter->shown(), 30);
    Frames(40, 0.01f);
    EXPECT_EQ(counter->shown(), 30);
    EXPECT_EQ(label->text, "30");
}

// A pause (time scale 0) holds a count where it is; the count ends once the
// ride goes on.
TEST_F(HandScoreCounterTest, APauseHoldsTheCount) {
    ChangeScore(0.f, 100.f, 5);
    const long long held = counter->shown();
    ASSERT_GT(held, 0);
    ASSERT_LT(held, 100);
    engine.time().SetTimeScale(0.f);
    Frames(60, 0.01f);
    EXPECT_EQ(counter->shown(), held);
    engine.time().SetTimeScale(1.f);
    Frames(40, 0.01f);
    EXPECT_EQ(label->text, "100");
}

struct BadPopCase {
    const char* name;
    float popScale, popTime;
    // An upper bound only: a pop that stays below it also passes.
    float peakAtMost;
};
void PrintTo(const BadPopCase& c, std::ostream* os) { *os << c.name; }
class HandScoreCounterBadPop : public HandScoreCounterTest, public ::testing::WithParamInterface<BadPopCase> {};

// Scene values out of range: the counter never shrinks, never grows past 4
// and always comes back to 1.
TEST_P(HandScoreCounterBadPop, StaysSane) {
    counter->popScale = GetParam().popScale;
    counter->popTime = GetParam().popTime;
    counter->countTime = 0.f;
    Frames(1);
    gm->handScore = 3.f;
    float lo = 1.f, hi = 1.f;
    for (int f = 0; f < 400; ++f) {
        Frames(1);
        lo = std::min(lo, Scale());
        hi = std::max(hi, Scale());
    }
    EXPECT_EQ(label->text, "3");
    EXPECT_GE(lo, 1.f - 1e-5f);
    EXPECT_LE(hi, GetParam().peakAtMost + 1e-4f);
    EXPECT_FLOAT_EQ(Scale(), 1.f);
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
// A scale below 1 or NaN gives no swell, 50 is held to 4, and bad times still keep the peak within
// 1.25. NaN has its own rows because every ordered comparison with it is false.
INSTANTIATE_TEST_SUITE_P(Values, HandScoreCounterBadPop,
                         ::testing::Values(BadPopCase{"ShrinkingScale", 0.5f, 0.08f, 1.f},
                                           BadPopCase{"HugeScale", 50.f, 0.08f, 4.f},
                                           BadPopCase{"NaNScale", kNaN, 0.08f, 1.f},
                                           BadPopCase{"NegativeTime", 1.25f, -1.f, 1.25f},
                                           BadPopCase{"NaNTime", 1.25f, kNaN, 1.25f},
                                           BadPopCase{"EndlessTime", 1.25f, 1e9f, 1.25f}),
                         [](const ::testing::TestParamInfo<BadPopCase>& info) { return std::string(info.param.name); });

TEST_F(HandScoreCounterTest, WithoutALabelNothingHappens) {
    // Only the counter lets go of the label. The fixture's pointer still reaches the text, so the
    // last check can show that nothing was written to it.
    counter->label = platform::Ref<platform::ui::Text>();
    gm->handScore = 5.f;
    Frames(5);
    EXPECT_EQ(counter->pops(), 0);
    EXPECT_EQ(label->text, "");
}

}  // namespace
