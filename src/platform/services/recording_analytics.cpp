/*
 * Stores each call as an in-memory record first and then passes the same call on, so a wrapped SDK
 * gets events and frame boundaries in recorded order.
 */
#include "platform/services/recording_analytics.hpp"

namespace platform {

void RecordingAnalytics::LogEvent(std::string_view name) {
    events_.push_back({std::string(name), {}, ValueKind::None, 0, {}});
    if (next_) next_->LogEvent(name);
}

void RecordingAnalytics::LogEvent(std::string_view name, std::string_view parameter, std::int32_t value) {
    events_.push_back({std::string(name), std::string(parameter), ValueKind::Int, value, {}});
    if (next_) next_->LogEvent(name, parameter, value);
}

void RecordingAnalytics::LogEvent(std::string_view name, std::string_view parameter, std::string_view value) {
    events_.push_back({std::string(name), std::string(parameter), ValueKind::String, 0, std::string(value)});
    if (next_) next_->LogEvent(name, parameter, value);
}

void RecordingAnalytics::EndFrame() {
    ++frames_;
    if (next_) next_->EndFrame();
}

void RecordingAnalytics::Clear() {
    // Empties just this recorder; what was already passed on stays with the next SDK.
    events_.clear();
    frames_ = 0;
}

}  // namespace platform
