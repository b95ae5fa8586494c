// The play command's window with the game's first level, under SDL's
// offscreen driver: a scripted trace is pushed as SDL mouse events
// (TILLRIDER_PLAY_SCRIPT), so presses, drags and releases take the same road
// as a real mouse. The rider must move sideways and collect notes, and the
// window run must agree with the headless simulator on the same trace.
// Also: shots of the level compared with reference pictures in ref/.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <unistd.h>

#include "support/tool_run.hpp"

#include "platform/render/gl/image_file.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

using ProgramRun = support::ToolRun;
using support::LastJsonLine;

ProgramRun Execute(const std::string& cmd) { return support::RunCommand(cmd); }
std::string Binary() { return TILLRIDER_BINARY; }
std::string TracePath(const char* name) { return std::string(TILLRIDER_TEST_DIR) + "/platform/render/traces/" + name; }
// A fresh data folder per run: play keeps settings in the user's folder otherwise.
const char* kEnv = "SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1 TILLRIDER_DATA_DIR=$(mktemp -d) ";


struct SteerCase {
    const char* name;
    const char* trace;
    float side;  // expected sign of the rider's x
};

class PlayWindow : public ::testing::TestWithParam<SteerCase> {
protected:
    void SetUp() override {
        if (!fs::exists(Binary())) GTEST_SKIP() << "the tillrider program is not built: " << Binary();
    }
};

TEST_P(PlayWindow, DragSteersAndCollectsLikeTheSimulator) {
    const SteerCase& c = GetParam();
    const std::string trace = TracePath(c.trace);
    const ProgramRun play = Execute(std::string(kEnv) + "TILLRIDER_PLAY_FRAMES=300 TILLRIDER_PLAY_SCRIPT='" + trace + "' " + Binary() +
                             " play --width 270 --height 480");
    ASSERT_EQ(play.status, 0) << play.out;
    const json w = LastJsonLine(play.out);
    ASSERT_TRUE(w.is_object()) << play.out;
    EXPECT_EQ(w["frames"], 300);
    EXPECT_EQ(w["state"], "Play");
    const float x = w["runner"][0].get<float>();
    EXPECT_GT(x * c.side, 1.f) << "the drag moved the rider sideways: " << play.out;
    EXPECT_GT(w["runner"][2].get<float>(), 20.f) << "the first tap started the ride";
    EXPECT_GT(w["moneys"].get<int>(), 0) << "notes were collected: " << play.out;

    const ProgramRun sim = Execute(Binary() + " sim --scene scenes/game.json --seconds 5 --input '" + trace + "'");
    ASSERT_EQ(sim.status, 0) << sim.out;
    const json s = LastJsonLine(sim.out);
    ASSERT_TRUE(s.is_object()) << sim.out;
    EXPECT_EQ(w["moneys"], s["moneys"]);
    EXPECT_EQ(w["handScore"].get<float>(), s["handScore"].get<float>());
    EXPECT_NEAR(x, s["runner"][0].get<float>(), 0.05f);
}

INSTANTIATE_TEST_SUITE_P(Traces, PlayWindow,
                         ::testing::Values(SteerCase{"left", "steer_left.txt", -1.f}, SteerCase{"right", "steer_right.txt", 1.f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PlayWindowScript, ABadScriptIsReportedWithItsPath) {
    if (!fs::exists(Binary())) GTEST_SKIP() << "the tillrider program is not built";
    const ProgramRun r = Execute(std::string(kEnv) + "TILLRIDER_PLAY_FRAMES=5 TILLRIDER_PLAY_SCRIPT=/nonexistent/trace.txt " + Binary() + " play");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("/nonexistent/trace.txt"), std::string::npos) << r.out;
}

// The level's first frames and a moment with a grown stack, against ref/.
// After a wanted change of the level or the look: TILLRIDER_UPDATE_REFS=1.
TEST(GameShots, MatchTheReferences) {
    if (!fs::exists(Binary())) GTEST_SKIP() << "the tillrider program is not built";
    const fs::path dir = fs::temp_directory_path() / ("tillrider_game_shots_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const ProgramRun r = Execute(std::string(kEnv) + Binary() + " shot --scene scenes/game.json --width 270 --height 480 --input '" +
                          TracePath("steer_left.txt") + "' --at 0.1 6 --out '" + dir.string() + "'");
    ASSERT_EQ(r.status, 0) << r.out;
    const fs::path refDir = fs::path(TILLRIDER_TEST_DIR) / "platform/render/ref";
    for (const char* name : {"shot_0.10.png", "shot_6.00.png"}) {
        const fs::path got = dir / name, ref = refDir / (std::string("game_") + name);
        ASSERT_TRUE(fs::exists(got)) << r.out;
        if (std::getenv("TILLRIDER_UPDATE_REFS")) fs::copy_file(got, ref, fs::copy_options::overwrite_existing);
        ImageRGBA a, b;
        std::string error;
        ASSERT_TRUE(LoadImageFile(got.string(), a, error)) << error;
        ASSERT_TRUE(LoadImageFile(ref.string(), b, error)) << error << " (TILLRIDER_UPDATE_REFS=1 writes it)";
        const double share = DifferingShare(a, b, 24);
        EXPECT_LE(share, 0.004) << got << " differs from " << ref << " in " << share * 100 << "% of its pixels";
    }
}

// A corrupt texture or font in the assets: the shot stops at load with the file's path.
TEST(GameShots, BadAssetFilesAreNamed) {
    if (!fs::exists(Binary())) GTEST_SKIP() << "the tillrider program is not built";
    struct Case { const char* file; const char* says; };
    const Case cases[] = {{"textures/track.png", "textures/track.png: not a readable image"},
                          {"fonts/DejaVuSans.ttf", "fonts/DejaVuSans.ttf: not a TrueType font"}};
    for (const Case& c : cases) {
        const fs::path copy = fs::temp_directory_path() / ("tillrider_corrupt_assets_" + std::to_string(::getpid()));
        fs::remove_all(copy);
        fs::copy(TILLRIDER_ASSETS_DIR, copy, fs::copy_options::recursive);
        std::ofstream(copy / c.file, std::ios::binary | std::ios::trunc) << "this is not what it claims to be";
        const ProgramRun r = Execute(std::string(kEnv) + "TILLRIDER_ASSETS='" + copy.string() + "' " + Binary() +
                                     " shot --scene scenes/game.json --at 1 --out /tmp/tillrider_corrupt_shots");
        EXPECT_EQ(r.status, 1) << c.file << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

TEST(GameShots, BadInputIsNamed) {
    if (!fs::exists(Binary())) GTEST_SKIP() << "the tillrider program is not built";
    struct Case { std::string args; const char* says; };
    const Case cases[] = {
        {"--scene scenes/no_such_scene.json --at 1 --out /tmp/x", "no_such_scene.json"},
        {"--scene scenes/game.json --input /nonexistent/t.txt --at 1 --out /tmp/x", "/nonexistent/t.txt"},
        {"--scene scenes/game.json --at 1 --out /proc/forbidden/dir", "/proc/forbidden/dir"},
    };
    for (const Case& c : cases) {
        const ProgramRun r = Execute(std::string(kEnv) + Binary() + " shot " + c.args);
        EXPECT_EQ(r.status, 1) << c.args << "\n" << r.out;
        EXPECT_NE(r.out.find(c.says), std::string::npos) << r.out;
    }
}

}  // namespace
}  // namespace render_test
