// The level catalogue: the level start from the stored "level" (inside the
// list, past its end, below 0), the list operations and their log lines, and
// the level list as a data asset (one file, inline, bad entries). The levels
// are the ten small templates of tests/levels/data: level n holds one child
// at z n, so the copy in the scene says which level was started.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "analytics/analytics_manager.hpp"
#include "levels/ex_level_manager.hpp"
#include "levels/level_data_so.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/services/recording_analytics.hpp"
#include "platform/services/simulated_ads.hpp"
#include "services/ads_manager.hpp"
#include "support/game_test.hpp"
#include "support/temp_dir.hpp"

namespace {

// Root of the test assets. The tests set it on the asset library and then name files relative to
// it, such as data/ten.json or levels/level_05.json.
constexpr const char* kData = TILLRIDER_TEST_DIR "/levels/data";

// Fixture for the whole suite. A test first writes its settings, then calls LoadCatalogue, which
// builds a scene around one EX_LevelManager, and then steps a frame. Loading alone starts no
// level: the stored "level" is read and the copy made in the first frame, so settings, time scale
// or list can still be changed between the two. Afterwards StartedLevels reads the result from the
// scene, LevelEvents from the recorded analytics and Errors from the asset library.
class CatalogueTest : public support::GameTest {
protected:
    CatalogueTest() {
        engine.GetModule<platform::assets::AssetLibrary>().SetRoot(kData);
        // Services takes ownership of the recorder; the member is only a view of it for
        // LevelEvents.
        analytics = &platform::Services::Install(std::make_unique<platform::RecordingAnalytics>());
        platform::GameObject& reporter = engine.CreateGameObject("Analytics");
        reporter.AddComponent<AnalyticsManager>();
        // Loading a scene removes the objects of the one before, so the reporter has to be kept
        // out of that or no level event would be recorded after LoadCatalogue.
        engine.DontDestroyOnLoad(reporter);
    }
    // The level events of the run, as "name param=value".
    std::vector<std::string> LevelEvents() const {
        // Only events with an integer value are listed, in the order they were sent. Events of
        // other kinds are skipped, so they cannot disturb an exact comparison of the list.
        std::vector<std::string> out;
        for (const auto& e : analytics->events())
            if (e.kind == platform::RecordingAnalytics::ValueKind::Int)
                out.push_back(e.name + " " + e.parameter + "=" + std::to_string(e.intValue));
        return out;
    }

    // A game scene holding only the catalogue with `levels` (JSON text) as its list.
    bool LoadCatalogue(const std::string& levels) {
        // The argument is pasted in as raw JSON, so a file name needs its own quotes:
        // "data/ten.json" with them names a list file, while [] or [{...}] is an inline list.
        const std::string text =
            R"({"objects": [{"name": "LevelManager", "components": {"EX_LevelManager": {"levels": )" + levels + "}}}]}";
        const int index = engine.scenes().AddScene("Game_Scene", platform::assets::SceneTextBuilder("game.json", text));
        // A refused scene returns here with `catalogue` unchanged, which is null when this is the
        // test's first load. The reason is then in Errors().
        if (!engine.scenes().LoadScene(index)) return false;
        catalogue = engine.FindObjectOfType<EX_LevelManager>();
        return catalogue != nullptr;
    }
    std::string Errors() const {
        // This helper is const, so the engine is const here too; the cast lets it reach the
        // module, from which it only reads the errors of the last scene load.
        return platform::assets::JoinErrors(
            const_cast<platform::Engine&>(engine).GetModule<platform::assets::AssetLibrary>().lastSceneErrors());
    }
    // The z of the marker of every level copy in the scene (the level numbers started).
    std::vector<int> StartedLevels() const {
        // A level copy is recognised by its shape: a root object whose name ends in " (Clone)"
        // with exactly one child. That child's z is the level number, so a copy of level 3 gives
        // 3. A template with a second child would no longer be counted.
        std::vector<int> out;
        for (platform::GameObject* go : engine.AllGameObjects())
            if (!go->transform().parent() && go->name.ends_with(" (Clone)") && go->transform().childCount() == 1)
                out.push_back(static_cast<int>(go->transform().children()[0]->position().z));
        return out;
    }

    // Not owned, and valid only until the next scene load, which destroys the component. Tests
    // that load again look the manager up anew.
    EX_LevelManager* catalogue = nullptr;
    platform::RecordingAnalytics* analytics = nullptr;
};

// ---------------------------------------------------------------- level start

struct StartCase {
    const char* name;
    bool stored;      // "level" is set
    int level;        // its value
    int number;       // currentLevelNumber after the start
    int index;        // the level started, -1: any of the ten
    int storedAfter;  // "level" in the store after the start (the start writes nothing)
};

// Adding the parameter interface to the shared fixture gives the table-driven tests the same
// helpers as the plain ones.
class CatalogueStart : public CatalogueTest, public ::testing::WithParamInterface<StartCase> {};

// Traced for "Twelve": the store holds 12 and the list has 10 levels, so currentLevelNumber is 12,
// the copy is one of levels 0 to 9, both analytics events carry 12 and the store still holds 12.
// For "BelowZero", -4 is played and reported as 0 while the store keeps -4.
TEST_P(CatalogueStart, StartsTheLevelOfTheStoredNumber) {
    const StartCase c = GetParam();
    // "Absent" leaves the key unset, which is a different path from a stored 0.
    if (c.stored) engine.settings().SetInt("level", c.level);
    ASSERT_TRUE(LoadCatalogue(R"("data/ten.json")")) << Errors();
    ASSERT_EQ(catalogue->LevelCount(), 10);
    // Without this the check for a scale of 1 at the end could pass although the start had done
    // nothing.
    engine.time().SetTimeScale(0.f);  // the start sets it back to 1
    Frames(1);
    EXPECT_EQ(catalogue->currentLevelNumber, c.number);
    const std::vector<int> started = StartedLevels();
    ASSERT_EQ(started.size(), 1u);
    // The exact level is known only inside the list. The range checks below hold for each case and
    // are the only ones on a random pick.
    if (c.index >= 0) {
        EXPECT_EQ(started[0], c.index);
    }
    EXPECT_GE(started[0], 0);
    EXPECT_LT(started[0], 10);
    // The manager's own index must agree with the copy really in the scene, which matters most
    // when the pick was random.
    EXPECT_EQ(catalogue->CurrentLevelIndex(), started[0]);
    ASSERT_NE(catalogue->CurrentLevel(), nullptr);
    EXPECT_EQ(engine.settings().GetInt("level", 0), c.storedAfter);
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.f);
    // Analytics hears the number played (past the end too), then the level start.
    const std::string n = std::to_string(c.number);
    // The whole list is compared, so an extra, missing or swapped integer event fails as well as a
    // wrong number.
    EXPECT_EQ(LevelEvents(), (std::vector<std::string>{"level number level_number=" + n,
                                                       std::string(platform::AnalyticsSdk::kEventLevelStart) +
                                                           " level_num=" + n}));
}

INSTANTIATE_TEST_SUITE_P(
    TenLevels, CatalogueStart,
    ::testing::Values(StartCase{"Absent", false, 0, 0, 0, 0}, StartCase{"Three", true, 3, 3, 3, 3},
                      StartCase{"Last", true, 9, 9, 9, 9},
                      // Past the end: a random level, the number keeps counting.
                      StartCase{"Twelve", true, 12, 12, -1, 12},
                      StartCase{"JustPastTheLast", true, 10, 10, -1, 10},
                      // A damaged store: the first level as number 0; the store is left alone.
                      StartCase{"BelowZero", true, -4, 0, 0, -4}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CatalogueTest, PastTheEndThePickComesFromTheSeededRandomNumbers) {
    // The same seed picks the same level; the seeds between them reach many levels.
    std::set<int> picked;
    for (unsigned seed = 1; seed <= 40; ++seed) {
        std::vector<int> runs;
        for (int run = 0; run < 2; ++run) {
            ResetSingletonsForTests();
            platform::Engine e;
            e.GetModule<platform::assets::AssetLibrary>().SetRoot(kData);
            e.settings().SetInt("level", 12);
            e.random().InitState(seed);
            const int index = e.scenes().AddScene(
                "Game_Scene", platform::assets::SceneTextBuilder(
                                  "game.json", R"({"objects": [{"components": {"EX_LevelManager": {"levels": "data/ten.json"}}}]})"));
            ASSERT_TRUE(e.scenes().LoadScene(index));
            e.StepFrames(1);
            runs.push_back(e.FindObjectOfType<EX_LevelManager>()->CurrentLevelIndex());
        }
        EXPECT_EQ(runs[0], runs[1]) << "seed " << seed;
        picked.insert(runs[0]);
    }
    // Forty seeds draw every one of the ten, the first and the last included.
    EXPECT_EQ(picked.size(), 10u);
    EXPECT_EQ(*picked.begin(), 0);
    EXPECT_EQ(*picked.rbegin(), 9);
}

// The generator is not reseeded between loads, so repeated loads must not repeat one pick.
TEST_F(CatalogueTest, EveryLoadOfTheGameSceneDrawsAnew) {
    engine.settings().SetInt("level", 12);
    ASSERT_TRUE(LoadCatalogue(R"("data/ten.json")")) << Errors();
    const int game = engine.scenes().activeBuildIndex();
    std::set<int> picked;
    // Each round starts the level of the scene loaded before it and then loads the next, so twelve
    // picks come from twelve scenes. The scene of the last load is never stepped.
    for (int load = 0; load < 12; ++load) {
        Frames(1);
        picked.insert(engine.FindObjectOfType<EX_LevelManager>()->CurrentLevelIndex());
        ASSERT_TRUE(engine.scenes().LoadScene(game));
        // A fresh manager has number 0 until its first frame; 12 here would mean that the old one
        // survived or that loading already started the level.
        EXPECT_EQ(engine.FindObjectOfType<EX_LevelManager>()->currentLevelNumber, 0);  // not started yet
    }
    // A pick frozen at one level would give 1. Even picks give about 7 different levels in twelve
    // draws, so 3 leaves ample room for chance.
    EXPECT_GE(picked.size(), 3u);
}

TEST_F(CatalogueTest, TheLevelIsACopyAtTheOriginGoingWithTheScene) {
    engine.settings().SetInt("level", 4);
    ASSERT_TRUE(LoadCatalogue(R"("data/ten.json")")) << Errors();
    Frames(1);
    platform::GameObject* copy = engine.Find("Level4 (Clone)");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->transform().position(), glm::vec3(0.f));
    EXPECT_EQ(copy->transform().parent(), nullptr);
    // The raw pointer dangles once the scene is gone. The Ref can still be asked and gives null
    // for a destroyed object.
    const platform::Ref<platform::GameObject> ref(copy);
    ASSERT_TRUE(engine.scenes().LoadScene(engine.scenes().activeBuildIndex()));
    EXPECT_EQ(ref.Get(), nullptr);
}

TEST_F(CatalogueTest, TheLevelsBannerIsRequestedBeforeItsContentExists) {
    // Installed before the scene loads, so that AdsManager has an ads service when it starts.
    platform::Services::Install(std::make_unique<platform::SimulatedAdsSdk>(platform::SimulatedAdsOptions{}));
    std::vector<bool> contentThere;  // at each banner request
    // The sink runs at the moment of the request, so it can see whether the level copy exists yet.
    // Other ad types are ignored.
    AdsManager::SetImpressionSink([&](AdsType t) {
        if (t == AdsType::Banner) contentThere.push_back(engine.Find("Level3 (Clone)") != nullptr);
    });
    engine.settings().SetInt("level", 3);
    const int index = engine.scenes().AddScene(
        "Game_Scene", platform::assets::SceneTextBuilder("game.json", R"({"objects": [
          {"name": "AdsManager", "components": {"AdsManager": {}}},
          {"name": "LevelManager", "components": {"EX_LevelManager": {"levels": "data/ten.json"}}}]})"));
    ASSERT_TRUE(engine.scenes().LoadScene(index)) << Errors();
    Frames(1);
    // The sink is static and holds references to this test's locals, so it must be taken out
    // before they go.
    AdsManager::SetImpressionSink(nullptr);
    // One element that is false means exactly one banner request, made while the copy was not
    // there. The last check shows that the copy did follow.
    EXPECT_EQ(contentThere, std::vector<bool>{false});
    ASSERT_NE(AdsManager::GetInstance(), nullptr);
    EXPECT_NE(AdsManager::GetInstance()->bannerView, nullptr);
    EXPECT_NE(engine.Find("Level3 (Clone)"), nullptr);
}

// ---------------------------------------------------------------- operations

TEST_F(CatalogueTest, CurrentLevelBeforeAnyLoadIsNullWithItsErrorLine) {
    // No frame is stepped, so the level start has not run and there is no current level.
    ASSERT_TRUE(LoadCatalogue(R"("data/ten.json")")) << Errors();
    EXPECT_EQ(catalogue->CurrentLevel(), nullptr);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"error: Level is null"});
}

// The flag lets the table name an index relative to the list's length, which is known only after
// loading: 0 with pastCount becomes 10, the first index past ten levels.
struct BadIndexCase {
    const char* name;
    int index;
    bool pastCount;  // index is added to LevelCount()
};
class CatalogueBadIndex : public CatalogueTest, public ::testing::WithParamInterface<BadIndexCase> {};

TEST_P(CatalogueBadIndex, ReturnsNoneAndKeepsTheCurrentLevel) {
    engine.settings().SetInt("level", 2);
    ASSERT_TRUE(LoadCatalogue(R"("data/ten.json")")) << Errors();
    Frames(1);
    const auto before = catalogue->CurrentLevel();
    // Restarting the capture drops the lines of the level start, so the comparison below sees only
    // what LoadLevel logs.
    platform::log::StopCapture();
    platform::log::StartCapture();
    const int index = GetParam().index + (GetParam().pastCount ? catalogue->LevelCount() : 0);
    EXPECT_EQ(catalogue->LoadLevel(index), nullptr);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"error: Invalid Level Index"});
    // A refused index must leave both the level and its index alone; moving the index before
    // checking it would show here.
    EXPECT_EQ(catalogue->CurrentLevel(), before);
    EXPECT_EQ(catalogue->CurrentLevelIndex(), 2);
}

INSTANTIATE_TEST_SUITE_P(Edges, CatalogueBadIndex,
                         ::testing::Values(BadIndexCase{"MinusOne", -1, false}, BadIndexCase{"LevelCount", 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// From the stored 8 the walk goes to 9, then back to 0 with the warning. Returned levels are the
// list's own entries, not the copies in the scene, so they can be compared with the list.
TEST_F(CatalogueTest, NextLevelWalksTheListAndWrapsWithAWarning) {
    engine.settings().SetInt("level", 8);
    ASSERT_TRUE(LoadCatalogue(R"("data/ten.json")")) << Errors();
    Frames(1);
    const auto& list = catalogue->levelList();
    EXPECT_EQ(catalogue->NextLevel(), list[9]);
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(catalogue->NextLevel(), list[0]);  // at the last index
    EXPECT_EQ(catalogue->CurrentLevelIndex(), 0);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"warning: End Of Level Count"});
    EXPECT_EQ(catalogue->RestartLevel(), list[0]);
    const auto random = catalogue->LoadRandomLevel();
    ASSERT_NE(random, nullptr);
    // The pick is random, so the test can only ask that the returned level and the stored index
    // belong together.
    EXPECT_EQ(random, list[static_cast<size_t>(catalogue->CurrentLevelIndex())]);
}

TEST_F(CatalogueTest, AnEmptyListBuiltInCodeStartsNothing) {
    ASSERT_TRUE(LoadCatalogue(R"("data/ten.json")")) << Errors();
    // A scene with an empty list is refused at load, so the list is emptied after loading and
    // before the first frame, when the start reads it.
    catalogue->SetLevelsForTests({});
    engine.time().SetTimeScale(0.f);
    Frames(1);
    EXPECT_TRUE(StartedLevels().empty());
    EXPECT_EQ(LogLines(), std::vector<std::string>{"error: Invalid Level Index"});
    // The time scale is restored even when no level could be started, so a bad list does not leave
    // the game paused.
    EXPECT_FLOAT_EQ(engine.time().timeScale, 1.f);
}

// ---------------------------------------------------------------- the list as data

TEST_F(CatalogueTest, AListFileIsSharedAndEntriesMayBeInlineOrFiles) {
    // One list mixes an inline level with a level file, and the order in the JSON is the order in
    // the list.
    ASSERT_TRUE(LoadCatalogue(R"([{"level": "levels/level_05.json"}, "data/one.json"])")) << Errors();
    ASSERT_EQ(catalogue->LevelCount(), 2);
    EXPECT_EQ(catalogue->levelList()[0]->levelTemplate()->name, "Level5");
    EXPECT_EQ(catalogue->levelList()[1]->levelTemplate()->name, "Level1");
    // The file's value is one and the same for every field naming it.
    std::vector<platform::assets::AssetError> errors;
    std::string why;
    const auto* one = engine.GetModule<platform::assets::AssetLibrary>().LoadData("data/one.json", errors, why);
    ASSERT_NE(one, nullptr) << why;
    // Compares addresses, not contents: a second load of the file would give an equal level but
    // fail here.
    EXPECT_EQ(one->value.get(), catalogue->levelList()[1].get());
    // LevelDataSO: a level and a count, read from its own file.
    const auto* death = engine.GetModule<platform::assets::AssetLibrary>().LoadData("data/death.json", errors, why);
    ASSERT_NE(death, nullptr) << why;
    // The cast is unchecked and holds because data/death.json contains a LevelDataSO; giving that
    // file another type would make it invalid.
    const auto* so = static_cast<const LevelDataSO*>(death->value.get());
    EXPECT_EQ(so->playerDeathCountOnLevel, 2);
    // The level named inside the other data file is again the one shared value, so sharing also
    // holds for nested references.
    EXPECT_EQ(so->levelData.get(), one->value.get());
}

struct BadListCase {
    const char* name;
    const char* levels;   // the catalogue's field, JSON
    const char* message;  // in the scene's errors
};
class CatalogueBadList : public CatalogueTest, public ::testing::WithParamInterface<BadListCase> {};

// A bad list refuses the whole scene, so no manager may remain, not even one with an empty list.
// The message is searched for as a part of the errors, so a case can leave out the file and object
// in front.
TEST_P(CatalogueBadList, RefusesTheSceneNamingWhatIsWrong) {
    EXPECT_FALSE(LoadCatalogue(GetParam().levels));
    EXPECT_NE(Errors().find(GetParam().message), std::string::npos) << Errors();
    EXPECT_EQ(engine.FindObjectOfType<EX_LevelManager>(), nullptr);
}

// Positions in the messages count from 0, so items[1] is the second entry. data/one.json is
// refused here as the whole list, though the test above accepts it as an entry: what is expected
// depends on the place where the file is named.
INSTANTIATE_TEST_SUITE_P(
    Lists, CatalogueBadList,
    ::testing::Values(
        BadListCase{"EmptyFile", R"("data/empty.json")",
                    "game.json: object 'LevelManager', field EX_LevelManager.levels: the level list is empty"},
        BadListCase{"EmptyInline", "[]", "field EX_LevelManager.levels: the level list is empty"},
        BadListCase{"MissingTemplate", R"("data/missing.json")",
                    "data/missing.json: items[1].level: missing template \"levels/level_99.json\""},
        BadListCase{"NoTemplate", R"([{}])", "entry 0 of the level list names no level template"},
        BadListCase{"MissingFile", R"("data/nine.json")", "missing data file \"data/nine.json\""},
        BadListCase{"OneWhereAListIsExpected", R"("data/one.json")",
                    "data file \"data/one.json\" holds one EX_Level where a list of EX_Level is expected"},
        BadListCase{"WrongType", R"(["data/death.json"])",
                    "data file \"data/death.json\" holds a LevelDataSO where a EX_Level is expected"},
        BadListCase{"UnknownField", R"([{"levle": "levels/level_00.json"}])",
                    "unknown field \"levle\" of EX_Level (did you mean \"level\"?)"}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------- checks of the level templates

// A level template passes the game's checks once and is not checked again
// while the library keeps it; a file saved since (the library forgotten, as
// play --watch does) is checked again, and a level that fails is reported on
// every load. The broken level has a multiplier step without its component.
TEST_F(CatalogueTest, ALevelReadAgainIsCheckedAgainAndAFailingOneOnEveryLoad) {
    const support::TempDir dir("catalogue");
    ASSERT_FALSE(dir.path().empty());
    std::filesystem::create_directories(dir.File("levels"));
    auto save = [&](bool broken) {
        std::ofstream(dir.File("levels/level_01.json"))
            << (broken ? R"({"name": "Level1", "children": [{"name": "Step", "tag": "Multiplier"}]})"
                       : R"({"name": "Level1", "children": [{"name": "Step"}]})");
    };
    auto& lib = engine.GetModule<platform::assets::AssetLibrary>();
    lib.SetRoot(dir.path());
    const char* kList = R"([{"level": "levels/level_01.json"}])";
    const char* kMessage = "levels/level_01.json: object 'Level1/Step', field Multiplier: a multiplier step";

    save(false);
    ASSERT_TRUE(LoadCatalogue(kList)) << Errors();
    const int game = engine.scenes().activeBuildIndex();
    // Saved broken, the cached template is the one played: it passed and stays so.
    save(true);
    ASSERT_TRUE(engine.scenes().LoadScene(game)) << Errors();
    // Read again, the broken file is refused, on this load and on the next.
    lib.SetRoot(dir.path());
    for (int load = 0; load < 2; ++load) {
        EXPECT_FALSE(engine.scenes().LoadScene(game)) << "load " << load;
        EXPECT_NE(Errors().find(kMessage), std::string::npos) << Errors();
    }
    // Mended and read again, it passes.
    save(false);
    lib.SetRoot(dir.path());
    EXPECT_TRUE(engine.scenes().LoadScene(game)) << Errors();
    EXPECT_NE(engine.FindObjectOfType<EX_LevelManager>(), nullptr);
}

}  // namespace
