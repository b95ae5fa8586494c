// The simulator's "sounds": the cues a run played, counted per cue of the
// cue table, from the game's own events. A won first level hears a tick per
// note taken, a chime per step lit and one fanfare; a lost fifth level its
// card and one low tone; the stored sound switch off plays nothing; and the
// counts are the same on every run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "support/tool_run.hpp"

namespace {

using nlohmann::json;

json Sim(const std::string& args) {
    const support::ToolRun r = support::RunTool("sim " + args);
    EXPECT_EQ(r.status, 0) << r.err;
    return json::parse(r.out, nullptr, false);
}

std::string Trace(const std::string& name) {
    return "'" + std::string(TILLRIDER_TEST_DIR) + "/app/traces/" + name + "'";
}

TEST(SimSounds, AWonFirstLevelHearsEveryNoteEveryStepAndOneFanfare) {
    const json s = Sim("--seconds 40 --input " + Trace("level_01_win.txt"));
    ASSERT_TRUE(s.is_object());
    ASSERT_EQ(s["state"], "Win");
    const json& sounds = s["sounds"];
    EXPECT_EQ(sounds["collect"], s["haptics"]["soft"])
        << "one tick per note taken (every take of this run joined the stack)";
    EXPECT_EQ(sounds["step"], s["highestStep"]) << "one chime per multiplier step lit";
    EXPECT_EQ(sounds["win"], 1);
    EXPECT_EQ(sounds["lose"], 0);
    EXPECT_EQ(sounds["button"], 1) << "the play button's click";
    EXPECT_GE(sounds["gateUp"], 1);
    EXPECT_GE(sounds["atm"], 1);
    EXPECT_EQ(Sim("--seconds 40 --input " + Trace("level_01_win.txt"))["sounds"], sounds)
        << "the counts are the run's, every time";
}

TEST(SimSounds, ALostLevelHearsItsCardAndOneLowTone) {
    const json s = Sim("--set level=4 --seconds 60 --input " + Trace("level_05_lose_then_replay.txt"));
    ASSERT_TRUE(s.is_object());
    EXPECT_GT(s["notesLost"]["card"], 0);
    EXPECT_GE(s["sounds"]["card"], 1);
    EXPECT_EQ(s["sounds"]["lose"], 1);
    EXPECT_EQ(s["sounds"]["win"], 0);
}

TEST(SimSounds, TheStoredSoundSwitchOffPlaysNothing) {
    const json s = Sim("--seconds 40 --set SoundActive=0 --input " + Trace("level_01_win.txt"));
    ASSERT_TRUE(s.is_object());
    ASSERT_EQ(s["state"], "Win");
    ASSERT_FALSE(s["sounds"].empty());
    for (const auto& [cue, plays] : s["sounds"].items()) EXPECT_EQ(plays, 0) << cue;
}

}  // namespace
