#pragma once
// Statistics shared by the benchmark programs.
#include <algorithm>
#include <vector>

namespace bench {

// Median of a set of timings (the upper middle one for an even count).
inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace bench
