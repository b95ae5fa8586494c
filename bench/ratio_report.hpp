#pragma once
// The end of a workload's output: a FAIL line when its ratio passes the
// budget, then "ratio <workload> <ours/floor>" (scripts/bench compares these
// from run to run). True when the ratio is within the budget.
#include <cstdio>
#include <vector>

namespace bench {

// Runs `batches` batches of both sides, alternating which goes first (so
// neither always runs on a warm or a cold cache), and keeps the timings of
// all but the first `warmup`.
template <class Ours, class Floor>
void AlternateBatches(int batches, int warmup, Ours runOurs, Floor runFloor, std::vector<double>& ours,
                      std::vector<double>& floor) {
    for (int b = 0; b < batches; ++b) {
        double o = 0.0, f = 0.0;
        if (b % 2 == 0) {
            o = runOurs();
            f = runFloor();
        } else {
            f = runFloor();
            o = runOurs();
        }
        if (b < warmup) continue;
        ours.push_back(o);
        floor.push_back(f);
    }
}

inline bool ReportRatio(const char* workload, double ratio, double budget) {
    const bool ok = ratio <= budget;
    if (!ok) std::printf("FAIL %s: ratio %.2f above %.2f\n", workload, ratio, budget);
    std::printf("ratio %s %.2f\n", workload, ratio);
    return ok;
}

}  // namespace bench
