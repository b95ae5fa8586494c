#include "run/finish_reward.hpp"

#include <cmath>
#include <limits>

long long FinishReward(long long pileNotes, float multiplier) {
    if (pileNotes <= 0 || !(multiplier > 0.f)) return 0;
    const long double r = std::round(static_cast<long double>(pileNotes) * static_cast<long double>(multiplier));
    constexpr long long kMax = std::numeric_limits<long long>::max();
    if (!(r < static_cast<long double>(kMax))) return kMax;
    return static_cast<long long>(r);
}
