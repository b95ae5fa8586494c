// ProcessHandScore in its three forms, with "IncomeValue" 1 and 2.5.
#include <gtest/gtest.h>

#include <ostream>

#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "support/case_name.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

// One tier at one income. value is the note's full worth, and gain is what it adds over the tier
// below: for gem at income 2.5 that is 10 and 10 - 5 = 5.
struct ScoreCase {
    support::Tier tier;
    float income;
    float value;  // two-argument form
    float gain;   // three-argument form with change set
};

// Lets gtest print a failing case in words; without it the struct would be shown as raw bytes.
std::ostream& operator<<(std::ostream& os, const ScoreCase& c) {
    return os << "tier " << static_cast<int>(c.tier) << ", income " << c.income;
}

// HandScoreTest/GoldIncome2p5
std::string ScoreName(const ::testing::TestParamInfo<ScoreCase>& i) {
    // gtest allows only letters, digits and underscores in a test name, so the income goes through
    // NameToken, which spells 2.5 as 2p5.
    const support::Tier t = i.param.tier;
    return std::string(t == support::Tier::Money ? "Money" : t == support::Tier::Gold ? "Gold" : "Gem") + "Income" +
           support::NameToken(i.param.income);
}

class HandScoreTest : public support::GameTest, public ::testing::WithParamInterface<ScoreCase> {};

TEST_P(HandScoreTest, AddsAndSubtractsTheTierValue) {
    const ScoreCase& c = GetParam();
    support::StackScene scene(engine);
    engine.settings().SetFloat("IncomeValue", c.income);
    platform::GameObject& note = support::MakeNote(engine, glm::vec3(0.f), {.tier = c.tier, .physics = false});
    // Each addition is followed by the matching subtraction, which must land on 100 again. Gem at
    // income 2.5 runs 110, 100, 105, 100, 110.
    scene.gm.handScore = 100.f;
    scene.gm.ProcessHandScore(true, note);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 100.f + c.value);
    scene.gm.ProcessHandScore(false, note);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 100.f);
    scene.gm.ProcessHandScore(true, note, true);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 100.f + c.gain);
    scene.gm.ProcessHandScore(false, note, true);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 100.f);
    // Passing false for the third argument has to equal leaving it out: the full worth is added,
    // not the difference.
    scene.gm.ProcessHandScore(true, note, false);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 100.f + c.value);
}

// The tiers are worth 1, 2 and 4 times the income. Money has no tier below it, so its gain is 0 at
// either income.
INSTANTIATE_TEST_SUITE_P(Cases, HandScoreTest,
                         ::testing::Values(ScoreCase{support::Tier::Money, 1.f, 1.f, 0.f},
                                           ScoreCase{support::Tier::Gold, 1.f, 2.f, 1.f},
                                           ScoreCase{support::Tier::Gem, 1.f, 4.f, 2.f},
                                           ScoreCase{support::Tier::Money, 2.5f, 2.5f, 0.f},
                                           ScoreCase{support::Tier::Gold, 2.5f, 5.f, 2.5f},
                                           ScoreCase{support::Tier::Gem, 2.5f, 10.f, 5.f}),
                         ScoreName);

class HandScoreSetTest : public support::GameTest {};

TEST_F(HandScoreSetTest, IntegerFormSetsTheScore) {
    support::StackScene scene(engine);
    scene.TakeNotes(3);
    // The score is not zero at this point because of the three notes taken, so 42 shows that the
    // integer form replaces the sum and does not add to it. The -7 below is kept as it is, with no
    // floor at 0.
    scene.gm.ProcessHandScore(42);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 42.f);
    scene.gm.ProcessHandScore(-7);
    EXPECT_FLOAT_EQ(scene.gm.handScore, -7.f);
}

TEST_F(HandScoreSetTest, BillsCountedBeforeAnIncomeChangeKeepTheirContribution) {
    support::StackScene scene(engine);
    scene.TakeNotes(2);
    engine.settings().SetFloat("IncomeValue", 2.5f);
    scene.TakeNotes(2);
    // Two notes at 1 and two at 2.5 make 7. Working out the whole stack again at the new income
    // would give 10, so the score must stay a running sum.
    EXPECT_FLOAT_EQ(scene.gm.handScore, 2.f + 5.f);
}

}  // namespace
