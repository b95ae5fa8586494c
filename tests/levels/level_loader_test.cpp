// LevelLoader: creation (log off, kept across loads, registration, the
// "loadingScreen" child), the start load of the game scene, the bar's fill
// from the load's progress, the minimum show time that holds the load while
// the bar rises, and the screen hidden in the frame the load is done.
#include "levels/level_loader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/assets/scene_loader.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/ui/image.hpp"
#include "support/case_name.hpp"
#include "support/game_test.hpp"

namespace {

class LevelLoaderTest : public support::GameTest {
protected:
    // A scene list whose game scene builds in steps reporting `progress` in
    // turn (its own 0..1, of which the load reports 0.9 of it), then done.
    void SceneList(std::vector<float> progress) {
        steps = std::move(progress);
        engine.scenes().AddScene("persistantScene", [](platform::SceneBuildContext&) { return platform::BuildStatus::Done; });
        engine.scenes().AddScene("Game_Scene", [this](platform::SceneBuildContext& ctx) {
            if (ctx.step == 0) ++gameSceneBuilds;
            if (ctx.step < static_cast<int>(steps.size())) {
                ctx.progress = steps[static_cast<size_t>(ctx.step)];
                return platform::BuildStatus::Continue;
            }
            ctx.engine.CreateGameObject("level");
            return platform::BuildStatus::Done;
        });
    }
    // The start scene as a scene file would give it: the loader, its
    // loading screen found by name, the bar set in the file. `minimum` is
    // its minimumShowTime (0: the bar follows the load alone).
    // `currentLevel` is the loader's scene value of that name.
    LevelLoader& MakeLoader(float minimum = 0.f, const std::string& currentLevel = "persistantScene") {
        engine.scenes().SetScene(persistantScene, "persistantScene", platform::assets::SceneTextBuilder("start.json", std::string(R"({
          "objects": [
            {"name": "LevelLoader", "components": {"LevelLoader": {"loadingBar": "#bar", "minimumShowTime": )" +
                                                                           std::to_string(minimum) + R"(, "currentLevel": ")" +
                                                                           currentLevel + R"("}},
             "children": [
               {"name": "loadingScreen", "active": false, "children": [
                 {"name": "bar", "id": "bar", "components": {"Image": {"fillAmount": 0.25}}}]}]}]})")));
        EXPECT_TRUE(engine.scenes().LoadScene(persistantScene));
        LevelLoader* loader = engine.FindObjectOfType<LevelLoader>();
        EXPECT_NE(loader, nullptr);
        loadingScreen = &loader->transform().children().at(0)->gameObject();
        EXPECT_EQ(loadingScreen->name, "loadingScreen");
        barImage = loadingScreen->transform().children().at(0)->gameObject().GetComponent<platform::ui::Image>();
        return *loader;
    }

    std::vector<float> steps;
    int gameSceneBuilds = 0;
    platform::GameObject* loadingScreen = nullptr;
    platform::ui::Image* barImage = nullptr;
};

TEST_F(LevelLoaderTest, AtCreationTheLogGoesOffTheLoaderStaysAndFindsItsScreenByName) {
    SceneList({});
    ASSERT_TRUE(platform::log::Enabled());
    LevelLoader& loader = MakeLoader();
    EXPECT_FALSE(platform::log::Enabled());
    platform::log::Info("not written");
    EXPECT_TRUE(LogLines().empty());
    EXPECT_EQ(LevelLoader::current(), &loader);
    EXPECT_EQ(loader.loadingScreenObject(), loadingScreen);
    Frames(3);  // the game scene replaced the start scene
    EXPECT_EQ(LevelLoader::current(), &loader);
    EXPECT_EQ(loader.loadingScreenObject(), loadingScreen) << "kept with its loader";
}

TEST_F(LevelLoaderTest, TheDevelopersOverrideKeepsTheLogOn) {
    SceneList({});
    platform::log::KeepOn(true);
    MakeLoader();
    platform::log::Info("still written");
    platform::log::KeepOn(false);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"info: still written"});
}

TEST_F(LevelLoaderTest, TheStartLoadsTheGameSceneWithoutInput) {
    SceneList({0.5f});
    MakeLoader();
    EXPECT_EQ(gameSceneBuilds, 0);
    engine.Frame(1.f / 60.f);  // Start: the screen is up and the load begins
    EXPECT_TRUE(loadingScreen->activeSelf());
    Frames(4);
    EXPECT_EQ(gameSceneBuilds, 1);
    EXPECT_EQ(engine.scenes().activeBuildIndex(), Game_Scene);
    EXPECT_NE(engine.Find("level"), nullptr);
    EXPECT_FALSE(loadingScreen->activeSelf());
}

TEST_F(LevelLoaderTest, TheBarShowsProgressOverNineTenthsAndTheScreenGoesInTheFrameTheLoadIsDone) {
    // The builder reports half (the load: 0.45), then is done (0.9); the
    // scene is activated in the frame after.
    SceneList({0.5f});
    LevelLoader& loader = MakeLoader();
    engine.Frame(1.f / 60.f);  // Start: request, progress 0 shown at once
    EXPECT_FLOAT_EQ(barImage->fillAmount, 0.f);
    EXPECT_TRUE(loadingScreen->activeSelf());
    engine.Frame(1.f / 60.f);  // builder step 0
    EXPECT_FLOAT_EQ(loader.progress(), 0.5f);
    EXPECT_FLOAT_EQ(barImage->fillAmount, 0.5f);
    engine.Frame(1.f / 60.f);  // built: 0.9
    EXPECT_FLOAT_EQ(barImage->fillAmount, 1.f);
    EXPECT_TRUE(loadingScreen->activeSelf());
    engine.Frame(1.f / 60.f);  // activated: done
    EXPECT_FALSE(loadingScreen->activeSelf());
    EXPECT_EQ(engine.scenes().activeBuildIndex(), Game_Scene);
}

TEST_F(LevelLoaderTest, EveryPlayLevelIsAFreshLoadBehindTheScreen) {
    SceneList({});
    LevelLoader& loader = MakeLoader();
    Frames(4);
    ASSERT_EQ(gameSceneBuilds, 1);
    loader.PlayLevel(Game_Scene);
    EXPECT_TRUE(loadingScreen->activeSelf());
    Frames(3);
    EXPECT_EQ(gameSceneBuilds, 2);
    EXPECT_FALSE(loadingScreen->activeSelf());
}

TEST_F(LevelLoaderTest, TwoRequestsInARowKeepTheScreenUpUntilTheLastLoadIsDone) {
    SceneList({0.2f, 0.4f});
    LevelLoader& loader = MakeLoader();
    Frames(6);
    loader.PlayLevel(Game_Scene);
    engine.Frame(1.f / 60.f);
    loader.PlayLevel(Game_Scene);  // the newer load replaces the first one
    engine.Frame(1.f / 60.f);
    EXPECT_TRUE(loadingScreen->activeSelf());  // the first routine is over, the second still loads
    Frames(5);
    EXPECT_FALSE(loadingScreen->activeSelf());
    EXPECT_EQ(engine.scenes().activeBuildIndex(), Game_Scene);
}

TEST_F(LevelLoaderTest, ASecondLoaderGoesAndTheFirstStaysRegistered) {
    SceneList({});
    LevelLoader& first = MakeLoader();
    platform::log::SetEnabled(true);
    engine.CreateGameObject("another").AddComponent<LevelLoader>();
    EXPECT_EQ(LevelLoader::current(), &first);
    Frames(4);
    EXPECT_EQ(engine.Find("another"), nullptr);
    EXPECT_EQ(LevelLoader::current(), &first);
    EXPECT_EQ(gameSceneBuilds, 1);  // only the registered loader loads
}

// The minimum show time. Frames of 1/8 s and minimums in eighths keep the
// clock exact. The bar is min(load / 0.9, elapsed / minimum); the load is
// let in at the frame after the minimum is over, or once built if later.
struct MinimumRow {
    const char* name;
    float minimum;             // s
    std::vector<float> steps;  // the game scene's build steps (its own progress)
    std::vector<float> fills;  // the bar at the end of each frame the screen is up
    float timeScale = 1.f;     // the game's clock while loading
};

class LevelLoaderMinimum : public LevelLoaderTest, public ::testing::WithParamInterface<MinimumRow> {};

TEST_P(LevelLoaderMinimum, TheBarRisesAndTheScreenGoesInTheFrameTheLoadIsDone) {
    const MinimumRow& row = GetParam();
    constexpr float kDt = 0.125f;
    SceneList(row.steps);
    LevelLoader& loader = MakeLoader(row.minimum);
    ASSERT_TRUE(engine.time().SetTimeScale(row.timeScale));
    std::vector<float> fills;
    int frames = 0;
    // Frame 1 is Start, the request; each frame the screen is up adds the bar.
    for (; frames < 40; ++frames) {
        engine.Frame(kDt);
        const bool done = engine.scenes().activeBuildIndex() == Game_Scene;
        EXPECT_EQ(loadingScreen->activeSelf(), !done) << "frame " << frames + 1 << ": the screen goes with the load";
        if (done) break;
        fills.push_back(barImage->fillAmount);
        EXPECT_FLOAT_EQ(loader.progress(), barImage->fillAmount);
    }
    ASSERT_EQ(fills.size(), row.fills.size());
    for (size_t i = 0; i < fills.size(); ++i) EXPECT_NEAR(fills[i], row.fills[i], 1e-5f) << "frame " << i + 1;
    EXPECT_EQ(engine.scenes().completedLoads(Game_Scene), 1);
    EXPECT_NE(engine.Find("level"), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Rows, LevelLoaderMinimum,
    ::testing::Values(
        // Built at frame 2, held at 0.9 until 0.5 s have passed (frame 5),
        // let in at frame 6: the bar is seen on 5 frames, rising with the clock.
        MinimumRow{"AFastLoadIsHeldWhileTheBarRises", 0.5f, {}, {0.f, 0.25f, 0.5f, 0.75f, 1.f}},
        // A stopped game clock neither stretches nor freezes the minimum.
        MinimumRow{"TheMinimumIsUnscaledTime", 0.5f, {}, {0.f, 0.25f, 0.5f, 0.75f, 1.f}, 0.f},
        // The load is the slower: built at frame 5, after the 0.25 s, let in
        // at frame 6 as without a minimum; the bar follows the load.
        MinimumRow{"ASlowLoadIsNotHeldLonger", 0.25f, {0.25f, 0.5f, 0.75f}, {0.f, 0.25f, 0.5f, 0.75f, 1.f}},
        // Each term holds the bar back in turn: the load at frames 2 and 3
        // (0.2, 0.3 against the clock's 0.25, 0.5), the clock at frame 4.
        MinimumRow{"TheSmallerOfLoadAndClock", 0.5f, {0.2f, 0.3f}, {0.f, 0.2f, 0.3f, 0.75f, 1.f}},
        // No minimum: the bar jumps with the load, the scene comes in once built.
        MinimumRow{"NoMinimum", 0.f, {}, {0.f, 1.f}},
        MinimumRow{"ANegativeMinimumIsNone", -1.f, {}, {0.f, 1.f}}),
    [](const ::testing::TestParamInfo<MinimumRow>& info) { return std::string(info.param.name); });

TEST_F(LevelLoaderTest, ARequestWhileALoadIsHeldWinsAndTheMinimumCountsFromTheScreen) {
    constexpr float kDt = 0.125f;
    SceneList({});
    LevelLoader& loader = MakeLoader(0.5f);
    Frames(8, kDt);
    ASSERT_EQ(engine.scenes().completedLoads(Game_Scene), 1);
    platform::GameObject* firstLevel = engine.Find("level");
    loader.PlayLevel(Game_Scene);  // the screen goes up
    Frames(2, kDt);                // built, held: 0.25 s shown
    ASSERT_TRUE(engine.scenes().loading());
    loader.PlayLevel(Game_Scene);  // replaces the held load
    Frames(2, kDt);                // the newer one built; 0.5 s shown: let in at the next frame
    EXPECT_TRUE(loadingScreen->activeSelf());
    EXPECT_EQ(engine.scenes().completedLoads(Game_Scene), 1) << "the held scene never came in";
    EXPECT_EQ(engine.Find("level"), firstLevel) << "the running scene goes on under the screen";
    Frames(1, kDt);
    EXPECT_FALSE(loadingScreen->activeSelf());
    EXPECT_EQ(engine.scenes().completedLoads(Game_Scene), 2);
    EXPECT_EQ(gameSceneBuilds, 3);
    EXPECT_FALSE(engine.scenes().loading());
}

TEST_F(LevelLoaderTest, ALoaderSwitchedOffWhileHoldingLetsTheSceneIn) {
    SceneList({});
    LevelLoader& loader = MakeLoader(5.f);
    Frames(3);  // built and held
    ASSERT_TRUE(engine.scenes().loading());
    loader.gameObject().SetActive(false);
    Frames(2);
    EXPECT_EQ(engine.scenes().completedLoads(Game_Scene), 1);
    EXPECT_FALSE(engine.scenes().loading());
}

TEST_F(LevelLoaderTest, ALoaderSwitchedOffMidLoadStillHidesItsScreenAfterTheNextLoad) {
    SceneList({0.2f, 0.4f});
    LevelLoader& loader = MakeLoader();
    Frames(1);
    ASSERT_TRUE(engine.scenes().loading());
    ASSERT_TRUE(loadingScreen->activeSelf());
    loader.gameObject().SetActive(false);  // its routine stops with the load half done
    Frames(6);
    ASSERT_FALSE(engine.scenes().loading());
    loader.gameObject().SetActive(true);
    loader.PlayLevel(Game_Scene);
    Frames(6);
    EXPECT_EQ(engine.scenes().completedLoads(Game_Scene), 2);
    EXPECT_FALSE(loadingScreen->activeSelf());
}

// Every way of asking for a load: the scene asked for (or the loader's
// `currentLevel`, here the game scene), built afresh behind the screen.
struct RequestCase {
    const char* name;
    void (*request)(LevelLoader&);
    SceneIndex loaded;
};
class LevelLoaderRequest : public LevelLoaderTest, public ::testing::WithParamInterface<RequestCase> {};

TEST_P(LevelLoaderRequest, LoadsItsSceneBehindTheScreen) {
    const RequestCase c = GetParam();
    SceneList({});
    int menuBuilds = 0;
    engine.scenes().AddScene("Main_Menu", [&](platform::SceneBuildContext&) {
        ++menuBuilds;
        return platform::BuildStatus::Done;
    });
    LevelLoader& loader = MakeLoader(0.f, "Game_Scene");
    Frames(4);
    ASSERT_EQ(gameSceneBuilds, 1);
    c.request(loader);
    EXPECT_TRUE(loadingScreen->activeSelf());
    Frames(4);
    EXPECT_EQ(engine.scenes().activeBuildIndex(), c.loaded);
    EXPECT_EQ(gameSceneBuilds + menuBuilds, 2);
    EXPECT_FALSE(loadingScreen->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LevelLoaderRequest,
    ::testing::Values(RequestCase{"PlayLevelOfAScene", [](LevelLoader& l) { l.PlayLevel(Game_Scene); }, Game_Scene},
                      RequestCase{"SwitchScene", [](LevelLoader& l) { l.SwitchScene(Main_Menu); }, Main_Menu},
                      RequestCase{"PlayLevel", [](LevelLoader& l) { l.PlayLevel(); }, Game_Scene},
                      RequestCase{"MoveToNextLevel", [](LevelLoader& l) { l.MoveToNextLevel(); }, Game_Scene}),
    support::CaseName());

}  // namespace
