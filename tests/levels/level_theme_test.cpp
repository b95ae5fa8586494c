// Level themes: a LevelTheme on a level's root sets the sky (its cameras'
// background), the track's and edges' colours (their renderers' own copies,
// the shared material untouched) and the scene's light, as its named theme
// and its own parts say; a level without one keeps the files' look; bad
// themes are refused naming file and field. Small scenes in a scratch assets
// folder, then the game's ten levels with data/themes.json.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <unistd.h>

#include "levels/level_theme.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/renderer.hpp"
#include "support/game_test.hpp"

namespace {

namespace fs = std::filesystem;

// File colours use only 0 and 1, which floats hold exactly, because the tests compare with
// EXPECT_EQ and no tolerance. They must change together with the JSON the fixture writes.
const glm::vec4 kTrackFile{0.f, 0.f, 1.f, 1.f};  // #0000ff in the scratch materials/track.json
const glm::vec4 kEdgeFile{0.f, 1.f, 0.f, 1.f};   // #00ff00
const glm::vec4 kBeltFile{1.f, 1.f, 0.f, 1.f};   // #ffff00, a material no theme part names
const glm::vec4 kLightScene{1.f, 1.f, 1.f, 1.f};  // the scene's light below: white, 1.5, 0.25
// The hex byte 33 is 51, and 51/255 is 0.2, so the text form in the themes file and this float
// must meet exactly.
const glm::vec4 kNightSky{0.f, 0.f, 0.2f, 1.f};  // "#000033"
const glm::vec4 kNightTrack{0.4f, 0.4f, 0.4f, 1.f};
const glm::vec4 kNightEdge{0.8f, 0.8f, 0.8f, 1.f};
const glm::vec4 kNightLight{0.6f, 0.6f, 1.f, 1.f};

// Makes the parent folders first, since an ofstream does not create them. The stream is a
// temporary that closes at the end of its statement, so the file is complete on return, and
// writing the same path again replaces the old content.
void Write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
}

// Gives each test a fresh engine and a small assets folder on disk. The constructor can already
// use root although it is declared last, because member initialisers run before the constructor's
// body.
class ThemeTest : public support::GameTest {
protected:
    ThemeTest() {
        Write(root / "materials/track.json", R"({"name": "track", "color": [0, 0, 1, 1]})");
        Write(root / "materials/track_edge.json", R"({"name": "track_edge", "color": [0, 1, 0, 1]})");
        Write(root / "materials/belt.json", R"({"name": "belt", "color": [1, 1, 0, 1]})");
        // The two themes differ on purpose: 'day' sets only the sky, so it shows what happens to
        // parts left out, while 'night' sets all six.
        Write(root / "data/themes.json", R"({"listOf": "Theme", "items": [
            {"name": "day", "sky": "#ff8000"},
            {"name": "night", "sky": "#000033", "track": [0.4, 0.4, 0.4, 1], "trackEdge": [0.8, 0.8, 0.8, 1],
             "light": [0.6, 0.6, 1, 1], "intensity": 0.5, "ambient": 0.75}]})");
        engine.GetModule<platform::assets::AssetLibrary>().SetRoot(root);
    }
    // Tests in one process share the same folder name, so each removes it and leaves nothing for
    // the next.
    ~ThemeTest() override { fs::remove_all(root); }

    // A scene with a light and a level whose root has `components` (JSON
    // members, maybe empty): a camera, the track, an edge and a belt.
    bool LoadLevel(const std::string& components) {
        // The components text is spliced between the braces of the level's own "components", so it
        // must be bare members without outer braces; an empty text leaves a valid empty object.
        // The light stands outside the level, so a theme on the level has to reach across the
        // scene to change it.
        const std::string text = R"({"objects": [
            {"name": "Light", "components": {"Light": {"color": [1, 1, 1, 1], "intensity": 1.5, "ambient": 0.25}}},
            {"name": "Level", "components": {)" + components + R"(}, "children": [
                {"name": "Camera", "tag": "MainCamera", "components": {"Camera": {}}},
                {"name": "Ground", "components": {"MeshRenderer": {"material": "materials/track.json"}}},
                {"name": "EdgeL", "components": {"MeshRenderer": {"material": "materials/track_edge.json"}}},
                {"name": "Belt", "components": {"MeshRenderer": {"material": "materials/belt.json"}}}]}]})";
        // The scene is built from memory, but the material and theme paths inside it still resolve
        // against the scratch root.
        const int index = engine.scenes().AddScene("Game_Scene", platform::assets::SceneTextBuilder("game.json", text));
        return engine.scenes().LoadScene(index);
    }
    // Reads the errors of the latest scene load, so call it after LoadLevel and before another
    // load.
    std::string Errors() {
        return platform::assets::JoinErrors(engine.GetModule<platform::assets::AssetLibrary>().lastSceneErrors());
    }
    // A missing object fails the test and gives -1 in each channel, a value no expected colour
    // has, instead of reading through null. The object itself must carry a MeshRenderer.
    glm::vec4 Colour(const char* object) {
        platform::GameObject* go = engine.Find(object);
        EXPECT_NE(go, nullptr) << object;
        return go ? go->GetComponent<platform::MeshRenderer>()->sharedMaterial()->color : glm::vec4(-1.f);
    }
    // Sky and Sun use what they find without a null check, so they are only for a scene that has
    // loaded. LoadLevel's scene has one camera and one light, which leaves no doubt about which is
    // found.
    glm::vec4 Sky() { return engine.FindObjectOfType<platform::Camera>()->backgroundColor; }
    platform::Light& Sun() { return *engine.FindObjectOfType<platform::Light>(); }

    // The process id keeps test programs running at the same time out of each other's folders.
    fs::path root = fs::temp_directory_path() / ("tillrider_themes_" + std::to_string(::getpid()));
};

// ---------------------------------------------------------------- applied

struct LookCase {
    // Becomes part of the test's name, so it may hold only letters and digits and must be unique
    // within the suite.
    const char* name;
    const char* components;  // on the level's root
    // The values expected after loading, whether they come from the theme or were left as the
    // files and scene had them.
    glm::vec4 sky, track, edge, light;
    float intensity, ambient;
};

// gtest finds this by argument-dependent lookup and prints the case's name in its output instead
// of the struct's raw bytes.
void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }

class ThemeLooks : public ThemeTest, public ::testing::WithParamInterface<LookCase> {};

TEST_P(ThemeLooks, SetTheSkyTrackAndLightAsNamed) {
    const LookCase& c = GetParam();
    // Has to be an ASSERT: after a refused load the helpers below would read a camera and light
    // that are not there.
    ASSERT_TRUE(LoadLevel(c.components)) << Errors();
    EXPECT_EQ(Sky(), c.sky);
    EXPECT_EQ(Colour("Ground"), c.track);
    EXPECT_EQ(Colour("EdgeL"), c.edge);
    EXPECT_EQ(Colour("Belt"), kBeltFile) << "a material no part names keeps its colour";
    EXPECT_EQ(Sun().color, c.light);
    EXPECT_FLOAT_EQ(Sun().intensity, c.intensity);
    EXPECT_FLOAT_EQ(Sun().ambient, c.ambient);
    // The tint is the renderer's own copy: the material file's value, shared
    // by every level, is what it was.
    std::vector<platform::assets::AssetError> errors;
    std::string why;
    auto& lib = engine.GetModule<platform::assets::AssetLibrary>();
    // Loads the file by path after the theme was applied. In the 'Named' case the ground is grey
    // 0.4 by now, and a tint written into the shared material would show up here in place of blue.
    EXPECT_EQ(lib.LoadMaterial("materials/track.json", errors, why)->color, kTrackFile);
    EXPECT_EQ(lib.LoadMaterial("materials/track_edge.json", errors, why)->color, kEdgeFile);
}

// Taken from a default Camera, not written out, because the scene's camera sets no fields; the
// expectation then follows the engine's default.
const glm::vec4 kDefaultSky = platform::Camera{}.backgroundColor;
// This is "#ff8000": hex 80 is 128, and 128/255 is about 0.502, so writing 0.5 here would fail the
// exact comparison.
const glm::vec4 kOrange{1.f, 128.f / 255.f, 0.f, 1.f};

// The cases fix the order of precedence: the component's own part, then the named theme, then what
// the files say. In NamedWithItsOwnParts the light is the component's red, the intensity 0.5 still
// comes from 'night', and the ambient of 0 counts as set, so it replaces 0.75 and is not taken for
// a part left out.
INSTANTIATE_TEST_SUITE_P(
    Levels, ThemeLooks,
    ::testing::Values(
        LookCase{"NoTheme", "", kDefaultSky, kTrackFile, kEdgeFile, kLightScene, 1.5f, 0.25f},
        LookCase{"Named", R"("LevelTheme": {"themes": "data/themes.json", "theme": "night"})", kNightSky, kNightTrack,
                 kNightEdge, kNightLight, 0.5f, 0.75f},
        LookCase{"NamedWithItsOwnParts",
                 R"("LevelTheme": {"themes": "data/themes.json", "theme": "night", "light": "#ff0000", "ambient": 0})",
                 kNightSky, kNightTrack, kNightEdge, {1.f, 0.f, 0.f, 1.f}, 0.5f, 0.f},
        LookCase{"APartialThemeLeavesTheRest", R"("LevelTheme": {"themes": "data/themes.json", "theme": "day"})", kOrange,
                 kTrackFile, kEdgeFile, kLightScene, 1.5f, 0.25f},
        LookCase{"OwnPartsWithoutAName", R"("LevelTheme": {"track": "#ff8000", "intensity": 2})", kDefaultSky, kOrange,
                 kEdgeFile, kLightScene, 2.f, 0.25f},
        LookCase{"AnInlineList",
                 R"("LevelTheme": {"themes": [{"name": "x", "trackEdge": [0, 0, 0, 1]}], "theme": "x"})", kDefaultSky,
                 kTrackFile, {0.f, 0.f, 0.f, 1.f}, kLightScene, 1.5f, 0.25f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- refused

struct BadCase {
    const char* name;
    const char* components;  // on the level's root
    // Null keeps the good themes file that the fixture wrote.
    const char* themesFile;  // replaces data/themes.json when set
    // Both texts are searched for as substrings, so the rest of the error's wording may change
    // freely.
    const char* says;        // in the scene's error text
    const char* where;       // and this too (file, JSON path or field)
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

class BadThemes : public ThemeTest, public ::testing::WithParamInterface<BadCase> {};

TEST_P(BadThemes, AreRefusedNamingFileAndField) {
    const BadCase& c = GetParam();
    // Must come before LoadLevel, which reads the themes file while building the scene.
    if (c.themesFile) Write(root / "data/themes.json", c.themesFile);
    EXPECT_FALSE(LoadLevel(c.components));
    const std::string errors = Errors();
    EXPECT_NE(errors.find(c.says), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.where), std::string::npos) << errors;
    EXPECT_EQ(engine.Find("Level"), nullptr) << "a refused scene is not started";
}

// A correct reference to 'day', used by the cases that replace the themes file, so that the file's
// content is the only thing left to refuse.
constexpr const char* kNamed = R"("LevelTheme": {"themes": "data/themes.json", "theme": "day"})";

// Where an error points depends on where the fault lies. A bad value in the file is placed by file
// and index, as in items[0].sky, while a fault of the list as a whole, such as a repeated or
// missing name, is placed at the component's themes field. Channels count from 0, so the -0.1 in
// [0, 0, -0.1, 1] is channel 2.
INSTANTIATE_TEST_SUITE_P(
    Levels, BadThemes,
    ::testing::Values(
        BadCase{"UnknownName", R"("LevelTheme": {"themes": "data/themes.json", "theme": "dawn"})", nullptr,
                "no theme named 'dawn' in the themes list (its themes: 'day', 'night')", "field LevelTheme.theme"},
        BadCase{"NameWithoutList", R"("LevelTheme": {"theme": "day"})", nullptr,
                "names theme 'day' but the themes list is empty", "object 'Level'"},
        BadCase{"ChannelAboveOne", R"("LevelTheme": {"sky": [1.2, 0, 0, 1]})", nullptr, "colour channel 0 is 1.2",
                "LevelTheme.sky"},
        BadCase{"NegativeChannel", R"("LevelTheme": {"light": [0, 0, -0.1, 1]})", nullptr, "colour channel 2 is -0.1",
                "LevelTheme.light"},
        BadCase{"ThreeNumbers", R"("LevelTheme": {"track": [1, 1, 1]})", nullptr, "expected a list of 4 numbers",
                "LevelTheme.track"},
        BadCase{"NotAHexColour", R"("LevelTheme": {"trackEdge": "#12345"})", nullptr, "is not \"#rrggbb\"",
                "LevelTheme.trackEdge"},
        BadCase{"AmbientAboveOne", R"("LevelTheme": {"ambient": 1.5})", nullptr, "expected a number from 0 to 1",
                "LevelTheme.ambient"},
        BadCase{"IntensityAText", R"("LevelTheme": {"intensity": "bright"})", nullptr, "expected a number",
                "LevelTheme.intensity"},
        BadCase{"BadColourInTheThemesFile", kNamed,
                R"({"listOf": "Theme", "items": [{"name": "day", "sky": [0, 2, 0, 1]}]})", "colour channel 1 is 2",
                "data/themes.json: items[0].sky"},
        BadCase{"UnknownPartInTheThemesFile", kNamed,
                R"({"listOf": "Theme", "items": [{"name": "day", "fog": "#ffffff"}]})", "fog", "data/themes.json"},
        BadCase{"TwoThemesOfOneName", kNamed,
                R"({"listOf": "Theme", "items": [{"name": "day"}, {"name": "day", "sky": "#000000"}]})",
                "two themes are named 'day'", "field LevelTheme.themes"},
        BadCase{"ThemeWithoutName", kNamed,
                R"({"listOf": "Theme", "items": [{"name": "day"}, {"sky": "#000000"}]})", "a theme has no name",
                "field LevelTheme.themes"}),
    [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------- the game's levels

class GameLevelThemes : public support::GameTest {
protected:
    // Uses the application's real assets and writes nothing there, unlike the scratch folder
    // above.
    GameLevelThemes() { engine.GetModule<platform::assets::AssetLibrary>().SetRoot(platform::assets::DefaultAssetsRoot()); }
    // A failed load is recorded but does not stop the caller, so each caller must assert that the
    // result is not null.
    platform::GameObject* LoadTemplate(const std::string& path) {
        std::vector<platform::assets::AssetError> errors;
        std::string why;
        platform::GameObject* t = engine.GetModule<platform::assets::AssetLibrary>().LoadTemplate(path, errors, why);
        EXPECT_NE(t, nullptr) << why << platform::assets::JoinErrors(errors);
        return t;
    }
};

// The ten levels share five themes, each a look of its own, and a copy of a
// level shows its theme's sky, track and light.
TEST_F(GameLevelThemes, TenLevelsShowFiveThemes) {
    std::set<std::string> names;
    // Held as tuples because a std::set needs an ordering, which glm vectors do not have.
    std::set<std::tuple<float, float, float>> skies;
    for (int n = 1; n <= 10; ++n) {
        char path[40];
        // Pads to two digits, giving level_01 up to level_10; the longest path is 20 characters
        // and fits the buffer with its terminator.
        std::snprintf(path, sizeof path, "levels/level_%02d.json", n);
        platform::GameObject* level = LoadTemplate(path);
        ASSERT_NE(level, nullptr);
        const LevelTheme* lt = level->GetComponent<LevelTheme>();
        ASSERT_NE(lt, nullptr) << path << " has no LevelTheme";
        // The expected values come from the level's own theme list, so the colours in the data can
        // change without touching this test.
        const Theme* theme = LevelTheme::Find(lt->themes, lt->theme);
        ASSERT_NE(theme, nullptr) << path << ": " << lt->theme;
        names.insert(theme->name);
        skies.insert({theme->sky.value.r, theme->sky.value.g, theme->sky.value.b});
        // The comparisons below mean something only for parts the theme really sets.
        ASSERT_TRUE(theme->sky.set && theme->track.set && theme->light.set) << theme->name << " leaves a part out";

        // The light has to exist before the level is copied: the theme is applied during
        // Instantiate, and the checks follow with no frame run in between.
        platform::GameObject& light = engine.CreateGameObject("Light");
        platform::Light& sun = *light.AddComponent<platform::Light>();
        platform::GameObject& copy = engine.Instantiate(*level);
        const platform::Camera* cam = copy.GetComponentInChildren<platform::Camera>(true);
        ASSERT_NE(cam, nullptr);
        EXPECT_EQ(cam->backgroundColor, theme->sky.value) << path;
        EXPECT_EQ(sun.color, theme->light.value) << path;
        int tracks = 0;
        std::vector<platform::Renderer*> renderers;
        copy.GetComponentsInChildren(renderers, true);
        // Picks the track's renderers by material name, which the tinted copy must therefore keep
        // from the original.
        for (platform::Renderer* r : renderers)
            if (r->sharedMaterial()->name == "track") {
                ++tracks;
                EXPECT_EQ(r->sharedMaterial()->color, theme->track.value) << path;
            }
        // Without this count, a level with no track renderer would pass the loop unchecked.
        EXPECT_GE(tracks, 1) << path << " draws no track";
        // Both go at once so that the next round's theme finds only its own light, not one left
        // from this level.
        engine.DestroyImmediate(&copy);
        engine.DestroyImmediate(&light);
    }
    // Ten inserts collapse to the distinct names, and the same count of skies shows that no two
    // themes look alike there.
    EXPECT_EQ(names.size(), 5u);
    EXPECT_EQ(skies.size(), 5u) << "two themes share a sky";
}

// The 'day' theme is the files' own look, so levels 1 and 2 look as they did
// before themes and as a level without one does.
TEST_F(GameLevelThemes, DayIsTheFilesOwnLook) {
    platform::GameObject* level = LoadTemplate("levels/level_01.json");
    ASSERT_NE(level, nullptr);
    // Looks the entry up by its literal name, so the check does not depend on which theme level 1
    // picks.
    const Theme* day = LevelTheme::Find(level->GetComponent<LevelTheme>()->themes, "day");
    ASSERT_NE(day, nullptr);
    std::vector<platform::assets::AssetError> errors;
    std::string why;
    auto& lib = engine.GetModule<platform::assets::AssetLibrary>();
    // The sky and light are compared with default-built components and the track with its material
    // files, so a change to any of these defaults needs the same change in the 'day' theme.
    EXPECT_EQ(day->sky.value, platform::Camera{}.backgroundColor);
    EXPECT_EQ(day->track.value, lib.LoadMaterial("materials/track.json", errors, why)->color);
    EXPECT_EQ(day->trackEdge.value, lib.LoadMaterial("materials/track_edge.json", errors, why)->color);
    EXPECT_EQ(day->light.value, platform::Light{}.color);
    EXPECT_FLOAT_EQ(day->ambient.value, platform::Light{}.ambient);
    EXPECT_FLOAT_EQ(day->intensity.value, platform::Light{}.intensity);
}

}  // namespace
