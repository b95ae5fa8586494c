// LevelLoader: creation (log off, kept across loads, registration, the
// "loadingScreen" child), the start load of the game scene, the bar's fill
// from the load's progress, and the screen hidden in the frame the load is done.
#include "levels/level_loader.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/assets/scene_loader.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/ui/image.hpp"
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
    // loading screen found by name, the bar set in the file.
    LevelLoader& MakeLoader() {
        engine.scenes().SetScene(persistantScene, "persistantScene", platform::assets::SceneTextBuilder("start.json", R"({
          "objects": [
            {"name": "LevelLoader", "components": {"LevelLoader": {"loadingBar": "#bar"}},
             "children": [
               {"name": "loadingScreen", "active": false, "children": [
                 {"name": "bar", "id": "bar", "components": {"Image": {"fillAmount": 0.25}}}]}]}]})"));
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

}  // namespace
