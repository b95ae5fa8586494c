#pragma once
// play --watch: the window follows the asset files. Every quarter second of
// wall time it looks at the files under assets/ (their sizes and times);
// when one was saved, added or removed, it checks every asset as `tillrider
// check` does and then
//  - on problems, keeps the running scene and says why: on the terminal
//    (each problem on a line) and in the window (the overlay comes up with
//    the first problem and the count);
//  - without, forgets the files it had read (templates, materials, data) and
//    loads the running scene again at once; the game scene reads the stored
//    level number, so the level on the screen is the one reloaded.
// Models and pictures the renderer has already uploaded are drawn as they
// were until the program starts again.
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace platform {
class Engine;
}

namespace app {

// What changed under a folder since the last look.
class FileWatch {
public:
    explicit FileWatch(std::filesystem::path root);
    // Files (paths under the root) saved, added or removed since the last call.
    std::vector<std::string> Changed();

private:
    struct Stamp {
        std::filesystem::file_time_type time;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    std::map<std::string, Stamp> Scan() const;
    std::filesystem::path root_;
    std::map<std::string, Stamp> seen_;
};

class PlayWatch {
public:
    PlayWatch(platform::Engine& engine, std::filesystem::path root);
    // Between frames: looks (at most every kInterval) and reloads or reports.
    void Poll();

    static constexpr std::chrono::milliseconds kInterval{250};

private:
    void Reload(const std::vector<std::string>& changed);
    platform::Engine& engine_;
    std::filesystem::path root_;
    FileWatch files_;
    std::chrono::steady_clock::time_point next_;
    bool overlayWasVisible_ = false, showing_ = false;
};

}  // namespace app
