// Whole runs of `tillrider sim` on the first level, with fixed input traces
// whose outcome follows from the level's layout (assets/levels/level_01.json):
// three lanes at x -3, 0 and 3, notes, gates, cash machines and a card on
// fixed places, traps between the lanes. And the command's bad input. At the
// end, each of the ten levels of the catalogue won by its own trace, lost,
// replayed and played in a row.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/case_name.hpp"
#include "support/tool_run.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

struct SimRun : support::ToolRun {
    json summary;  // stdout parsed, when it is JSON
};

using support::Slurp;

std::string Quoted(const std::string& s) { return "'" + s + "'"; }

// Runs `tillrider <command> <args>`; `env` is prepended (e.g. "TILLRIDER_ASSETS=/x").
SimRun Tool(const std::string& command, const std::string& args, const std::string& env = "") {
    SimRun r;
    static_cast<support::ToolRun&>(r) = support::RunTool(command + " " + args, env);
    r.summary = json::parse(r.out, nullptr, false);
    return r;
}

SimRun Sim(const std::string& args, const std::string& env = "") { return Tool("sim", args, env); }

std::string Trace(const std::string& name) { return std::string(TILLRIDER_TEST_DIR) + "/app/traces/" + name; }

// A trace file written for one test.
std::string WriteTrace(const std::string& text) {
    static int n = 0;
    const fs::path p = fs::path(::testing::TempDir()) / ("trace_" + std::to_string(::getpid()) + "_" + std::to_string(n++) + ".txt");
    std::ofstream(p) << text;
    return p.string();
}

TEST(Sim, TheFirstLevelsAssetsPassTheCheck) {
    const SimRun r = Tool("check", "scenes/game.json levels templates materials data");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("no problems"), std::string::npos) << r.out;
}

struct RideCase {
    const char* name;
    const char* trace;  // under tests/app/traces, or "" for the default ride
    const char* sets;   // extra options
    const char* state;
    float handScore, atmCollectedMoney;
    int moneys;
    int pile;  // pile notes of a won run (the rider ends 0.3 x (pile - 1) up); 0: the run goes on
    float runnerX;
    int soft, light, selection;
};

class SimRide : public ::testing::TestWithParam<RideCase> {};

TEST_P(SimRide, OutcomeFollowsFromTheLevel) {
    const RideCase c = GetParam();
    std::string args = "--scene scenes/game.json";
    if (*c.trace) args += " --input " + Quoted(Trace(c.trace));
    args += std::string(" ") + c.sets;
    const SimRun r = Sim(args);
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.summary.is_object()) << r.out;
    const json& s = r.summary;
    EXPECT_EQ(s["frames"], 1800);
    EXPECT_EQ(s["state"], c.state);
    EXPECT_FLOAT_EQ(s["handScore"].get<float>(), c.handScore);
    EXPECT_FLOAT_EQ(s["atmCollectedMoney"].get<float>(), c.atmCollectedMoney);
    EXPECT_EQ(s["moneys"], c.moneys);
    ASSERT_EQ(s["runner"].size(), 3u);
    const float x = s["runner"][0].get<float>(), y = s["runner"][1].get<float>(), z = s["runner"][2].get<float>();
    if (c.pile > 0) {
        // Won: on top of the column at the finish place (x 0, z 166), lifted
        // by the rise of the bottom note from 0.5 - 0.3 (pile - 1) to 0.5.
        EXPECT_FLOAT_EQ(x, 0.f);
        EXPECT_NEAR(y, 0.3f * static_cast<float>(c.pile - 1), 1e-3f);
        EXPECT_NEAR(z, 166.f, 1e-3f);
    } else {
        // Still riding the lane: held before the card, which pushes the rider
        // back 10 units each time it reaches it.
        EXPECT_FLOAT_EQ(x, c.runnerX);
        EXPECT_FLOAT_EQ(y, 0.f);
        EXPECT_GT(z, 58.f - 10.f - 0.5f);
        EXPECT_LT(z, 58.f);
    }
    EXPECT_EQ(s["haptics"]["soft"], c.soft);  // one per collected note
    EXPECT_EQ(s["haptics"]["light"], c.light);
    EXPECT_EQ(s["haptics"]["selection"], c.selection);
    // A won run ends on the level-complete screen, whose three stars each
    // land with a rigid pulse; a run still riding shows the in-play interface.
    EXPECT_EQ(s["haptics"]["rigid"], c.pile > 0 ? 3 : 0);
    EXPECT_EQ(s["screen"], c.pile > 0 ? "levelComplete" : "play");
}

// Centre: 6 notes, up gate (+6), 4 notes, the cash machine takes all 10
// (6 gold + 4 money = 16 deposited) and sinks out of the rider's way, 4
// notes, up gate (+4), and the conveyor carries the last 4 into the finish
// machine: 24, a pile of 24 notes, won. Left: 3 + 4 notes, the card takes all
// 7 and then keeps pushing the rider back (it never steers round it): 0, still
// riding. Right: 4 notes, up gate (+4), 2 notes, the machine takes 10, 2 gold
// notes, down gate (-2): 12, won. The first tap's release belongs to the
// start screen's play button, so only the press of frame 2 reaches the game (one
// light pulse); the rise adds one light pulse per 0.3 units climbed while the
// 2.95 s pulse timer runs.
INSTANTIATE_TEST_SUITE_P(
    FirstLevel, SimRide,
    ::testing::Values(RideCase{"centre", "", "", "Win", 24.f, 16.f, 0, 24, 0.f, 14, 22, 0},
                      RideCase{"left", "left_lane.txt", "", "Play", 0.f, 0.f, 0, 0, -3.f, 7, 1, 0},
                      RideCase{"right", "right_lane.txt", "", "Win", 12.f, 10.f, 0, 12, 0.f, 8, 11, 0},
                      // Let go early: the rider keeps walking straight, with a selection pulse.
                      RideCase{"released", "tap_press_release.txt", "", "Win", 24.f, 16.f, 0, 24, 0.f, 14, 22, 1},
                      // Every value scales with the income unit.
                      RideCase{"income", "", "--set IncomeValue=2.5", "Win", 60.f, 40.f, 0, 60, 0.f, 14, 50, 0},
                      // Conveyor notes fly to the rider's finish place and stay in the stack.
                      RideCase{"finishVariant", "", "--set FinishAnimationAB=1", "Win", 24.f, 16.f, 4, 24, 0.f, 14, 22,
                               0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sim, PartOfTheRideStopsWhereTheLevelSaysSo) {
    // After 5 s the rider is near z 40: the first 6 notes, turned gold at the gate.
    const SimRun r = Sim("--scene scenes/game.json --seconds 5");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.summary["frames"], 300);
    EXPECT_FLOAT_EQ(r.summary["handScore"].get<float>(), 12.f);
    EXPECT_EQ(r.summary["moneys"], 6);
    EXPECT_EQ(r.summary["haptics"]["soft"], 6);
}

TEST(Sim, WithoutTheFirstTapNothingMoves) {
    const SimRun r = Sim("--scene scenes/game.json --seconds 3 --input " + Quoted(WriteTrace("# nothing happens\n")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.summary["state"], "Pause");
    EXPECT_EQ(r.summary["screen"], "start");
    EXPECT_EQ(r.summary["runner"], json::array({0.0, 0.0, 0.0}));
    EXPECT_FLOAT_EQ(r.summary["handScore"].get<float>(), 0.f);
    for (const auto& [kind, count] : r.summary["haptics"].items()) EXPECT_EQ(count, 0) << kind;
}

TEST(Sim, WithoutKeepWalkingAReleasedRiderCoastsToAStop) {
    // Riding from frame 2, released at frame 30: 28 frames at 8 units/s, then
    // 20 % less speed each frame; the rider stops before the first notes (z 12).
    const std::string trace = WriteTrace("0 down 540 960\n1 up 540 960\n2 down 540 960\n30 up 540 960\n");
    const SimRun r = Sim("--scene scenes/game.json --seconds 4 --set KeepWalking=0 --input " + Quoted(trace));
    ASSERT_EQ(r.status, 0) << r.err;
    const float z = r.summary["runner"][2].get<float>();
    EXPECT_GT(z, 3.5f);
    EXPECT_LT(z, 5.f);
    EXPECT_FLOAT_EQ(r.summary["handScore"].get<float>(), 0.f);
    EXPECT_EQ(r.summary["haptics"]["selection"], 1);
}

TEST(Sim, SameSeedSameRun) {
    const std::string args = "--scene scenes/game.json --seed 7 --input " + Quoted(Trace("left_lane.txt"));
    const SimRun a = Sim(args), b = Sim(args);
    ASSERT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.summary["seed"], 7);
}

struct BadTraceCase {
    const char* name;
    const char* text;
    const char* message;  // after "<file>:"
};
class SimBadTrace : public ::testing::TestWithParam<BadTraceCase> {};

TEST_P(SimBadTrace, NamesTheLine) {
    const std::string path = WriteTrace(GetParam().text);
    const SimRun r = Sim("--scene scenes/game.json --input " + Quoted(path));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(path + ":" + GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Traces, SimBadTrace,
    ::testing::Values(
        BadTraceCase{"UnknownWord", "0 down 10 10\n5 tap 3 3\n", "2: unknown word 'tap' (expected 'down', 'move', 'up' or 'press')"},
        BadTraceCase{"NoFrame", "# fine\nhello 1 2\n", "2: unknown word 'hello'"},
        BadTraceCase{"FramesDecrease", "5 down 10 10\n3 up 10 10\n", "2: frame 3 comes after frame 5 of line 1 (frames must not decrease)"},
        BadTraceCase{"OffTheRight", "0 down 2000 10\n", "1: position (2000, 10) is off the 1080 x 1920 screen"},
        BadTraceCase{"OffItsOwnScreen", "screen 100 200\n0 down 50 250\n", "2: position (50, 250) is off the 100 x 200 screen"},
        BadTraceCase{"OffTheLeft", "0 down -1 5\n", "1: position (-1, 5) is off the 1080 x 1920 screen"},
        BadTraceCase{"NoY", "0 down 10\n", "1: expected 'FRAME down X Y' with X and Y in pixels"},
        BadTraceCase{"NegativeFrame", "-2 down 1 1\n", "1: frame -2 is negative (frames count from 0)"},
        BadTraceCase{"ScreenAfterAnEvent", "0 down 1 1\nscreen 10 10\n", "2: 'screen' must come before the first event"},
        BadTraceCase{"ScreenNotANumber", "screen 5 wide\n", "1: expected 'screen WIDTH HEIGHT' in whole pixels"}),
    support::CaseName());

TEST(Sim, MissingTraceFileIsNamed) {
    const SimRun r = Sim("--scene scenes/game.json --input /nonexistent/trace.txt");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("/nonexistent/trace.txt: cannot read the input trace"), std::string::npos) << r.err;
}

TEST(Sim, BadSetValueIsNamed) {
    const SimRun r = Sim("--scene scenes/game.json --set PlayerSpeed=fast");
    EXPECT_EQ(r.status, 2);  // a malformed value on the command line: a usage error
    EXPECT_NE(r.err.find("--set PlayerSpeed=fast: 'fast' is not a number"), std::string::npos) << r.err;
}

// A copy of the assets folder with a changed first level: the level brings
// the game manager, the rider and the camera rig, so their mistakes are the
// level file's, found when the game scene that lists it loads.
class SimBrokenScene : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::path(::testing::TempDir()) / ("assets_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        // Copied, not linked: the loader refuses files that resolve outside its folder.
        for (const auto& e : fs::directory_iterator(TILLRIDER_ASSETS_DIR))
            if (e.path().filename() != "fonts") fs::copy(e.path(), root / e.path().filename(), fs::copy_options::recursive);
        level = json::parse(Slurp(fs::path(TILLRIDER_ASSETS_DIR) / "levels/level_01.json"));
    }
    void TearDown() override { fs::remove_all(root); }
    json& Object(const std::string& name) {
        for (auto& o : level["children"])
            if (o.value("name", "") == name) return o;
        throw std::runtime_error("no level object " + name);
    }
    std::string Env() const { return "TILLRIDER_ASSETS=" + Quoted(root.string()); }
    SimRun RunBroken() {
        std::ofstream(root / "levels/level_01.json") << level.dump(1);
        return Sim("--scene scenes/game.json", Env());
    }
    fs::path root;
    json level;
};

TEST_F(SimBrokenScene, AMissingRequiredReferenceIsReportedBeforeTheRun) {
    Object("CameraRig")["components"]["CameraFollow"]["cam"] = nullptr;
    Object("GameManager")["components"]["EX_GameManager"].erase("cashParent");
    const SimRun r = RunBroken();
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty());
    EXPECT_NE(r.err.find("levels/level_01.json"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("object 'Level01/CameraRig', field CameraFollow.cam: required reference is missing"),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("field EX_GameManager.cashParent: required reference is missing"), std::string::npos) << r.err;

    // The level designer learns it offline too: the asset check reports the same
    // errors, through the scene that lists the level and for the level alone.
    for (const char* what : {"scenes/game.json", "levels/level_01.json"}) {
        const SimRun c = Tool("check", what, Env());
        EXPECT_EQ(c.status, 1) << what << c.out;
        EXPECT_NE(c.err.find("assets: levels/level_01.json"), std::string::npos) << what << c.err;
        EXPECT_NE(c.err.find("object 'Level01/CameraRig', field CameraFollow.cam: required reference is missing"),
                  std::string::npos)
            << what << c.err;
        EXPECT_NE(c.err.find("field EX_GameManager.cashParent: required reference is missing"), std::string::npos)
            << what << c.err;
    }
}

TEST_F(SimBrokenScene, ADanglingReferenceIsTheLoadersError) {
    Object("CameraRig")["components"]["CameraFollow"]["cam"] = "#CameraRig/Main Camra";
    const SimRun r = RunBroken();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("CameraFollow.cam"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Main Camra"), std::string::npos) << r.err;
}

// A model the scene needs that cannot be read stops every command before the
// run, naming the model file and the field; there is no stand-in scene.
struct BrokenModelCase {
    const char* name;
    const char* command;  // sim, shot or check
    const char* bytes;    // the rider model's new content
    const char* message;
};
class SimBrokenModel : public SimBrokenScene, public ::testing::WithParamInterface<BrokenModelCase> {};

TEST_P(SimBrokenModel, StopsTheRunWithTheAssetError) {
    const BrokenModelCase& c = GetParam();
    std::ofstream(root / "models/rider.glb", std::ios::binary) << c.bytes;
    fs::copy(fs::path(TILLRIDER_ASSETS_DIR) / "fonts", root / "fonts", fs::copy_options::recursive);  // shot draws text
    const std::string cmd = c.command;
    const std::string args = cmd == "check" ? "scenes/game.json"
                             : cmd == "shot" ? "--scene scenes/game.json --at 1 --out " + Quoted(::testing::TempDir() + "shots_" + std::to_string(::getpid()))
                                             : "--scene scenes/game.json";
    const SimRun r = Tool(c.command, args, Env() + " SDL_VIDEODRIVER=offscreen LIBGL_ALWAYS_SOFTWARE=1");
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("field MeshRenderer.model"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Commands, SimBrokenModel,
    ::testing::Values(BrokenModelCase{"SimNotGltf", "sim", "not a model", "models/rider.glb: not a readable glTF model: Invalid magic."},
                      BrokenModelCase{"ShotCutShort", "shot", "glTF\x02\x00\x00\x00", "models/rider.glb: not a readable glTF model"},
                      BrokenModelCase{"CheckEmpty", "check", "", "models/rider.glb: empty or cut short (0 bytes), not a glTF model"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SimBrokenScene, TheRiderNeedsItsBody) {
    // The rider's body comes from its template: break the template.
    json rider = json::parse(Slurp(root / "templates/rider.json"));
    rider["components"].erase("Rigidbody");
    std::ofstream(root / "templates/rider.json") << rider.dump(1);
    const SimRun r = RunBroken();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("the rider needs a Rigidbody on its own object"), std::string::npos) << r.err;
}

// A level whose finish lacks what the finish sequence needs is refused before
// the run and reported by the asset check, naming file, object and field.
struct FinishBreakCase {
    const char* name;
    std::function<void(json& level)> breakIt;
    const char* message;
};
class SimBrokenFinish : public SimBrokenScene, public ::testing::WithParamInterface<FinishBreakCase> {};

TEST_P(SimBrokenFinish, IsAnAssetError) {
    GetParam().breakIt(level);
    const SimRun r = RunBroken();
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    const SimRun c = Tool("check", "scenes/game.json", Env());
    EXPECT_EQ(c.status, 1) << c.out;
    EXPECT_NE(c.err.find("assets: levels/level_01.json"), std::string::npos) << c.err;
    EXPECT_NE(c.err.find(GetParam().message), std::string::npos) << c.err;
}

json& LevelChild(json& level, const std::string& name) {
    for (auto& o : level["children"])
        if (o.value("name", "") == name) return o;
    throw std::runtime_error("no level object " + name);
}
json& Manager(json& level) { return LevelChild(level, "GameManager")["components"]["EX_GameManager"]; }

INSTANTIATE_TEST_SUITE_P(
    FirstLevel, SimBrokenFinish,
    ::testing::Values(
        FinishBreakCase{"NoFinishMachine", [](json& l) { Manager(l)["finishAtm"] = nullptr; },
                        "object 'Level01/GameManager', field EX_GameManager.finishAtm: required reference is missing"},
        FinishBreakCase{"FinishMachineWithoutSlot",
                        [](json& l) {
                            LevelChild(l, "FinishAtm") = {{"name", "FinishAtm"}, {"id", "finishAtm"}, {"tag", "FinishAtm"}};
                        },
                        "object 'Level01/GameManager', field EX_GameManager.finishAtm: the finish machine "
                        "'Level01/FinishAtm' has no child"},
        FinishBreakCase{"NoFinishPlace", [](json& l) { Manager(l)["playerFinishPlace"] = nullptr; },
                        "field EX_GameManager.playerFinishPlace: required reference is missing"},
        FinishBreakCase{"NoPileNoteTemplate", [](json& l) { Manager(l)["cashGO"] = nullptr; },
                        "field EX_GameManager.cashGO: required reference is missing"},
        FinishBreakCase{"StepWithoutMultiplier",
                        [](json& l) { l["children"].push_back({{"name", "LooseStep"}, {"tag", "Multiplier"}}); },
                        "object 'Level01/LooseStep', field Multiplier: a multiplier step (tag \"Multiplier\") needs a "
                        "Multiplier component"},
        FinishBreakCase{"MultiplierWithoutRenderer",
                        [](json& l) {
                            l["children"].push_back(
                                {{"name", "BareStep"}, {"tag", "Multiplier"}, {"components", {{"Multiplier", json::object()}}}});
                        },
                        "object 'Level01/BareStep', field Multiplier.mat: a multiplier step switches its own "
                        "MeshRenderer's colour"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------- the start scene

struct StartRunCase {
    const char* name;
    const char* args;
    int level;  // currentLevelNumber
    const char* state;
    float handScore;
};
class SimFromTheStart : public ::testing::TestWithParam<StartRunCase> {};

TEST_P(SimFromTheStart, TheStartSceneLoadsTheGameWithoutInput) {
    const StartRunCase c = GetParam();
    const SimRun r = Sim(c.args);
    ASSERT_EQ(r.status, 0) << r.err;
    const json& s = r.summary;
    EXPECT_EQ(s["scene"], "scenes/start.json");
    EXPECT_EQ(s["loads"], 1);
    EXPECT_EQ(s["level"], c.level);
    EXPECT_EQ(s["state"], c.state);
    EXPECT_FLOAT_EQ(s["handScore"].get<float>(), c.handScore);
    EXPECT_EQ(s["ads"]["banner"]["requested"], 1);  // the level's banner
}

// The default ride taps once the game scene is up: the first level is won as
// with --scene; the second (stored level 1), as long, 4 notes made gems by two
// gates and 8 more made gold by a third: 32. Past the end of the ten levels the
// number counts on.
INSTANTIATE_TEST_SUITE_P(
    Levels, SimFromTheStart,
    ::testing::Values(StartRunCase{"FirstLevel", "", 0, "Win", 24.f},
                      StartRunCase{"SecondLevel", "--set level=1 --seconds 30", 1, "Win", 32.f},
                      StartRunCase{"PastTheEnd", "--set level=12 --seconds 1", 12, "Play", 0.f}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sim, WhileTheLoadingScreenIsUpThereIsNoGameYet) {
    const SimRun r = Sim("--seconds 0.02 --input " + Quoted(WriteTrace("# nothing\n")));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.summary["loads"], 0);
    EXPECT_TRUE(r.summary["level"].is_null());
    EXPECT_TRUE(r.summary["state"].is_null());
    EXPECT_EQ(r.summary["settings"], json({{"level", 0}}));
}

TEST(Sim, ThePressOfAButtonClicksItByName) {
    // The start screen's play button (or its pill) starts the run, then a
    // held press rides.
    for (const char* button : {"PlayButton", "PlayPill"}) {
        const SimRun r = Sim("--seconds 4 --input " +
                             Quoted(WriteTrace(std::string("10 press ") + button + "\n12 down 540 960\n")));
        ASSERT_EQ(r.status, 0) << button << "\n" << r.err;
        EXPECT_EQ(r.summary["state"], "Play") << button;
        EXPECT_EQ(r.summary["screen"], "play") << button;
        EXPECT_GT(r.summary["runner"][2].get<float>(), 10.f) << button;
    }
}

// The first level won by the straight ride, then its next-level button by
// name: the game scene loads again on the stored level 1, the second level
// (the catalogue's number 1, LEVEL 2), in front of the start screen; played,
// its straight ride wins it with 32 (as SecondLevel above) and stores 2.
struct NextLevelCase {
    const char* name;
    const char* seconds;
    const char* state;
    const char* screen;
    float handScore;
    int storedAfter;  // settings "level" at the end
};
class SimNextLevel : public ::testing::TestWithParam<NextLevelCase> {};

TEST_P(SimNextLevel, TheNextLevelButtonLoadsTheSecondLevel) {
    const NextLevelCase c = GetParam();
    const SimRun r = Sim(std::string("--seconds ") + c.seconds + " --input " + Quoted(Trace("win_then_next_level.txt")));
    ASSERT_EQ(r.status, 0) << r.err;
    const json& s = r.summary;
    EXPECT_EQ(s["scene"], "scenes/start.json");
    EXPECT_EQ(s["loads"], 2);
    EXPECT_EQ(s["level"], 1);
    EXPECT_EQ(s["settings"]["level"], c.storedAfter);
    EXPECT_EQ(s["state"], c.state);
    EXPECT_EQ(s["screen"], c.screen);
    EXPECT_FLOAT_EQ(s["handScore"].get<float>(), c.handScore);
    EXPECT_EQ(s["ads"]["interstitial"]["shown"], 1) << "the next-level button shows an interstitial first";
    EXPECT_EQ(s["ads"]["banner"]["requested"], 2) << "one banner per level start";
    // Each load of the game scene starts its level: 0, then 1.
    std::vector<int> starts;
    for (const json& e : s["analytics"])
        if (e["name"] == "level_start") starts.push_back(e["value"]);
    EXPECT_EQ(starts, (std::vector<int>{0, 1}));
}

INSTANTIATE_TEST_SUITE_P(
    Trace, SimNextLevel,
    ::testing::Values(NextLevelCase{"BeforeThePlayButton", "40", "Pause", "start", 0.f, 1},
                      NextLevelCase{"PlayedToItsWin", "75", "Win", "levelComplete", 32.f, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadPressCase {
    const char* name;
    const char* trace;
    const char* message;  // after "<file>:"
};
class SimBadPress : public ::testing::TestWithParam<BadPressCase> {};

TEST_P(SimBadPress, NamesTheLineWhenItsFrameComes) {
    const std::string path = WriteTrace(GetParam().trace);
    const SimRun r = Sim("--seconds 2 --input " + Quoted(path));
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(path + ":" + GetParam().message), std::string::npos) << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Traces, SimBadPress,
    ::testing::Values(BadPressCase{"UnknownButton", "# the start screen is up\n30 press PlayButon\n",
                                   "2: no active button named 'PlayButon' on the screen at frame 30 (active buttons: "
                                   "'PlayButton', 'PlayPill', 'SettingsButton')"},
                      // The play button (its pill with it) hides itself once pressed; the ride shows the pause button.
                      BadPressCase{"HiddenButton", "10 press PlayButton\n20 press PlayPill\n",
                                   "2: no active button named 'PlayPill' on the screen at frame 20 (active buttons: 'PauseButton')"},
                      BadPressCase{"NoName", "5 press\n", "1: expected 'FRAME press NAME' with the name of a button's object"},
                      BadPressCase{"Backwards", "5 press A\n3 press B\n",
                                   "2: frame 3 comes after frame 5 of line 1 (frames must not decrease)"}),
    [](const auto& info) { return std::string(info.param.name); });

// Broken scene lists and level lists: the run from the start scene is refused
// and the asset check reports the same, naming file and entry.
struct BrokenListCase {
    const char* name;
    std::function<void(const fs::path& root)> breakIt;
    const char* message;
};
class SimBrokenList : public SimBrokenScene, public ::testing::WithParamInterface<BrokenListCase> {};

TEST_P(SimBrokenList, IsReportedByTheRunAndTheCheck) {
    GetParam().breakIt(root);
    const SimRun r = Sim("--seconds 1", Env());
    EXPECT_EQ(r.status, 1);
    EXPECT_TRUE(r.out.empty()) << r.out;
    EXPECT_NE(r.err.find(GetParam().message), std::string::npos) << r.err;
    const SimRun c = Tool("check", "", Env());
    EXPECT_EQ(c.status, 1) << c.out;
    EXPECT_NE(c.err.find(GetParam().message), std::string::npos) << c.err;
}

void WriteJson(const fs::path& p, const json& j) { std::ofstream(p) << j.dump(1); }

INSTANTIATE_TEST_SUITE_P(
    Assets, SimBrokenList,
    ::testing::Values(
        BrokenListCase{"MissingScene",
                       [](const fs::path& root) {
                           WriteJson(root / "scenes.json",
                                     {{"scenes", {"scenes/start.json", "scenes/game.json", "scenes/menu_v2.json"}}});
                       },
                       "assets: scenes.json: scenes[2]: missing scene \"scenes/menu_v2.json\": no such file under assets/"},
        BrokenListCase{"EmptyLevelList",
                       [](const fs::path& root) {
                           WriteJson(root / "data/levels.json", {{"listOf", "EX_Level"}, {"items", json::array()}});
                       },
                       "assets: scenes/game.json: object 'LevelManager', field EX_LevelManager.levels: the level list is "
                       "empty"},
        BrokenListCase{"MissingLevelTemplate",
                       [](const fs::path& root) {
                           WriteJson(root / "data/levels.json",
                                     {{"listOf", "EX_Level"},
                                      {"items", {{{"level", "levels/level_01.json"}}, {{"level", "levels/level_11.json"}}}}});
                       },
                       "assets: data/levels.json: items[1].level: missing template \"levels/level_11.json\""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// ---------------------------------------------------------------- the ten levels

TEST(Sim, TheCatalogueListsTheTenLevelsInOrder) {
    const json list = json::parse(Slurp(fs::path(TILLRIDER_ASSETS_DIR) / "data/levels.json"));
    ASSERT_EQ(list["items"].size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        char want[32];
        std::snprintf(want, sizeof want, "levels/level_%02zu.json", i + 1);
        EXPECT_EQ(list["items"][i]["level"], want) << i;
    }
}

// Each level won from the start scene by its trace under traces/ (the play
// button, then the level's winning line; the levels' comments spell the lines
// out): within 60 s of game time, and not before 20 s, when the rider is still
// on the track. The pile holds as many notes as the hand score (below 755),
// so the rider ends 0.3 x (pile - 1) up, on the column at the finish place
// (6 units past the finish line), and the win stores the next level number.
// The column lights every step it carries the rider past (all of the tower
// unless the column is shorter than it) and each step it has left is back in
// its place; the two or three it still stands in are pressed in.
struct LevelWinCase {
    const char* name;
    int level;  // the stored level number: the catalogue's entry, LEVEL level + 1
    float handScore, atmCollectedMoney;
    int pile;
    float finishLineZ;
    int steps, lit, underRider;
};
class SimLevelWin : public ::testing::TestWithParam<LevelWinCase> {};

std::string WinTrace(int level) {
    char name[32];
    std::snprintf(name, sizeof name, "level_%02d_win.txt", level + 1);
    return Trace(name);
}

// The multiplier on the label of step n of a level's tower, counted from
// the ground up (placements/multiplier_tower.json): x1 to x3 by halves, x4
// to x10, then by twos.
double TowerMultiplier(int n) {
    if (n <= 0) return 1.0;
    if (n <= 5) return 1.0 + 0.5 * (n - 1);
    if (n <= 12) return n - 2.0;
    return 10.0 + 2.0 * (n - 12);
}

// The reward of a won level: its pile times the highest lit step's multiplier.
long long WinReward(int pile, int lit) { return std::llround(pile * TowerMultiplier(lit)); }

TEST_P(SimLevelWin, ItsTraceWinsIt) {
    const LevelWinCase c = GetParam();
    const std::string args = "--set level=" + std::to_string(c.level) + " --input " + Quoted(WinTrace(c.level));
    const SimRun r = Sim(args + " --seconds 60");
    ASSERT_EQ(r.status, 0) << r.err;
    const json& s = r.summary;
    EXPECT_EQ(s["scene"], "scenes/start.json");
    EXPECT_EQ(s["loads"], 1);
    EXPECT_EQ(s["level"], c.level);
    EXPECT_EQ(s["state"], "Win");
    EXPECT_EQ(s["screen"], "levelComplete");
    EXPECT_EQ(s["settings"]["level"], c.level + 1);
    EXPECT_FLOAT_EQ(s["handScore"].get<float>(), c.handScore);
    EXPECT_FLOAT_EQ(s["atmCollectedMoney"].get<float>(), c.atmCollectedMoney);
    EXPECT_EQ(s["pileCount"], c.pile);
    EXPECT_EQ(s["moneys"], 0);
    ASSERT_EQ(s["runner"].size(), 3u);
    EXPECT_FLOAT_EQ(s["runner"][0].get<float>(), 0.f);
    EXPECT_NEAR(s["runner"][1].get<float>(), 0.3f * static_cast<float>(c.pile - 1), 1e-3f);
    EXPECT_NEAR(s["runner"][2].get<float>(), c.finishLineZ + 6.f, 1e-3f);
    EXPECT_EQ(s["haptics"]["rigid"], 3) << "three stars";
    EXPECT_EQ(s["steps"]["count"], c.steps);
    EXPECT_EQ(s["steps"]["lit"], c.lit);
    EXPECT_EQ(s["steps"]["underRider"], c.underRider);
    EXPECT_EQ(s["steps"]["offPlace"], 0.0);
    EXPECT_EQ(s["reward"], WinReward(c.pile, c.lit)) << "the pile times the highest lit step";
    EXPECT_EQ(s["wallet"], s["reward"]) << "paid into an empty wallet";

    // 20 s in, the same ride is still on its way to the finish line.
    const SimRun early = Sim(args + " --seconds 20");
    ASSERT_EQ(early.status, 0) << early.err;
    EXPECT_EQ(early.summary["state"], "Play");
    EXPECT_EQ(early.summary["pileCount"], 0);
    EXPECT_EQ(early.summary["reward"], 0);
    EXPECT_EQ(early.summary["wallet"], 0);
    EXPECT_LT(early.summary["runner"][2].get<float>(), c.finishLineZ);
}

// Hand scores and deposits follow from the winning lines in the levels'
// comments (level 6's line pays 16 into the machines where the stack's front
// trails the rider's moves; level 10's one money note).
INSTANTIATE_TEST_SUITE_P(
    TenLevels, SimLevelWin,
    ::testing::Values(LevelWinCase{"Level01", 0, 24.f, 16.f, 24, 160.f, 12, 9, 3},
                      LevelWinCase{"Level02", 1, 32.f, 0.f, 32, 160.f, 12, 12, 3},
                      LevelWinCase{"Level03", 2, 168.f, 0.f, 168, 280.f, 52, 52, 2},
                      LevelWinCase{"Level04", 3, 100.f, 0.f, 100, 200.f, 31, 31, 2},
                      LevelWinCase{"Level05", 4, 78.f, 0.f, 78, 220.f, 25, 25, 2},
                      LevelWinCase{"Level06", 5, 88.f, 16.f, 88, 240.f, 28, 28, 2},
                      LevelWinCase{"Level07", 6, 84.f, 0.f, 84, 260.f, 26, 26, 2},
                      LevelWinCase{"Level08", 7, 114.f, 0.f, 114, 300.f, 35, 35, 2},
                      LevelWinCase{"Level09", 8, 175.f, 0.f, 175, 320.f, 54, 54, 2},
                      LevelWinCase{"Level10", 9, 122.f, 2.f, 122, 400.f, 38, 38, 2}),
    [](const auto& info) { return std::string(info.param.name); });

// From the third level on, the careless ride (the default: the first tap and a
// press held straight down the middle) runs into a card and is pushed back
// from it again and again: it never reaches the finish.
class SimCarelessRide : public ::testing::TestWithParam<int> {};

TEST_P(SimCarelessRide, IsHeldBeforeACard) {
    const SimRun r = Sim("--set level=" + std::to_string(GetParam()) + " --seconds 60");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.summary["state"], "Play");
    EXPECT_EQ(r.summary["screen"], "play");
    EXPECT_EQ(r.summary["pileCount"], 0);
    EXPECT_LT(r.summary["runner"][2].get<float>(), 160.f);
    EXPECT_EQ(r.summary["settings"]["level"], GetParam()) << "nothing stored";
}

INSTANTIATE_TEST_SUITE_P(TenLevels, SimCarelessRide, ::testing::Range(2, 10),
                         [](const auto& info) { return "Level" + std::to_string(info.param + 1); });

// The fifth level ridden at x 1.5, between the centre and the right lane,
// where nothing lies: the rider reaches the finish with nothing and loses,
// with the loss's interstitial; nothing is stored. Once the interstitial has
// closed the game scene loads the same level again (the game-over screen's
// replay button lies under the ad until then), and its winning line wins it;
// the level-complete screen's replay button then steps the stored level back
// to the level just won and shows a second interstitial.
struct LoseCase {
    const char* name;
    const char* trace;
    const char* seconds;
    const char* state;
    const char* screen;
    int loads, storedAfter, pile;
    float handScore;
    int interstitials;  // shown
};
class SimLose : public ::testing::TestWithParam<LoseCase> {};

TEST_P(SimLose, DodgingEveryNoteLoses) {
    const LoseCase c = GetParam();
    const SimRun r = Sim(std::string("--set level=4 --seconds ") + c.seconds + " --input " + Quoted(Trace(c.trace)));
    ASSERT_EQ(r.status, 0) << r.err;
    const json& s = r.summary;
    EXPECT_EQ(s["state"], c.state);
    EXPECT_EQ(s["screen"], c.screen);
    EXPECT_EQ(s["loads"], c.loads);
    EXPECT_EQ(s["level"], 4) << "the same level";
    EXPECT_EQ(s["settings"]["level"], c.storedAfter);
    EXPECT_EQ(s["pileCount"], c.pile);
    EXPECT_FLOAT_EQ(s["handScore"].get<float>(), c.handScore);
    EXPECT_EQ(s["ads"]["interstitial"]["shown"], c.interstitials) << "the loss shows an interstitial, so does a replay";
}

INSTANTIATE_TEST_SUITE_P(
    FifthLevel, SimLose,
    ::testing::Values(LoseCase{"Lost", "level_05_dodge.txt", "30", "Lose", "gameOver", 1, 4, 0, 0.f, 1},
                      LoseCase{"WonThenReplayed", "level_05_lose_then_replay.txt", "75", "Win", "levelComplete", 2, 4,
                               78, 78.f, 2}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Sim, ThreeLevelsInARow) {
    // The first and second levels won straight ahead, each next-level button
    // pressed by name, the third (the long finish) won on its line: three loads, one level start
    // each, and the stored number counts up with every win.
    const SimRun r = Sim("--seconds 135 --input " + Quoted(Trace("levels_1_to_3_in_a_row.txt")));
    ASSERT_EQ(r.status, 0) << r.err;
    const json& s = r.summary;
    EXPECT_EQ(s["loads"], 3);
    EXPECT_EQ(s["level"], 2);
    EXPECT_EQ(s["settings"]["level"], 3);
    EXPECT_EQ(s["state"], "Win");
    EXPECT_EQ(s["screen"], "levelComplete");
    EXPECT_FLOAT_EQ(s["handScore"].get<float>(), 168.f);
    EXPECT_EQ(s["pileCount"], 168);
    EXPECT_EQ(s["ads"]["interstitial"]["shown"], 2) << "one per next-level button";
    // Levels 1 and 2 lit 9 and 12 steps, the third 52: each win paid into the wallet.
    EXPECT_EQ(s["reward"], WinReward(168, 52));
    EXPECT_EQ(s["wallet"], WinReward(24, 9) + WinReward(32, 12) + WinReward(168, 52));
    std::vector<int> starts;
    for (const json& e : s["analytics"])
        if (e["name"] == "level_start") starts.push_back(e["value"]);
    EXPECT_EQ(starts, (std::vector<int>{0, 1, 2}));
}

TEST(Sim, APauseHoldsTheRideAndTheLevelStillWins) {
    // Paused by its button from frame 601 to 901 (level_01_pause_resume.txt):
    // the rider stands still through those five seconds, and the ride won
    // after the resume pays what the plain win pays.
    const std::string trace = " --input " + Quoted(Trace("level_01_pause_resume.txt"));
    const SimRun early = Sim("--seconds 11" + trace), late = Sim("--seconds 14" + trace);
    ASSERT_EQ(early.status, 0) << early.err;
    ASSERT_EQ(late.status, 0) << late.err;
    EXPECT_EQ(early.summary["state"], "Play");
    EXPECT_EQ(early.summary["screen"], "paused");
    EXPECT_EQ(early.summary["runner"], late.summary["runner"]);
    EXPECT_GT(early.summary["runner"][2].get<float>(), 10.f) << "it had ridden before the pause";
    const SimRun won = Sim("--seconds 60" + trace);
    ASSERT_EQ(won.status, 0) << won.err;
    EXPECT_EQ(won.summary["state"], "Win");
    EXPECT_EQ(won.summary["pileCount"], 24);
    EXPECT_EQ(won.summary["reward"], WinReward(24, 9));
}

}  // namespace
