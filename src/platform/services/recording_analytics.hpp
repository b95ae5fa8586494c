#pragma once
// RecordingAnalytics: keeps every event in memory, in order, for tests and
// the simulator's summary. It may pass each event on to another SDK (the
// queue file of a run with a data folder), so one run can both record and
// queue.
//
//   auto& rec = platform::Services::Install(std::make_unique<platform::RecordingAnalytics>());
//   ... game code reports ...
//   EXPECT_EQ(rec.events()[0].name, "app_open");
//
// Records allocate (strings); it is not meant for a long play session.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/analytics_sdk.hpp"

namespace platform {

class RecordingAnalytics final : public AnalyticsSdk {
public:
    enum class ValueKind { None, Int, String };
    struct Event {
        std::string name;
        std::string parameter;  // empty when kind is None
        ValueKind kind = ValueKind::None;
        std::int32_t intValue = 0;  // kind Int
        std::string stringValue;    // kind String

        friend bool operator==(const Event&, const Event&) = default;
    };

    RecordingAnalytics() = default;
    // Every event (and every frame boundary) also goes to `next`.
    explicit RecordingAnalytics(std::unique_ptr<AnalyticsSdk> next) : next_(std::move(next)) {}

    void LogEvent(std::string_view name) override;
    void LogEvent(std::string_view name, std::string_view parameter, std::int32_t value) override;
    void LogEvent(std::string_view name, std::string_view parameter, std::string_view value) override;
    void EndFrame() override;
    std::string_view name() const override { return "recording"; }

    const std::vector<Event>& events() const { return events_; }
    int frames() const { return frames_; }  // EndFrame calls so far
    void Clear();
    // The SDK events are passed on to, or null.
    AnalyticsSdk* next() const { return next_.get(); }

private:
    std::vector<Event> events_;
    std::unique_ptr<AnalyticsSdk> next_;
    int frames_ = 0;
};

}  // namespace platform
