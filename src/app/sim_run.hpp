#pragma once
// SimRun: the simulator's run one frame at a time, so that a loop of its own
// (tillrider sim) or a caller's frame loop (the browser page, which draws each
// frame) steps the same run and prints the same summary. Start checks the
// options and loads the trace (messages on stderr start "tillrider sim: "),
// Step runs one frame (the autopilot acts first with --bot), Done says when
// the run has its frames, Summary is the JSON object sim prints.
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "app/commands.hpp"

namespace app {

class GameSession;

class SimRun {
public:
    SimRun();
    ~SimRun();
    // 0 when the run is set up; otherwise the exit status (1 bad data, 2 a
    // usage error) after the reason went to stderr. The engine's screen is
    // the trace's.
    int Start(const SimOptions& o);
    bool Done();
    // One frame; false (the reason on stderr) when the run failed.
    bool Step();
    nlohmann::json Summary();
    GameSession& session();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace app
