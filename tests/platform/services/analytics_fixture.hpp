#pragma once
// Helpers for the analytics SDK tests: a fresh folder per test, whole-file
// reads, and a bounded wait for something another thread does.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

namespace analytics_test {

// A folder of the test's own, named tillrider-analytics-XXXXXX.
class TempDir : public support::TempDir {
public:
    TempDir() : support::TempDir("tillrider-analytics") {}
};

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Polls `done` every millisecond until it holds or `limit` passes.
template <class F>
bool WaitUntil(F done, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Lowers this process's file size limit to the present size of `path` (a
// write past it fails as on a full disk instead of raising SIGXFSZ). For a
// forked child: the limit stays for the rest of the process.
inline bool CapFileSizeAtItsSize(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    ::signal(SIGXFSZ, SIG_IGN);
    rlimit lim{};
    ::getrlimit(RLIMIT_FSIZE, &lim);
    lim.rlim_cur = static_cast<rlim_t>(st.st_size);
    return ::setrlimit(RLIMIT_FSIZE, &lim) == 0;
}

// Runs `body` in a forked child (for what must not touch the test process,
// such as its file size limit) and returns the child's exit status: body's
// result, or -1 when the child did not exit normally.
template <class F>
int ExitStatusInChild(F body) {
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) ::_exit(body());
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

}  // namespace analytics_test
