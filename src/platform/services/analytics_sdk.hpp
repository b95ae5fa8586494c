#pragma once
// Seam for the mobile analytics SDK: named events with at most one parameter,
// whose value is a 32-bit integer or a string.
//
// Implementations:
//  - AnalyticsSdk itself: does nothing (what Services hands out until
//    something is installed);
//  - RecordingAnalytics (recording_analytics.hpp): keeps the events in memory
//    for tests and the simulator's summary, optionally passing them on;
//  - QueueFileAnalytics (queue_file_analytics.hpp): the real one, an
//    append-only queue file written by a writer thread, with an optional
//    upload thread.
//
// Calls come from the main thread only. EndFrame() marks the frame boundary
// (AnalyticsFrameModule calls it at the end of every engine frame): an
// implementation that buffers hands the frame's events over there.
#include <cstdint>
#include <string_view>

namespace platform {

class AnalyticsSdk {
public:
    // The SDK's predefined event names. Callers ask for them by role and add
    // no spellings of their own.
    static constexpr std::string_view kEventAppOpen = "app_open";
    static constexpr std::string_view kEventScreenView = "screen_view";
    static constexpr std::string_view kEventLevelStart = "level_start";
    static constexpr std::string_view kEventLevelEnd = "level_end";
    static constexpr std::string_view kEventAdImpression = "ad_impression";

    virtual ~AnalyticsSdk() = default;

    // An event without a parameter.
    virtual void LogEvent(std::string_view name) {}
    // An event with one integer parameter.
    virtual void LogEvent(std::string_view name, std::string_view parameter, std::int32_t value) {}
    // An event with one string parameter.
    virtual void LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {}

    // End of one engine frame: the events logged during it are handed over.
    virtual void EndFrame() {}

    // Which implementation is installed, for logs and the debug overlay.
    virtual std::string_view name() const { return "none"; }
};

}  // namespace platform
