#pragma once
// Log lines from the analytics threads, written by the main thread: the
// game's log (and its capture in tests) is not shared between threads. The
// threads post; the main thread drains at a frame boundary.
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/log.hpp"

namespace platform::analytics {

class Mailbox {
public:
    enum class Level { Info, Warning };

    void Post(Level level, std::string message) {
        std::lock_guard<std::mutex> lock(mu_);
        lines_.emplace_back(level, std::move(message));
    }
    // Main thread: writes and forgets what was posted. Cheap when empty.
    void Drain() {
        std::vector<std::pair<Level, std::string>> lines;
        {
            std::lock_guard<std::mutex> lock(mu_);
            if (lines_.empty()) return;
            lines.swap(lines_);
        }
        for (auto& [level, text] : lines) {
            if (level == Level::Warning) log::Warning(text);
            else log::Info(text);
        }
    }

private:
    std::mutex mu_;
    std::vector<std::pair<Level, std::string>> lines_;
};

}  // namespace platform::analytics
