#pragma once
// tillrider map LEVEL [--out map.png] [--bot careful|greedy] [--seed N]: a
// top-down picture of a whole level (app/level_map.hpp), and with --bot the
// autopilot's ride drawn over it.
#include <CLI/CLI.hpp>

#include <string>

namespace app {

struct MapOptions {
    std::string level;             // a catalogue number from 1, or a level file (levels/level_03.json)
    std::string out = "map.png";   // --out
    std::string bot;               // --bot POLICY: ride it too; empty: the map alone
    unsigned seed = 1;             // --seed: the autopilot's
    float seconds = 120.f;         // --seconds: the longest ride drawn (game seconds)
};

CLI::App* AddMapCommand(CLI::App& cli, MapOptions& o);
int RunMap(const MapOptions& o);

}  // namespace app
