// The level's reward: pile notes times the highest lit step's multiplier,
// rounded, never negative, never overflowing; the multiplier read from the
// steps' labels, x1 when none is lit; paid into the wallet once, on the win.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/wallet.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "run/ex_game_manager.hpp"
#include "run/finish_reward.hpp"
#include "run/multiplier.hpp"
#include "support/case_name.hpp"
#include "support/finish_scene.hpp"
#include "support/game_test.hpp"

namespace {

struct RewardCase {
    const char* name;
    long long pile;
    float multiplier;
    long long reward;
};
class FinishRewardTable : public ::testing::TestWithParam<RewardCase> {};

// Each row hands a pile count and a step multiplier straight to FinishReward, so no scene is
// involved and a failing row points at the arithmetic alone.
TEST_P(FinishRewardTable, PaysThePileTimesTheStep) {
    const RewardCase& c = GetParam();
    EXPECT_EQ(FinishReward(c.pile, c.multiplier), c.reward);
}

// The cap for a reward too large for long long. A float beyond that range has no defined
// conversion to an integer in C++, so the product has to be limited before it is converted, not
// after.
constexpr long long kMax = std::numeric_limits<long long>::max();

// HalfNoteRoundsUp settles the rounding: 3 notes at x1.5 make 4.5 and pay 5, where cutting off or
// rounding half to even would pay 4. HalfStep makes 1887.5 and pays 1888. NaN compares false with
// everything, so it needs its own row to show that it pays 0 as a negative multiplier does.
INSTANTIATE_TEST_SUITE_P(
    Cases, FinishRewardTable,
    ::testing::Values(RewardCase{"WholeStep", 24, 4.f, 96}, RewardCase{"HalfStep", 755, 2.5f, 1888},
                      RewardCase{"HalfNoteRoundsUp", 3, 1.5f, 5}, RewardCase{"FirstStep", 832, 1.f, 832},
                      RewardCase{"EmptyPile", 0, 12.f, 0}, RewardCase{"NegativePile", -5, 2.f, 0},
                      RewardCase{"ZeroMultiplier", 100, 0.f, 0}, RewardCase{"NegativeMultiplier", 100, -2.f, 0},
                      RewardCase{"NaNMultiplier", 100, std::nanf(""), 0},
                      RewardCase{"InfiniteMultiplierSaturates", 100, INFINITY, kMax},
                      RewardCase{"HugeProductSaturates", kMax / 2, 4.f, kMax}),
    [](const auto& info) { return std::string(info.param.name); });

struct LabelCase {
    const char* name;
    const char* label;
    float multiplier;
};
// Covers the text side of the reward, separate from which steps are lit: the label alone goes in
// and the number comes out.
class Label : public ::testing::TestWithParam<LabelCase> {};

TEST_P(Label, ReadsTheMultiplierShown) {
    const LabelCase c = GetParam();
    EXPECT_FLOAT_EQ(finish_reward::LabelMultiplier(c.label), c.multiplier);
}

// The whole text must be a positive, finite number after an optional x of either case, with spaces
// around it allowed. Anything else reads as 1, so "x2y" gives 1 and not 2, and "x0" cannot wipe
// out a reward.
INSTANTIATE_TEST_SUITE_P(Cases, Label,
                         ::testing::Values(LabelCase{"Whole", "x4", 4.f}, LabelCase{"Half", "x2.5", 2.5f},
                                           LabelCase{"Capital", "X12", 12.f}, LabelCase{"NoX", "3", 3.f},
                                           LabelCase{"Spaces", " x2 ", 2.f}, LabelCase{"Empty", "", 1.f},
                                           LabelCase{"Word", "xabc", 1.f}, LabelCase{"Trailing", "x2y", 1.f},
                                           LabelCase{"Zero", "x0", 1.f}, LabelCase{"Negative", "x-3", 1.f},
                                           LabelCase{"Infinite", "xinf", 1.f}),
                         support::CaseName());

// A tower of labelled steps in front of the finish place.
class LitTower : public support::GameTest {
protected:
    LitTower() : scene(engine), gm(scene.gm) {}

    // The label hangs on a child of the step, so the multiplier has to be looked up below the step
    // and not on it. The step is returned so that a test can light it with Hit.
    Multiplier& Step(float y, const char* label) {
        Multiplier& step = scene.MakeStep({0.f, y, support::FinishScene::kFinishPlaceZ + 1.f});
        platform::GameObject& text = engine.CreateGameObject("Label");
        text.transform().SetParent(&step.transform(), false);
        text.AddComponent<platform::TextMesh>()->text = label;
        return step;
    }

    // A pile of `pile` notes ends the run in a win or a loss.
    void End(int pile, bool win) {
        // The frame runs before the count and state are written. The count goes directly into
        // moneyHs, so no pile notes have to be created for a reward to be worked out.
        Frames(1);
        gm.moneyHs = pile;
        gm.state = EX_GameManager::STATE::Play;
        if (win) gm.Win();
        else gm.Lose();
    }

    // Must stay above gm: members are initialised in the order of declaration, and gm binds to a
    // member of scene.
    support::FinishScene scene;
    EX_GameManager& gm;
};

TEST_F(LitTower, OnlyLitStepsCount) {
    Multiplier& low = Step(0.45f, "x1.5");
    Multiplier& mid = Step(1.45f, "x2");
    Step(2.45f, "x10");  // never lit
    Frames(1);
    EXPECT_FLOAT_EQ(finish_reward::LitMultiplier(engine), 1.f) << "nothing lit: x1";
    // The lower step is hit last, so the expected 2 proves that the highest multiplier counts, not
    // the latest (1.5) or the sum (3.5).
    mid.Hit();
    low.Hit();
    EXPECT_FLOAT_EQ(finish_reward::LitMultiplier(engine), 2.f);
}

TEST_F(LitTower, AWinPaysTheRewardIntoTheWalletOnce) {
    Step(0.45f, "x1.5").Hit();
    Step(1.45f, "x2.5").Hit();
    engine.settings().SetInt(settings_keys::Wallet, 100);
    // 24 notes at x2.5 pay 60, which is added to the 100 already in the wallet and gives 160. The
    // x1.5 step is lit too and must not add its own 36.
    End(24, true);
    EXPECT_EQ(gm.levelReward, 60);
    EXPECT_EQ(wallet::Balance(engine.settings()), 160);
    gm.Win();  // the run has ended: nothing more is paid
    EXPECT_EQ(wallet::Balance(engine.settings()), 160);
}

// The same pile and step would pay 96 on a win, so the zeros come from the loss and not from an
// empty tower.
TEST_F(LitTower, ALossPaysNothing) {
    Step(0.45f, "x4").Hit();
    End(24, false);
    EXPECT_EQ(gm.levelReward, 0);
    EXPECT_EQ(wallet::Balance(engine.settings()), 0);
}

}  // namespace
