// prettyCurrency, ClampAngle and GetMousePosition of the game manager.
#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <limits>

#include "run/ex_game_manager.hpp"
#include "support/case_name.hpp"
#include "support/game_test.hpp"

namespace {

// Checks three static helpers of EX_GameManager: the short text of a money amount, the limiting of
// an angle to a range, and the pointer position as a fraction of the screen. The first two are
// driven by tables and run without an engine, each row becoming a test named after its numbers.
// The pointer tests do need an engine, because a queued input event is read only after a frame has
// run.
struct CurrencyCase {
    int64_t cash;
    const char* text;
};

// GoogleTest prints a failing row through this operator instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const CurrencyCase& c) { return os << c.cash; }
// PrettyCurrencyTest/Cash1500, .../CashMinus5
std::string CashName(const ::testing::TestParamInfo<CurrencyCase>& i) { return "Cash" + support::NameToken(i.param.cash); }

class PrettyCurrencyTest : public ::testing::TestWithParam<CurrencyCase> {};

TEST_P(PrettyCurrencyTest, FormatsAmount) {
    const CurrencyCase& c = GetParam();
    // The "$" is passed in, yet the expected texts carry no prefix.
    EXPECT_EQ(EX_GameManager::prettyCurrency(c.cash, "$"), c.text) << "cash " << c.cash;
}

// The group is chosen before rounding: 999999 is 999.999 thousands, which rounds to 1000.0 and
// loses its ".0", so it reads "1000K" and not "1M". In the same way 1001 gives 1.001, then "1K".
// Negative amounts are not grouped at all.
INSTANTIATE_TEST_SUITE_P(
    ListedResults, PrettyCurrencyTest,
    ::testing::Values(CurrencyCase{0, "0"}, CurrencyCase{999, "999"}, CurrencyCase{1000, "1K"},
                      CurrencyCase{1001, "1K"}, CurrencyCase{1500, "1.5K"}, CurrencyCase{10000, "10K"},
                      CurrencyCase{100500, "100.5K"}, CurrencyCase{999999, "1000K"},
                      CurrencyCase{1500000, "1.5M"}, CurrencyCase{2000000000, "2B"}, CurrencyCase{-5, "-5"}),
    CashName);

// Rounding of the one-decimal text is half away from zero on the exact amount;
// a rounded-up ".0" falls back to the whole number.
INSTANTIATE_TEST_SUITE_P(
    Rounding, PrettyCurrencyTest,
    ::testing::Values(CurrencyCase{1049, "1K"}, CurrencyCase{1050, "1.1K"}, CurrencyCase{1250, "1.3K"},
                      CurrencyCase{1450, "1.5K"}, CurrencyCase{1950, "2K"}, CurrencyCase{12345, "12.3K"},
                      CurrencyCase{999950, "1000K"}, CurrencyCase{1000000, "1M"}, CurrencyCase{-1000000, "-1000000"},
                      CurrencyCase{std::numeric_limits<int64_t>::min(), "-9223372036854775808"}),
    CashName);

// 10^12 and more stay in the billions group.
INSTANTIATE_TEST_SUITE_P(
    BeyondBillions, PrettyCurrencyTest,
    ::testing::Values(CurrencyCase{999999999999, "1000B"}, CurrencyCase{1000000000000, "1000B"},
                      CurrencyCase{1234567890123, "1234.6B"}, CurrencyCase{2500000000000000, "2500000B"},
                      CurrencyCase{std::numeric_limits<int64_t>::max(), "9223372036.9B"}),
    CashName);

TEST(PrettyCurrency, PrefixTakesNoPart) {
    EXPECT_EQ(EX_GameManager::prettyCurrency(1500, "$"), EX_GameManager::prettyCurrency(1500, "EUR "));
    EXPECT_EQ(EX_GameManager::prettyCurrency(1500, ""), "1.5K");
}

TEST(PrettyCurrency, SuffixesAreTheFourGroups) {
    // An ASSERT, so that a shorter list ends the test before the indexing below reads past its
    // end. With "B" as the last suffix, larger amounts have no further group to move to.
    ASSERT_EQ(EX_GameManager::suffixes.size(), 4u);
    EXPECT_EQ(EX_GameManager::suffixes[0], "");
    EXPECT_EQ(EX_GameManager::suffixes[1], "K");
    EXPECT_EQ(EX_GameManager::suffixes[2], "M");
    EXPECT_EQ(EX_GameManager::suffixes[3], "B");
}

struct ClampCase {
    float angle, min, max, expected;
};

std::ostream& operator<<(std::ostream& os, const ClampCase& c) {
    return os << c.angle << " in [" << c.min << ", " << c.max << "]";
}

// ClampAngleTest/350In10To20
std::string ClampName(const ::testing::TestParamInfo<ClampCase>& i) {
    // Test names allow no minus sign or decimal point, so the numbers go through NameToken.
    return support::NameToken(i.param.angle) + "In" + support::NameToken(i.param.min) + "To" + support::NameToken(i.param.max);
}

class ClampAngleTest : public ::testing::TestWithParam<ClampCase> {};

TEST_P(ClampAngleTest, Clamps) {
    const ClampCase& c = GetParam();
    EXPECT_FLOAT_EQ(EX_GameManager::ClampAngle(c.angle, c.min, c.max), c.expected)
        << c.angle << " in [" << c.min << ", " << c.max << "]";
}

// Angles are brought into one turn before they are compared, and a range of 0 to 360 does not let
// everything through: -30 comes out as 0, not as 330.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClampAngleTest,
    ::testing::Values(ClampCase{350, 10, 20, 10}, ClampCase{15, 10, 20, 15}, ClampCase{-30, 0, 360, 0},
                      ClampCase{25, 10, 20, 20},      // above the upper bound
                      ClampCase{5, 10, 20, 10},       // below the lower bound
                      ClampCase{370, 0, 30, 10},      // wraps to 10 first
                      ClampCase{-10, -20, 20, 350},   // wrapped 350 between 340 and 20 across 0
                      ClampCase{190, 170, 200, 190},  // both sides of 180 compare folded
                      ClampCase{10, 10, 20, 10}),     // strict: equal to min is replaced by min
    ClampName);

TEST(ClampAngle, ResultAlwaysInFullTurn) {
    // The step does not divide 360, so the samples fall on different angles in each of the four
    // turns. The lower bound of -45 has to come back as 315 for the result to stay within 0 to
    // 360.
    for (float a = -720.f; a <= 720.f; a += 13.7f) {
        const float r = EX_GameManager::ClampAngle(a, -45.f, 45.f);
        EXPECT_GE(r, 0.f);
        EXPECT_LT(r, 360.f);
    }
}

class MousePositionTest : public support::GameTest {};

TEST_F(MousePositionTest, DividesByScreenSize) {
    engine.input().SetScreenSize(1080, 1920);
    engine.input().Queue(platform::Input::EventKind::Down, {540.f, 960.f});
    // The queued event takes effect in this frame; the position is then 540/1080 and 960/1920,
    // both 0.5.
    Frames(1);
    const glm::vec2 p = EX_GameManager::GetMousePosition();
    EXPECT_FLOAT_EQ(p.x, 0.5f);
    EXPECT_FLOAT_EQ(p.y, 0.5f);

    engine.input().Queue(platform::Input::EventKind::Move, {1080.f, 480.f});
    Frames(1);
    // 1080/1080 is 1 and 480/1920 is 0.25, so the right edge of the screen maps to exactly 1.
    EXPECT_EQ(EX_GameManager::GetMousePosition(), glm::vec2(1.f, 0.25f));
}

TEST_F(MousePositionTest, EmptyScreenGivesZeroNotInfinity) {
    engine.input().SetScreenSize(0, 0);
    engine.input().Queue(platform::Input::EventKind::Down, {10.f, 10.f});
    Frames(1);
    // Dividing 10 by a width of 0 would give infinity; an empty screen yields the zero vector
    // instead.
    EXPECT_EQ(EX_GameManager::GetMousePosition(), glm::vec2(0.f));
}

}  // namespace
