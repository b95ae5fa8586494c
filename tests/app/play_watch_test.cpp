// play --watch in a window (SDL's offscreen driver): the game runs from a
// copy of the assets; saving a level file reloads the game scene at the same
// level, a broken save is reported on the terminal and the game goes on, and
// the mended file reloads again.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <thread>

#include "support/temp_dir.hpp"
#include "support/tool_run.hpp"

namespace {

namespace fs = std::filesystem;

// The window, started by this test, its stderr read line by line.
class Window {
public:
    Window(const fs::path& assets, const fs::path& data) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], 2);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            close(fds[0]);
            setenv("SDL_VIDEODRIVER", "offscreen", 1);
            setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
            setenv("TILLRIDER_ASSETS", assets.c_str(), 1);
            setenv("TILLRIDER_PLAY_FRAMES", "1000000", 1);  // until this test ends it
            execl(TILLRIDER_BINARY, TILLRIDER_BINARY, "play", "--watch", "--width", "180", "--height", "320",
                  "--data-dir", data.c_str(), "--set", "level=2", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        fd_ = fds[0];
    }
    ~Window() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0) close(fd_);
    }
    // Waits (at most `seconds`) for a line of stderr that contains `text`; all lines read are kept.
    bool WaitFor(const std::string& text, int seconds = 60) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < end) {
            for (size_t nl; (nl = buffer_.find('\n')) != std::string::npos;) {
                const std::string line = buffer_.substr(0, nl);
                buffer_.erase(0, nl + 1);
                seen_ += line + "\n";
                if (line.find(text) != std::string::npos) return true;
            }
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 200) > 0) {
                char buf[4096];
                const ssize_t n = read(fd_, buf, sizeof buf);
                if (n <= 0) return false;  // the window is gone
                buffer_.append(buf, static_cast<size_t>(n));
            }
        }
        return false;
    }
    const std::string& seen() const { return seen_; }
    bool running() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_, seen_;
};

// Waits (at most `seconds`) for `path` to hold `text`.
bool WaitForFileText(const fs::path& path, const std::string& text, int seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::error_code ec;
        if (fs::exists(path, ec) && support::Slurp(path).find(text) != std::string::npos) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

// Rewrites the file with a newer time, as an editor's save does.
void Save(const fs::path& p, const std::string& text) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

TEST(PlayWatch, ASavedLevelReloadsTheSceneAndABrokenOneIsReported) {
    if (!fs::exists(TILLRIDER_BINARY)) GTEST_SKIP() << "the tillrider program is not built";
    const support::TempDir dir("watch");
    const fs::path tmp = dir.path();
    fs::copy(fs::path(TILLRIDER_TEST_DIR).parent_path() / "assets", tmp / "assets", fs::copy_options::recursive);
    fs::create_directories(tmp / "data");
    const fs::path level = tmp / "assets" / "levels" / "level_03.json";
    const std::string good = support::Slurp(level);

    Window w(tmp / "assets", tmp / "data");
    ASSERT_TRUE(w.WaitFor("watch: watching")) << w.seen();
    // The first save waits for the game scene: a save while the start scene's
    // loader reads the level could hand that load a half-written file (its
    // failure then reloads the start scene, not the game scene this test
    // saves into). The game scene's level start is the first event of the
    // data folder's queue that says the level was read.
    ASSERT_TRUE(WaitForFileText(tmp / "data" / "analytics.jsonl", "\"level_start\"", 60)) << w.seen();
    // The third level with one note fewer in its first row.
    const std::string fewer = std::regex_replace(good, std::regex(R"("count": 5, "start": \[0, 1, 10\])"),
                                                 R"("count": 4, "start": [0, 1, 10])");
    ASSERT_NE(fewer, good);
    Save(level, fewer);
    EXPECT_TRUE(w.WaitFor("levels/level_03.json changed: reloaded the game scene at level 3")) << w.seen();

    Save(level, fewer.substr(0, fewer.size() / 2));
    EXPECT_TRUE(w.WaitFor("levels/level_03.json changed: not reloaded, the running scene goes on")) << w.seen();
    EXPECT_TRUE(w.WaitFor("assets: levels/level_03.json: line ")) << w.seen();
    EXPECT_TRUE(w.running()) << w.seen();

    Save(level, good);
    EXPECT_TRUE(w.WaitFor("levels/level_03.json changed: reloaded the game scene at level 3")) << w.seen();
    EXPECT_TRUE(w.running());
}

}  // namespace
