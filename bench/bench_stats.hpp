#pragma once
// Statistics shared by the benchmark programs, and the one rule by which a
// benchmark judges its budget (bench/README.md says why).
//
// A workload is timed in rounds; each round times ours and the floor back to
// back, the order alternating from round to round, so that a busy moment of
// the machine falls on both sides of the same round. Each round gives one
// ratio (ours / floor); the figure printed is the median of those ratios.
//
// The verdict: the distribution-free 95 % confidence interval of that median
// (two order statistics of the sorted ratios, no assumption on their
// distribution). A budget is missed only when the whole interval lies above
// it: the median is over the budget by more than the rounds' own noise. A
// median over the budget inside the noise is reported as such and passes.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <vector>

namespace bench {

// Median of a set of timings (the upper middle one for an even count).
inline double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

struct Verdict {
    double ratio = 0;  // median of the per-round ratios ours / floor
    double low = 0, high = 0;  // its 95 % confidence interval
    size_t rounds = 0;
    double budget = 0;
    bool over = false;  // the whole interval lies above the budget
};

// The ratios of paired rounds: ours[i] and floor[i] were timed in round i.
inline std::vector<double> RoundRatios(const std::vector<double>& ours, const std::vector<double>& floor) {
    std::vector<double> r;
    for (size_t i = 0; i < ours.size() && i < floor.size(); ++i)
        if (floor[i] > 0) r.push_back(ours[i] / floor[i]);
    return r;
}

// Judges a ratio that must stay at most `budget` from per-round ratios.
inline Verdict JudgeRatios(std::vector<double> ratios, double budget) {
    Verdict v;
    v.budget = budget;
    v.rounds = ratios.size();
    if (ratios.empty()) {
        v.over = true;
        return v;
    }
    std::sort(ratios.begin(), ratios.end());
    const size_t n = ratios.size();
    v.ratio = ratios[n / 2];
    // Order statistics k and n-1-k bound the median with 95 % confidence
    // (normal approximation of the binomial: k = (n - 1.96 sqrt n) / 2).
    const double k = std::floor((static_cast<double>(n) - 1.96 * std::sqrt(static_cast<double>(n))) / 2.0);
    const size_t lo = k > 0 ? static_cast<size_t>(k) : 0;
    v.low = ratios[lo];
    v.high = ratios[n - 1 - lo];
    v.over = v.low > budget;
    return v;
}

// Judges paired rounds: ours[i] and floor[i] timed in the same round.
inline Verdict Judge(const std::vector<double>& ours, const std::vector<double>& floor, double budget) {
    return JudgeRatios(RoundRatios(ours, floor), budget);
}

// Prints the verdict's line, "<name>: median of N rounds R (95 % interval
// L - H), budget B: ok | over, within the noise | FAILED", then the
// benchmark's last line for the workload, "ratio <name> <R>". Returns false
// when the budget is missed.
inline bool Report(const char* name, const Verdict& v, int digits = 2) {
    const char* word = v.over ? "FAILED: over the budget beyond the noise"
                       : v.ratio > v.budget ? "ok (over the budget, within the noise)"
                                            : "ok";
    std::printf("%s: median of %zu rounds %.*f (95 %% interval %.*f - %.*f), budget %.*f: %s\n", name, v.rounds, digits + 1,
                v.ratio, digits + 1, v.low, digits + 1, v.high, digits, v.budget, word);
    std::printf("ratio %s %.*f\n", name, digits, v.ratio);
    return !v.over;
}

// Runs `warmup` untimed and then `rounds` timed rounds of two timed sides
// (each call returns its time), the order alternating from round to round;
// appends the timings of the timed rounds to `a` and `b`.
template <class A, class B>
void Interleave(int warmup, int rounds, A&& sideA, B&& sideB, std::vector<double>& a, std::vector<double>& b) {
    for (int r = 0; r < warmup + rounds; ++r) {
        double ta = 0, tb = 0;
        if (r % 2 == 0) {
            ta = sideA();
            tb = sideB();
        } else {
            tb = sideB();
            ta = sideA();
        }
        if (r < warmup) continue;
        a.push_back(ta);
        b.push_back(tb);
    }
}

}  // namespace bench
