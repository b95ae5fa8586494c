/*
 * Starts a small game for the screens tests and gives them access to its managers. StartGame
 * writes the game scene as JSON text, registers it next to an empty start scene, adds the level
 * loader and steps frames until the scene has been built. The accessors search the engine on each
 * call, so they follow a reload, but they need StartGame to have succeeded.
 */
#include "support/screens_scene.hpp"

#include <gtest/gtest.h>

#include "levels/level_loader.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "stack/ex_game_manager.hpp"
#include "ui/ex_ui_manager.hpp"
#include "ui/stage_ui_manager.hpp"

namespace support {

void ScreensTest::StartGame(const ScreensOptions& o) {
    // The SDK is installed before any scene is built, so the ads manager finds it when it wakes;
    // without ads `sdk` stays null.
    if (o.ads) {
        platform::SimulatedAdsOptions ao;
        ao.fill = o.adsFill;
        ao.latency = o.adsLatency;
        ao.show = o.adsShow;
        sdk = &platform::Services::Install(std::make_unique<platform::SimulatedAdsSdk>(ao));
    }
    std::string text = R"({"objects": [
      {"name": "TimeManager", "components": {"EX_TimeManager": {}}},
      {"name": "GameManager", "components": {"EX_GameManager": {"stageCount": )" +
                       std::to_string(o.stageCount) + "}}},\n";
    if (o.ads)
        text += R"(      {"name": "AdsManager", "components": {"AdsManager": {"rewardBtn": "#ui/LevelComplete/Card/RewardedButton"}}},
)";
    text += R"(      {"name": "UI", "id": "ui", "template": "templates/ui/screens.json"}]})";
    platform::SceneBuilder game = platform::assets::SceneTextBuilder("game_in_small.json", text);
    engine.scenes().AddScene("persistantScene", [](platform::SceneBuildContext&) { return platform::BuildStatus::Done; });
    engine.scenes().AddScene("Game_Scene", [this, game](platform::SceneBuildContext& ctx) mutable {
        // A build may take several calls; counting step 0 alone adds one per load.
        if (ctx.step == 0) ++gameSceneBuilds;
        return game(ctx);
    });
    engine.CreateGameObject("LevelLoader").AddComponent<LevelLoader>();
    platform::log::SetEnabled(true);  // the loader switched it off; tests read the lines
    // Gives up after 10 frames, so a scene that fails to build ends in the assertion below, with
    // its errors, and not in an endless loop.
    for (int i = 0; i < 10 && (gameSceneBuilds == 0 || engine.scenes().loading()); ++i) Frames(1);
    ASSERT_EQ(gameSceneBuilds, 1) << platform::assets::JoinErrors(
        engine.GetModule<platform::assets::AssetLibrary>().lastSceneErrors());
    Frames(1);  // the scene's components have started
    ASSERT_NE(engine.FindObjectOfType<EX_UIManager>(), nullptr);
}

EX_GameManager& ScreensTest::Gm() { return *engine.FindObjectOfType<EX_GameManager>(); }
EX_UIManager& ScreensTest::Ui() { return *engine.FindObjectOfType<EX_UIManager>(); }
StageUIManager& ScreensTest::Row() { return *engine.FindObjectOfType<StageUIManager>(); }
// -100 stands for a level that was never stored.
int ScreensTest::StoredLevel() { return engine.settings().GetInt("level", -100); }

}  // namespace support
