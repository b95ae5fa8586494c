// The cue table: the game's own loads, and every mistake a designer can make
// is reported with the file and the field.
#include "platform/audio/cue_table.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace platform::audio;

// Loads cue tables from disk and checks both outcomes. The shipped table must load with one sound
// in the bank for each file it lists, and a table with a single mistake must be refused with a
// single problem naming file, field and reason. The refusals are rows of BadTable: the fixture
// builds a scratch sounds folder, the test writes the row's JSON into it, and LoadCueTable runs on
// the result. The pitch rule is checked apart, without any files.
TEST(CueTable, TheGamesTableLoadsWithEverySound) {
    CueTable t;
    std::vector<SoundData> bank;
    std::vector<TableProblem> problems;
    ASSERT_TRUE(LoadCueTable(TILLRIDER_ASSETS_DIR, kCueTablePath, t, bank, problems))
        << (problems.empty() ? "" : problems[0].file + ": " + problems[0].field + ": " + problems[0].message);
    EXPECT_EQ(bank.size(), t.files.size());
    ASSERT_GE(t.FindCue("collect"), 0);
    const CueDef& collect = t.cues[static_cast<size_t>(t.FindCue("collect"))];
    EXPECT_GT(collect.pitch.Rate(3), collect.pitch.Rate(0)) << "the collect tick climbs along a run";
    EXPECT_NE(t.SceneMusic("game"), nullptr);
}

TEST(PitchRule, ClimbsBySemitonesUpToItsSteps) {
    PitchRule r{1.f, 1.f, 12, 0.5f};
    EXPECT_FLOAT_EQ(r.Rate(0), 1.f);
    // Twelve semitones are an octave, so the rate doubles: 2^(12/12) = 2. Step 40 is held at 12
    // and gives the same.
    EXPECT_NEAR(r.Rate(12), 2.f, 1e-5);
    EXPECT_NEAR(r.Rate(40), 2.f, 1e-5) << "held at its top step";
}

struct BadTable {
    // Also becomes the test's name, so it may hold only letters, digits and underscores.
    const char* name;
    const char* json;  // sounds/cues.json of a scratch folder that also has sounds/ok.wav and sounds/text.wav
    const char* file;  // the file the problem names
    // Dotted path of the faulty entry, such as cues.tick.sound; empty when the file as a whole
    // cannot be read as JSON.
    const char* field;
    const char* says;
};

class CueTableRefuses : public ::testing::TestWithParam<BadTable> {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Cases within one process reuse the name, which works because TearDown removes the folder
        // after each.
        root_ = fs::temp_directory_path() / ("tillrider_cues_" + std::to_string(getpid()));
        fs::create_directories(root_ / "sounds");
        // The unnamed stream is closed at the end of the statement, so the text is on disk before
        // anything loads it.
        std::ofstream(root_ / "sounds/text.wav") << "not a sound";
        fs::copy_file(fs::path(TILLRIDER_ASSETS_DIR) / "sounds/button_click.wav", root_ / "sounds/ok.wav",
                      fs::copy_options::overwrite_existing);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_P(CueTableRefuses, NamingFileAndField) {
    std::ofstream(root_ / "sounds/cues.json") << GetParam().json;
    CueTable t;
    std::vector<SoundData> bank;
    std::vector<TableProblem> problems;
    EXPECT_FALSE(LoadCueTable(root_, "sounds/cues.json", t, bank, problems));
    // Exactly one: a mistake must not set off follow-up reports. The assert also guards the
    // indexing below.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].file, GetParam().file);
    EXPECT_EQ(problems[0].field, GetParam().field);
    EXPECT_NE(problems[0].message.find(GetParam().says), std::string::npos) << problems[0].message;
}

// Faults in a sound file are reported against cues.json and the cue's field, since that is where
// the designer must look. In OutsideSounds the path itself is refused, and NotJson breaks off in
// mid-object, so it has no field to name.
INSTANTIATE_TEST_SUITE_P(
    CueTable, CueTableRefuses,
    ::testing::Values(
        BadTable{"MissingFile", R"({"cues": {"tick": {"sound": "sounds/gone.wav"}}})", "sounds/cues.json",
                 "cues.tick.sound", "no such sound file"},
        BadTable{"NoSound", R"({"cues": {"tick": {"volume": 0.5}}})", "sounds/cues.json", "cues.tick.sound",
                 "no sound named"},
        BadTable{"NotAudio", R"({"cues": {"tick": {"sound": "sounds/text.wav"}}})", "sounds/cues.json",
                 "cues.tick.sound", "not a RIFF/WAVE"},
        BadTable{"OutsideSounds", R"({"cues": {"tick": {"sound": "../secret.wav"}}})", "sounds/cues.json",
                 "cues.tick.sound", "under sounds/"},
        BadTable{"UnknownKey", R"({"cues": {"tick": {"sound": "sounds/ok.wav", "loud": 1}}})",
                 "sounds/cues.json", "cues.tick.loud", "unknown key"},
        BadTable{"VolumeRange", R"({"cues": {"tick": {"sound": "sounds/ok.wav", "volume": 2}}})",
                 "sounds/cues.json", "cues.tick.volume", "outside 0..1"},
        BadTable{"PitchSteps", R"({"cues": {"tick": {"sound": "sounds/ok.wav", "pitch": {"steps": 1.5}}}})",
                 "sounds/cues.json", "cues.tick.pitch.steps", "whole number"},
        BadTable{"SceneWithoutLoop", R"({"cues": {}, "music": {}, "scenes": {"game": "ride"}})",
                 "sounds/cues.json", "scenes.game", "no music loop in \"music\" named \"ride\""},
        BadTable{"NoCues", R"({"music": {}})", "sounds/cues.json", "cues", "must be an object"},
        BadTable{"NotJson", R"({"cues": )", "sounds/cues.json", "", "not a JSON object"},
        BadTable{"Crossfade", R"({"cues": {}, "crossfade": -1})", "sounds/cues.json", "crossfade",
                 "outside"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
