// `tillrider check` underneath: which files count as what, and the report.
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "asset_test_fixture.hpp"
#include "platform/assets/asset_check.hpp"
#include "probe_component.hpp"

namespace probe {
namespace {

using platform::assets::CheckAssets;

TEST(AssetCheck, GoodFilesPassWithASummary) {
    platform::log::SetEnabled(false);
    const auto r = CheckAssets(DataDir(), {"scenes/good.json", "scenes/small.json", "materials/gold.json", "levels/level_01.json"});
    platform::log::SetEnabled(true);
    EXPECT_TRUE(r.errors.empty()) << platform::assets::JoinErrors(r.errors);
    EXPECT_EQ(r.scenes, 2u);
    EXPECT_EQ(r.materials, 1u);
    EXPECT_EQ(r.templates, 1u);
    EXPECT_EQ(r.Summary(), "assets: 4 files checked (1 template, 2 scenes, 1 material, 0 scene lists), no problems");
}

TEST(AssetCheck, WholeFolderFindsEveryBrokenFile) {
    platform::log::SetEnabled(false);
    const auto r = CheckAssets(DataDir(), {});
    platform::log::SetEnabled(true);
    EXPECT_EQ(r.files(), 17u);  // 9 templates and levels, 3 scenes, 3 materials, 1 list, 1 placement preset
    EXPECT_EQ(r.presets, 1u);
    EXPECT_EQ(r.sceneLists, 1u);
    std::set<std::string> files;
    for (const auto& e : r.errors) files.insert(e.file);
    // The broken scene, the template with a bad field, the template cycle and
    // the material cycle; the scene list itself is fine (it names existing files).
    EXPECT_EQ(files, (std::set<std::string>{"materials/loop_a.json", "materials/loop_b.json", "scenes/broken.json",
                                            "templates/bad_field.json", "templates/cycle_a.json", "templates/cycle_b.json"}))
        << platform::assets::JoinErrors(r.errors);
    EXPECT_NE(r.Summary().find("problems in 6 files"), std::string::npos) << r.Summary();
}

TEST(AssetCheck, PathsOutsideOrMissingAreErrors) {
    const auto r = CheckAssets(DataDir(), {"../secret.json", "scenes/nothing.json", "/"});
    ASSERT_EQ(r.errors.size(), 3u);
    EXPECT_EQ(r.errors[0].message, "\"../secret.json\": path is outside assets/ (\"..\" leaves the assets folder)");
    EXPECT_NE(r.errors[1].message.find("no such file or folder"), std::string::npos);
    EXPECT_EQ(r.errors[2].message.rfind("\"/\" is outside assets/", 0), 0u) << r.errors[2].message;
    EXPECT_EQ(r.files(), 0u);
}

TEST(AssetCheck, PathOnDiskInsideTheAssetsFolder) {
    const auto r = CheckAssets(DataDir(), {DataDir() + "/templates/coin.json"});
    EXPECT_TRUE(r.errors.empty()) << platform::assets::JoinErrors(r.errors);
    EXPECT_EQ(r.templates, 1u);
}

// sounds/: every file is a sound or the cue table; a file there that is not
// audio and a cue naming a missing sound are problems naming file and field.
TEST(AssetCheck, SoundsAndTheCueTable) {
    namespace fs = std::filesystem;
    const fs::path root = fs::temp_directory_path() / ("tillrider_check_sounds_" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root / "sounds");
    fs::copy_file(fs::path(TILLRIDER_ASSETS_DIR) / "sounds/button_click.wav", root / "sounds/click.wav");
    std::ofstream(root / "sounds/notes.txt") << "not a sound";
    std::ofstream(root / "sounds/cues.json")
        << R"({"cues": {"click": {"sound": "sounds/click.wav"}, "tick": {"sound": "sounds/tick.wav"}}})";
    const auto r = CheckAssets(root, {});
    EXPECT_EQ(r.sounds, 2u);
    EXPECT_EQ(r.cueTables, 1u);
    ASSERT_EQ(r.errors.size(), 2u) << platform::assets::JoinErrors(r.errors);
    EXPECT_EQ(r.errors[0].ToString().rfind("assets: sounds/cues.json: field cues.tick.sound: \"sounds/tick.wav\": no such sound file", 0), 0u)
        << r.errors[0].ToString();
    EXPECT_EQ(r.errors[1].ToString().rfind("assets: sounds/notes.txt: not a sound file", 0), 0u) << r.errors[1].ToString();
    EXPECT_NE(r.Summary().find("2 sounds, 1 cue table"), std::string::npos) << r.Summary();
    fs::remove_all(root);
}

}  // namespace
}  // namespace probe
