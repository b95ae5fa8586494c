// A trace's `press NAME` clicks the button only where a finger would: a
// button that cannot take the press (under an open ad, not interactable, or
// pressed while the trace still holds the pointer down) fails the run like a
// hidden one, naming the line and why, instead of doing nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "support/asset_copy.hpp"
#include "support/tool_run.hpp"

namespace {

namespace fs = std::filesystem;

std::string WriteTrace(const std::string& text) {
    static int n = 0;
    const fs::path p =
        fs::path(::testing::TempDir()) / ("press_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".txt");
    std::ofstream(p) << text;
    return p.string();
}

struct PressCase {
    const char* name;
    const char* options;  // besides --input
    const char* trace;
    std::function<void(const support::AssetCopy&)> change;  // of a copy of the assets; null: the assets as they are
    const char* message;                                    // after "<file>:"
};
class PressThatCannotClick : public ::testing::TestWithParam<PressCase> {};

TEST_P(PressThatCannotClick, FailsTheRunNamingTheLine) {
    const PressCase& c = GetParam();
    std::unique_ptr<support::AssetCopy> assets;
    if (c.change) {
        assets = std::make_unique<support::AssetCopy>("press");
        c.change(*assets);
    }
    const std::string path = WriteTrace(c.trace);
    const support::ToolRun r =
        support::RunTool(std::string("sim ") + c.options + " --input '" + path + "'", assets ? assets->Env() : "");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(path + ":" + c.message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Traces, PressThatCannotClick,
    ::testing::Values(
        // The fifth level's dodge: lost about frame 1690, the loss's
        // interstitial covers the game-over screen's REPLAY.
        PressCase{"UnderAnOpenAd", "--set level=4 --seconds 31",
                  "0 press PlayButton\n2 down 540 960\n3 move 580.5 960\n4 move 621 960\n5 move 661.5 960\n"
                  "1700 up 661.5 960\n1750 press ReplayButton\n",
                  nullptr,
                  "7: no active button named 'ReplayButton' on the screen at frame 1750 ('ReplayButton' is covered by "
                  "'AdCard'; active buttons: 'AdCloseButton')"},
        PressCase{"NotInteractable", "--seconds 1", "5 press PlayPill\n",
                  [](const support::AssetCopy& a) {
                      nlohmann::json screens = a.Read("templates/ui/screens.json");
                      for (auto& child : screens["children"])
                          if (child["name"] == "PlayButton")
                              for (auto& pill : child["children"])
                                  if (pill["name"] == "PlayPill") pill["components"]["Button"]["interactable"] = false;
                      a.Write("templates/ui/screens.json", screens);
                  },
                  "1: no active button named 'PlayPill' on the screen at frame 5 ('PlayPill' is not interactable; "
                  "active buttons: 'PlayButton', 'SettingsButton')"},
        // A hold on the start screen (taken by the play button's tap area)
        // is still down when the press comes.
        PressCase{"WhileThePointerIsHeld", "--seconds 1", "0 down 100 100\n5 press PlayPill\n", nullptr,
                  "2: no active button named 'PlayPill' on the screen at frame 5 (the pointer is still held down: end "
                  "the hold with an 'up' line before the press"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
