#pragma once
// Runs the built `tillrider` program the way a person does from a shell, for
// the tests of its commands: the exit status and what it printed on stdout
// and stderr. Needs TILLRIDER_BINARY (the program's path), which the build
// defines for the test programs.
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace support {

struct ToolRun {
    int status = -1;  // exit status; -1 when the program did not exit normally
    std::string out, err;
};

inline std::string Slurp(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// `tillrider <args>` with `env` (VAR=VALUE ...) in front. Output goes through
// files of a folder of this process's own, removed afterwards.
inline ToolRun RunTool(const std::string& args, const std::string& env = "") {
    namespace fs = std::filesystem;
    static int n = 0;
    const fs::path dir = fs::path(::testing::TempDir()) / ("tool_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const std::string cmd = env + (env.empty() ? "" : " ") + "'" + std::string(TILLRIDER_BINARY) + "' " + args + " >'" +
                            (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    ToolRun r;
    const int raw = std::system(cmd.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    r.out = Slurp(dir / "out");
    r.err = Slurp(dir / "err");
    fs::remove_all(dir);
    return r;
}

// A whole shell command line (environment settings and redirections
// included), stdout and stderr together in `out`, as a person sees them.
inline ToolRun RunCommand(const std::string& cmd) {
    ToolRun r;
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (fgets(buf, sizeof buf, p)) r.out += buf;
    const int st = pclose(p);
    r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

// The summary a run prints last: its final line parsed as JSON (discarded
// when it is not JSON).
inline nlohmann::json LastJsonLine(const std::string& out) {
    std::string text = out;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    const size_t start = text.rfind('\n');
    return nlohmann::json::parse(start == std::string::npos ? text : text.substr(start + 1), nullptr, false);
}

}  // namespace support
