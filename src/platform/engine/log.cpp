/*
 * Passes messages to spdlog and, during a capture, keeps a copy of each in memory. The switch and
 * the override are combined in two places that must agree: Write tests them before capturing, and
 * ApplyLevel turns them into spdlog's level.
 */
#include "platform/engine/log.hpp"

#include <spdlog/spdlog.h>

namespace platform::log {
namespace {
bool g_enabled = true;
bool g_keepOn = false;
// Sets the level of every logger registered with spdlog, not just of lines written here.
void ApplyLevel() { spdlog::set_level(g_enabled || g_keepOn ? spdlog::level::info : spdlog::level::off); }
bool g_capturing = false;
std::vector<std::string>& CaptureBuffer() {
    static std::vector<std::string> lines;
    return lines;
}
void Write(spdlog::level::level_enum level, const char* prefix, std::string_view msg) {
    if (!g_enabled && !g_keepOn) return;
    if (g_capturing) CaptureBuffer().push_back(std::string(prefix) + ": " + std::string(msg));
    spdlog::log(level, "{}", msg);
}
}  // namespace

void SetEnabled(bool on) {
    g_enabled = on;
    ApplyLevel();
}
bool Enabled() { return g_enabled; }
void KeepOn(bool on) {
    g_keepOn = on;
    ApplyLevel();
}
bool keptOn() { return g_keepOn; }
void Info(std::string_view msg) { Write(spdlog::level::info, "info", msg); }
void Warning(std::string_view msg) { Write(spdlog::level::warn, "warning", msg); }
void Error(std::string_view msg) { Write(spdlog::level::err, "error", msg); }

void StartCapture() {
    CaptureBuffer().clear();
    g_capturing = true;
}
std::vector<std::string> StopCapture() {
    g_capturing = false;
    // Moves the lines out, so Captured() is empty until a new capture writes some.
    return std::move(CaptureBuffer());
}
std::vector<std::string> Captured() { return CaptureBuffer(); }

}  // namespace platform::log
