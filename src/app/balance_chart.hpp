#pragma once
// The balance report's rows, and its chart (`balance --chart chart.png`):
// one picture of how the chosen levels play, level by level along the
// bottom of three panels:
//   score       each policy's median hand score, a line through the levels
//               (the difficulty curve), with the lowest-highest range of its
//               runs as a bar and the wins written where a run was lost;
//   notes lost  per run, by cause, one stacked bar per policy and level;
//   ride time   game seconds from the first tap to the outcome (median).
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace app {

struct BalanceRow {
    int level = 0;
    std::string policy;
    int runs = 0, wins = 0;
    double scoreMedian = 0, scoreMin = 0, scoreMax = 0;
    double deposited = 0, pile = 0, step = 0;
    double reward = 0;         // median of what the runs' wins paid (a loss pays 0)
    nlohmann::json seconds;    // median of the ended runs; null when none ended
    std::vector<double> lost;  // mean per run, RunWatch::kKinds order
};

// Writes the chart as a PNG; false with a message naming the file.
bool WriteBalanceChart(const std::vector<BalanceRow>& rows, const std::string& heading, const std::string& path,
                       std::string& error);

}  // namespace app
