#pragma once
// The analytics SDK a run installs (GameSession::Start), and what the
// simulator prints of it.
//
//  - Folder: --data-dir, else the user's data folder for play (the same one
//    the settings store uses: TILLRIDER_DATA_DIR or SDL's preference path);
//    the tools (sim, shot) keep no file without --data-dir, so a run leaves
//    nothing behind unless asked to.
//  - With a folder: the queue file SDK writes `folder`/analytics.jsonl and,
//    with --analytics-url, uploads it (platform/services/queue_file_analytics.hpp).
//    Without a folder but with --analytics-url: the events are only uploaded.
//  - The tools also record the run's events for their summaries (the
//    recording SDK passes each event on to the queue, if there is one).
#include <string>

#include <nlohmann/json.hpp>

#include "app/commands.hpp"

namespace app {

// False with a message for a bad --analytics-url (the command line checks it
// first; this is for callers that build RunOptions themselves).
bool InstallAnalytics(const RunOptions& o, std::string& error);
// Writes what is queued and stops the upload (bounded); the do-nothing SDK
// is installed again.
void ShutDownAnalytics();
// The run's events in order, [{"name": ..., "param": ..., "value": ...}],
// param and value null for an event without a parameter; an empty list when
// the run records none.
nlohmann::json AnalyticsEventsJson();

}  // namespace app
