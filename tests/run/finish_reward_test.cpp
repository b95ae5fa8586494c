// What the finish pays: pile notes times the highest lit step's multiplier,
// rounded, never negative, never overflowing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "run/finish_reward.hpp"

namespace {

struct RewardCase {
    const char* name;
    long long pile;
    float multiplier;
    long long reward;
};
class FinishRewardTable : public ::testing::TestWithParam<RewardCase> {};

TEST_P(FinishRewardTable, PaysThePileTimesTheStep) {
    const RewardCase& c = GetParam();
    EXPECT_EQ(FinishReward(c.pile, c.multiplier), c.reward);
}

constexpr long long kMax = std::numeric_limits<long long>::max();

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

}  // namespace
