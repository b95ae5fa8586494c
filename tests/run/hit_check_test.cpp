// HitCheck: tier transitions with their hand-score changes, pulses and
// effects; the gate lock; the finish reset; the cash machine's counter and
// receive pulse.
#include <gtest/gtest.h>

#include <ostream>

#include <limits>

#include "platform/render/data/text_mesh.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "support/case_name.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

using support::Tier;

// Each value stands for one HitCheck call in OneGate: Change, ChangeLower or ChangeToMoney.
// TransitionName turns the same values into words, so a new gate has to be added in both places.
enum class Gate { Upgrade, Downgrade, FinishReset };
enum class Fx { None, Gold, Gem };

// One row of the transition table. scoreDelta is relative to the 50 the hand score starts from,
// and effect names the clone expected after the gate; Fx::None demands that neither gold nor gem
// appears.
struct TierCase {
    Tier from;
    Gate gate;
    float income;
    Tier to;
    float scoreDelta;
    Fx effect;
};

// Members are built in the order they are declared and after the GameTest base, so engine exists
// when the scene and the three templates are made from it.
class TierFixture : public support::GameTest {
protected:
    // Count compares whole names, so clones are found only while these names agree with the
    // "GoldFx (Clone)" style strings used in the tests.
    TierFixture() {
        goldFx.name = "GoldFx";
        gemFx.name = "GemFx";
        moneyFx.name = "MoneyFx";
    }
    // The note gets all three effects, so a wrong one on a transition shows up as a clone instead
    // of vanishing behind an empty reference.
    HitCheck& Note(Tier tier) {
        platform::GameObject& n = support::MakeNote(engine, glm::vec3(1.f, 0.f, 4.f), {.tier = tier});
        auto* hc = n.GetComponent<HitCheck>();
        hc->goldParticle = &goldFx;
        hc->gemParticle = &gemFx;
        hc->moneyParticle = &moneyFx;
        return *hc;
    }
    // Templates are left out, so the result covers spawned copies and not the prefabs they came
    // from.
    int Count(const char* name) const {
        int n = 0;
        for (auto* go : engine.AllGameObjects())
            if (go->name == name && !go->isTemplate()) ++n;
        return n;
    }
    support::StackScene scene{engine};
    platform::GameObject& goldFx = engine.CreateTemplate("GoldFx");
    platform::GameObject& gemFx = engine.CreateTemplate("GemFx");
    platform::GameObject& moneyFx = engine.CreateTemplate("MoneyFx");
};

// googletest prints this text for a failing case; without the operator it falls back to the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const TierCase& c) {
    return os << "tier " << static_cast<int>(c.from) << ", gate " << static_cast<int>(c.gate) << ", income "
              << c.income;
}

class TierTransitionTest : public TierFixture, public ::testing::WithParamInterface<TierCase> {};

TEST_P(TierTransitionTest, OneGate) {
    const TierCase& c = GetParam();
    // Stored before the note is made, so the case holds whether the income is read at creation or
    // at the gate.
    engine.settings().SetFloat("IncomeValue", c.income);
    HitCheck& note = Note(c.from);
    // A start well above zero keeps the lowering cases positive: Gem through a downgrade at income
    // 2.5 goes from 50 to 45.
    scene.gm.handScore = 50.f;
    switch (c.gate) {
        case Gate::Upgrade: note.Change(); break;
        case Gate::Downgrade: note.ChangeLower(); break;
        case Gate::FinishReset: note.ChangeToMoney(); break;
    }
    EXPECT_EQ(support::TierOf(note), c.to);
    EXPECT_FALSE(note.goldCheck && note.gemCheck);
    // The visible model is checked apart from the flags, because a step could set goldCheck or
    // gemCheck and still leave the old model showing.
    EXPECT_EQ(support::ActiveModel(note), c.to == Tier::Money ? "cash" : c.to == Tier::Gold ? "gold" : "gem");
    EXPECT_FLOAT_EQ(scene.gm.handScore, 50.f + c.scoreDelta);
    EXPECT_EQ(Count("GoldFx (Clone)"), c.effect == Fx::Gold ? 1 : 0);
    EXPECT_EQ(Count("GemFx (Clone)"), c.effect == Fx::Gem ? 1 : 0);
    EXPECT_EQ(Count("MoneyFx (Clone)"), 0);
    // The lock is expected after a real tier move and after a finish reset, even from Money to
    // Money. Gem through Upgrade and Money through Downgrade have nowhere to go and must leave the
    // bill unlocked.
    const bool changed = c.from != c.to || c.gate == Gate::FinishReset;
    EXPECT_EQ(note.change, changed);
    Frames(27);  // 0.45 s: the 0.4 s pulse is over
    EXPECT_EQ(note.change, c.gate == Gate::FinishReset);
    // Together with the 27 frames above this makes 127 frames, about 2.1 s since the gate.
    Frames(100);  // effects go after 2 s
    EXPECT_EQ(Count("GoldFx (Clone)") + Count("GemFx (Clone)"), 0);
}

// TierTransitionTest/GoldThroughDowngrade
std::string TransitionName(const ::testing::TestParamInfo<TierCase>& i) {
    // googletest needs these names to be plain identifiers and unique within a suite. Tier plus
    // gate meets that as long as a suite does not list the same pair twice.
    const Tier t = i.param.from;
    const Gate g = i.param.gate;
    return std::string(t == Tier::Money ? "Money" : t == Tier::Gold ? "Gold" : "Gem") + "Through" +
           (g == Gate::Upgrade ? "Upgrade" : g == Gate::Downgrade ? "Downgrade" : "FinishReset");
}

// At income 1 the tiers are worth 1, 2 and 4, and a gate moves the hand score by the difference:
// Gold to Gem is 4 - 2 = 2. The reset rows expect 0 even from Gem, because ChangeToMoney leaves
// the hand score alone.
INSTANTIATE_TEST_SUITE_P(
    IncomeOne, TierTransitionTest,
    ::testing::Values(TierCase{Tier::Money, Gate::Upgrade, 1.f, Tier::Gold, 1.f, Fx::None},
                      TierCase{Tier::Gold, Gate::Upgrade, 1.f, Tier::Gem, 2.f, Fx::None},
                      TierCase{Tier::Gem, Gate::Upgrade, 1.f, Tier::Gem, 0.f, Fx::None},
                      TierCase{Tier::Money, Gate::Downgrade, 1.f, Tier::Money, 0.f, Fx::None},
                      TierCase{Tier::Gold, Gate::Downgrade, 1.f, Tier::Money, -1.f, Fx::Gold},
                      TierCase{Tier::Gem, Gate::Downgrade, 1.f, Tier::Gold, -2.f, Fx::Gem},
                      TierCase{Tier::Money, Gate::FinishReset, 1.f, Tier::Money, 0.f, Fx::None},
                      TierCase{Tier::Gold, Gate::FinishReset, 1.f, Tier::Money, 0.f, Fx::None},
                      TierCase{Tier::Gem, Gate::FinishReset, 1.f, Tier::Money, 0.f, Fx::None}),
    TransitionName);

// A fractional income shows that the change scales with it and is not rounded: Gem to Gold is 10 -
// 5 = 5, Gold to Money 5 - 2.5 = 2.5.
INSTANTIATE_TEST_SUITE_P(
    IncomeTwoAndAHalf, TierTransitionTest,
    ::testing::Values(TierCase{Tier::Money, Gate::Upgrade, 2.5f, Tier::Gold, 2.5f, Fx::None},
                      TierCase{Tier::Gold, Gate::Upgrade, 2.5f, Tier::Gem, 5.f, Fx::None},
                      TierCase{Tier::Gold, Gate::Downgrade, 2.5f, Tier::Money, -2.5f, Fx::Gold},
                      TierCase{Tier::Gem, Gate::Downgrade, 2.5f, Tier::Gold, -5.f, Fx::Gem}),
    TransitionName);

class HitCheckTest : public TierFixture {};

TEST_F(HitCheckTest, ValueByTier) {
    engine.settings().SetFloat("IncomeValue", 2.5f);
    // The value doubles per tier, starting from the income itself: 2.5, 5, 10.
    EXPECT_FLOAT_EQ(Note(Tier::Money).Value(), 2.5f);
    EXPECT_FLOAT_EQ(Note(Tier::Gold).Value(), 5.f);
    EXPECT_FLOAT_EQ(Note(Tier::Gem).Value(), 10.f);
}

// The hand score has to stay equal to the sum of the carried values: 1 + 2 + 4 = 7 after the
// takes, then 8, 10 and 8 again as the first bill goes Gold, Gem, Gold.
TEST_F(HitCheckTest, TakesAndGatesAddUpToTheBillsValues) {
    auto notes = scene.TakeNotes(1, {.tier = Tier::Money});
    scene.TakeNotes(1, {.tier = Tier::Gold});
    scene.TakeNotes(1, {.tier = Tier::Gem});
    EXPECT_FLOAT_EQ(scene.gm.handScore, 7.f);
    HitCheck& first = *notes[0]->GetComponent<HitCheck>();
    first.Change();
    EXPECT_FLOAT_EQ(scene.gm.handScore, 8.f);
    // Waits out the 0.4 s lock; a gate inside it would be ignored and the sums below would be off.
    Frames(27);
    first.Change();
    EXPECT_FLOAT_EQ(scene.gm.handScore, 10.f);
    Frames(27);
    first.ChangeLower();
    EXPECT_FLOAT_EQ(scene.gm.handScore, 8.f);
    EXPECT_EQ(support::TierOf(first), Tier::Gold);
}

// One bill can meet two gates in quick succession. The lock makes the first one count, in both
// directions, and later gates work again once the pulse has ended.
TEST_F(HitCheckTest, SecondGateWithinTheLockChangesNothing) {
    HitCheck& note = Note(Tier::Money);
    note.Change();
    ASSERT_EQ(support::TierOf(note), Tier::Gold);
    Frames(18);  // 0.3 s
    note.Change();
    note.ChangeLower();
    EXPECT_EQ(support::TierOf(note), Tier::Gold);
    // One step's worth: neither the second upgrade nor the downgrade reached the score.
    EXPECT_FLOAT_EQ(scene.gm.handScore, 1.f);
    Frames(9);  // 0.45 s
    note.Change();
    EXPECT_EQ(support::TierOf(note), Tier::Gem);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 3.f);
}

TEST_F(HitCheckTest, PulseOfTheNewModel) {
    HitCheck& note = Note(Tier::Money);
    note.Change();
    // Short frames sample the curve finely: 40 of them make the 0.2 s rise from scale 10 to the
    // peak of 15.
    Frames(40, 0.005f);  // 0.2 s up
    EXPECT_NEAR(note.gold->transform().localScale().x, 15.f, 0.05f);
    // The way down starts with the next frame and eases in (InQuart): half
    // way through it has covered 0.5^4 of the 5 units.
    Frames(20, 0.005f);
    EXPECT_NEAR(note.gold->transform().localScale().x, 15.f - 5.f * 0.0625f, 0.01f);
    Frames(24, 0.005f);  // the rest of the 0.2 s down and a frame to spare
    EXPECT_FLOAT_EQ(note.gold->transform().localScale().x, 10.f);
    EXPECT_FALSE(note.change);
    // The pulse belongs to the model just switched on; the old one is at its normal scale.
    EXPECT_FLOAT_EQ(note.cash->transform().localScale().x, 10.f);
}

TEST_F(HitCheckTest, RunnerNeverChangesTier) {
    HitCheck& runner = Note(Tier::Money);
    // This flag marks the rider's own HitCheck, which shares the component with the bills but must
    // ignore gates.
    runner.main = true;
    runner.Change();
    runner.ChangeLower();
    EXPECT_EQ(support::TierOf(runner), Tier::Money);
    EXPECT_FALSE(runner.change);
    // At Money a downgrade would do nothing anyway, so a gold flag is set by hand to give
    // ChangeLower something it could take away.
    runner.goldCheck = true;
    runner.ChangeLower();
    EXPECT_TRUE(runner.goldCheck);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 0.f);
}

TEST_F(HitCheckTest, AfterTheFinishResetNoGateChangesIt) {
    HitCheck& note = Note(Tier::Gem);
    note.ChangeToMoney();
    // A full second, well past the 0.4 s after which a normal step would unlock.
    Frames(60);
    note.Change();
    EXPECT_EQ(support::TierOf(note), Tier::Money);
    note.goldCheck = true;  // even a gold flag set from outside stays
    note.ChangeLower();
    EXPECT_TRUE(note.goldCheck);
    EXPECT_TRUE(note.change);
}

// The reset lands while the pulse of a gate step just before it still runs
// (with and without tier models): the pulse's end must not lift the lock.
TEST_F(HitCheckTest, FinishResetDuringAPulseStaysForGood) {
    for (bool models : {true, false}) {
        HitCheck& note = Note(Tier::Money);
        if (!models) {
            // With the model references cleared there is nothing to scale, so the lock has to be
            // timed without them. Both variants must obey the same rule.
            note.cash.Reset();
            note.gold.Reset();
            note.gem.Reset();
        }
        note.Change();
        ASSERT_EQ(support::TierOf(note), Tier::Gold);
        Frames(6);  // 0.1 s into the 0.4 s pulse
        note.ChangeToMoney();
        // 36 frames, or 0.6 s, after the gate step, so its delayed end has had its chance to clear
        // change.
        Frames(30);  // the pulse is over
        EXPECT_TRUE(note.change) << (models ? "with models" : "without models");
        note.Change();
        EXPECT_EQ(support::TierOf(note), Tier::Money) << (models ? "with models" : "without models");
    }
}

TEST_F(HitCheckTest, BillWithoutModelsStillWaitsOutTheLock) {
    HitCheck& note = Note(Tier::Money);
    note.cash.Reset();
    note.gold.Reset();
    note.gem.Reset();
    note.Change();
    EXPECT_TRUE(note.goldCheck);
    // 0.3 s is still inside the lock; the ten frames further down bring it to about 0.47 s, past
    // the end.
    Frames(18);
    EXPECT_TRUE(note.change);
    Frames(10);
    EXPECT_FALSE(note.change);
}

// The order of the members matters: hc is taken from machine, which is made by scene.
class CashMachineTest : public support::GameTest {
protected:
    support::StackScene scene{engine};
    platform::GameObject& machine = scene.MakeCashMachine(glm::vec3(0.f, 0.f, 10.f));
    HitCheck& hc = *machine.GetComponent<HitCheck>();
    // Reads through scoreText, so it must not be called once a test has reset that reference.
    std::string Label() const { return hc.scoreText->text; }
};

struct CounterCase {
    const char* name;
    float total;
    const char* text;
};

std::ostream& operator<<(std::ostream& os, const CounterCase& c) { return os << "total " << c.total; }

class CounterTest : public CashMachineTest, public ::testing::WithParamInterface<CounterCase> {};

// The total is written straight to the manager and one frame is run, so the label must be
// refreshed by the per-frame update and not by a deposit event.
TEST_P(CounterTest, ShowsTheWholeDepositedTotal) {
    scene.gm.atmCollectedMoney = GetParam().total;
    Frames(1);
    EXPECT_EQ(Label(), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, CounterTest,
                         ::testing::Values(CounterCase{"Zero", 0.f, "0"}, CounterCase{"FractionDropped", 12.9f, "12"},
                                           CounterCase{"JustBelowAThousand", 999.99f, "999"},
                                           CounterCase{"Thousands", 1500.f, "1.5K"}, CounterCase{"Negative", -3.7f, "-3"},
                                           CounterCase{"BeyondTheLargestAmount", 1e30f, "9223372036.9B"},
                                           CounterCase{"BelowTheSmallestAmount", -1e30f, "-9223372036854775808"},
                                           CounterCase{"Infinite", std::numeric_limits<float>::infinity(), "9223372036.9B"}),
                         support::CaseName());

TEST_F(CashMachineTest, CounterRunsInEveryStateAndOnlyWithAtmSet) {
    scene.gm.state = EX_GameManager::STATE::Lose;
    scene.gm.atmCollectedMoney = 7.f;
    Frames(1);
    EXPECT_EQ(Label(), "7");
    // With the flag off the label keeps its old text, so 7 stays although the total is now 9.
    hc.atm = false;
    scene.gm.atmCollectedMoney = 9.f;
    Frames(1);
    EXPECT_EQ(Label(), "7");
    hc.atm = true;
    hc.scoreText.Reset();
    Frames(1);  // no label: nothing to write, nothing breaks
}

TEST_F(CashMachineTest, PulseRisesAndFalls) {
    hc.AtmAnim();
    Frames(12);  // 0.2 s
    EXPECT_NEAR(hc.atmPulse(), 100.f, 0.5f);
    Frames(13);  // down again
    EXPECT_NEAR(hc.atmPulse(), 0.f, 0.5f);
}

// Code elsewhere can reach the pulse through the id alone, so both halves must carry it.
// Completing the rise runs its end step, which starts the fall under the same id.
TEST_F(CashMachineTest, ThePulseAnswersToTheTweenIdAtm) {
    hc.AtmAnim();
    Frames(3);
    ASSERT_GT(hc.atmPulse(), 0.f);
    ASSERT_LT(hc.atmPulse(), 100.f);
    EXPECT_EQ(platform::tween::Complete("atm"), 1);  // the rise, ended at its peak
    EXPECT_FLOAT_EQ(hc.atmPulse(), 100.f);
    EXPECT_EQ(platform::tween::Kill("atm"), 1);  // the fall its end started
    // A killed tween does not jump to its end, so the value rests at the peak while frames go by.
    Frames(3);
    EXPECT_FLOAT_EQ(hc.atmPulse(), 100.f);
}

TEST_F(CashMachineTest, SecondPulseCompletesTheFirstAndRisesFromZero) {
    hc.AtmAnim();
    // 0.1 s of the 0.2 s rise; OutQuad has then covered 75 of the 100.
    Frames(6);  // half way up
    ASSERT_GT(hc.atmPulse(), 50.f);
    auto* other = scene.MakeCashMachine(glm::vec3(0.f, 0.f, 20.f)).GetComponent<HitCheck>();
    other->AtmAnim();
    Frames(3);
    const float otherMid = other->atmPulse();
    hc.AtmAnim();  // completes every "atm" tween, on any machine
    EXPECT_FLOAT_EQ(other->atmPulse(), 100.f);
    // A pulse carried on from its old height would be near 100 here; one restarted from zero is at
    // about 16.
    Frames(1);
    // OutQuad after 1/60 s of 0.2 s: 100 * t (2 - t) with t = 1/12.
    EXPECT_NEAR(hc.atmPulse(), 100.f * (1.f / 12.f) * (2.f - 1.f / 12.f), 0.5f);
    EXPECT_GT(otherMid, 0.f);
    // The other machine is on its way down now; the fall is completed too.
    Frames(2);
    ASSERT_GT(other->atmPulse(), 0.f);
    ASSERT_LT(other->atmPulse(), 100.f);
    // Completing a fall lands on 0 at once, where completing a rise landed on 100.
    hc.AtmAnim();
    EXPECT_FLOAT_EQ(other->atmPulse(), 0.f);
}

}  // namespace
