// The program's analytics: the simulator's summary lists the run's events,
// --data-dir keeps the queue file across runs, --analytics-url uploads it to
// a loopback server, and a bad --analytics-url is a usage error naming the
// option.
#include <gtest/gtest.h>

#include <httplib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/tool_run.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using support::Slurp;
using support::ToolRun;

fs::path FreshDir(const std::string& what) {
    static int n = 0;
    const fs::path dir = fs::path(::testing::TempDir()) /
                         ("analytics_" + what + "_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// Runs `tillrider <args>` with `env` (VAR=VALUE ...) in front, headless.
ToolRun Tool(const std::string& args, const std::string& env = "") {
    return support::RunTool(args, "SDL_VIDEODRIVER=offscreen " + env);
}

// The events of a game scene's first moments: the reporter's start-up pair,
// then the level start of the catalogue (the level's banner request, whose
// impression comes first, then the level number and the level start, level 0
// on a fresh settings store).
const json kRunStart = json::parse(R"([{"name": "app_open", "param": null, "value": null},
                                       {"name": "screen_view", "param": null, "value": null},
                                       {"name": "ad_impression", "param": "orbitAds", "value": "banner Ads"},
                                       {"name": "level number", "param": "level_number", "value": 0},
                                       {"name": "level_start", "param": "level_num", "value": 0}])");

std::vector<std::string> Names(const json& events) {
    std::vector<std::string> out;
    for (const json& e : events) out.push_back(e["name"]);
    return out;
}

TEST(AnalyticsApp, TheSimSummaryListsTheRunsEventsInOrder) {
    // The game scene alone, and from the start scene through its loader: the
    // start scene holds no reporter, so both runs report the same.
    for (const char* args : {"sim --scene scenes/game.json --seconds 1", "sim --seconds 1"}) {
        const ToolRun r = Tool(args);
        ASSERT_EQ(r.status, 0) << args << "\n" << r.err;
        const json s = json::parse(r.out, nullptr, false);
        ASSERT_TRUE(s.is_object()) << args << "\n" << r.out;
        EXPECT_EQ(s["analytics"], kRunStart) << args;
    }
}

// Two levels in one launch, each won: the app opens once, and each level's
// run starts and ends once, with its number.
TEST(AnalyticsApp, ALaunchOpensOnceAndEveryRunStartsAndEndsOnce) {
    const ToolRun r = Tool("sim --seconds 75 --input '" + std::string(TILLRIDER_TEST_DIR) +
                           "/app/traces/win_then_next_level.txt'");
    ASSERT_EQ(r.status, 0) << r.err;
    const json s = json::parse(r.out, nullptr, false);
    ASSERT_TRUE(s.is_object()) << r.out;
    ASSERT_EQ(s["loads"], 2);
    ASSERT_EQ(s["state"], "Win");
    std::map<std::string, std::vector<json>> by;
    for (const json& e : s["analytics"]) by[e["name"]].push_back(e["value"]);
    EXPECT_EQ(by["app_open"].size(), 1u);
    EXPECT_EQ(by["screen_view"].size(), 1u);
    EXPECT_EQ(by["level_start"], (std::vector<json>{0, 1}));
    EXPECT_EQ(by["level_end"], (std::vector<json>{0, 1}));
}

TEST(AnalyticsApp, ADataFolderKeepsTheQueueFileAcrossRuns) {
    const fs::path data = FreshDir("data");
    for (int run = 0; run < 2; ++run) {
        const ToolRun r = Tool("sim --scene scenes/game.json --seconds 0.5 --data-dir '" + data.string() + "'");
        ASSERT_EQ(r.status, 0) << r.err;
    }
    std::istringstream in(Slurp(data / "analytics.jsonl"));
    std::vector<json> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(json::parse(l));
    const size_t perRun = kRunStart.size();
    ASSERT_EQ(lines.size(), 2 * perRun);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(lines[i]["seq"], i + 1);
        EXPECT_EQ(lines[i]["name"], kRunStart[i % perRun]["name"]) << i;
        // One session per run.
        if (i > 0) {
            EXPECT_EQ(lines[i]["session"] == lines[i - 1]["session"], i != perRun) << i;
        }
    }
    fs::remove_all(data);
}

TEST(AnalyticsApp, PlayKeepsTheQueueFileInTheUsersDataFolder) {
    const fs::path data = FreshDir("play");
    // 40 frames: the start scene's loading screen is up for at least 0.6 s
    // (36 frames) before the game scene comes in.
    const ToolRun r = Tool("play", "LIBGL_ALWAYS_SOFTWARE=1 TILLRIDER_PLAY_FRAMES=40 TILLRIDER_DATA_DIR='" +
                                       data.string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;
    std::istringstream in(Slurp(data / "analytics.jsonl"));
    std::vector<std::string> names;
    for (std::string l; std::getline(in, l);) names.push_back(json::parse(l)["name"]);
    EXPECT_EQ(names, Names(kRunStart));
    fs::remove_all(data);
}

TEST(AnalyticsApp, AnAnalyticsUrlUploadsTheRunsEvents) {
    httplib::Server server;
    std::mutex mu;
    std::vector<json> bodies;
    server.Post("/collect", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard<std::mutex> lock(mu);
        bodies.push_back(json::parse(req.body, nullptr, false));
        res.status = 204;
    });
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    const ToolRun r = Tool("sim --scene scenes/game.json --seconds 0.5 --analytics-url http://127.0.0.1:" +
                       std::to_string(port) + "/collect");
    server.stop();
    t.join();
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> names;
    for (const json& b : bodies)
        for (const json& e : b["events"]) names.push_back(e["name"]);
    EXPECT_EQ(names, Names(kRunStart));
}

struct BadUrlRow {
    const char* name;
    const char* command;
    const char* url;
};
class BadAnalyticsUrl : public ::testing::TestWithParam<BadUrlRow> {};

TEST_P(BadAnalyticsUrl, IsAUsageErrorNamingTheOption) {
    const BadUrlRow& c = GetParam();
    const fs::path out = FreshDir("shots");
    std::string args = std::string(c.command) + " --analytics-url '" + c.url + "'";
    if (std::string(c.command) == "sim") args += " --scene scenes/game.json";
    if (std::string(c.command) == "shot") args += " --scene scenes/game.json --at 0.1 --out '" + out.string() + "'";
    const ToolRun r = Tool(args);
    EXPECT_EQ(r.status, 2) << r.err;
    EXPECT_NE(r.err.find("--analytics-url"), std::string::npos) << r.err;
    EXPECT_TRUE(r.out.empty()) << r.out;
    fs::remove_all(out);
}

INSTANTIATE_TEST_SUITE_P(AnalyticsApp, BadAnalyticsUrl,
                         ::testing::Values(BadUrlRow{"SimHttps", "sim", "https://stats.example.org/"},
                                           BadUrlRow{"SimOtherScheme", "sim", "ftp://127.0.0.1/"},
                                           BadUrlRow{"SimMalformed", "sim", "127.0.0.1:8080"},
                                           BadUrlRow{"SimBadPort", "sim", "http://127.0.0.1:99999/"},
                                           BadUrlRow{"ShotHttps", "shot", "https://127.0.0.1/"},
                                           BadUrlRow{"PlayMalformed", "play", "http://"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
