#pragma once
// The game in small around the screens: a start scene with the scene loader,
// and a game scene (built from text on every load, counted) holding the time
// manager, a bare game manager with `stageCount` stages, optionally the ads
// manager on the simulated SDK, and the game's own screens template
// (templates/ui/screens.json) with its stage row. Shared by the screens,
// level outcome and run outcome tests.
//
// Header only: tests/support/*.cpp also go into the benchmarks, which have
// no GoogleTest.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "levels/level_loader.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/services/simulated_ads.hpp"
#include "stack/ex_game_manager.hpp"
#include "support/game_test.hpp"
#include "ui/ex_ui_manager.hpp"
#include "ui/stage_ui_manager.hpp"

namespace support {

struct ScreensOptions {
    int stageCount = 1;
    bool ads = false;        // an AdsManager in the game scene
    double adsFill = 1.0;    // simulated SDK: share of loads filled
    double adsLatency = 0.1; // s until a load is done
    double adsShow = 1.0;    // s an opened ad counts down
};

class ScreensTest : public GameTest {
protected:
    // Builds the scene list and runs until the first load of the game scene
    // is done (its managers have started).
    void StartGame(const ScreensOptions& o = {});

    EX_GameManager& Gm();
    EX_UIManager& Ui();
    StageUIManager& Row();
    int StoredLevel();
    // Frames until `seconds` of game time have passed since now, rounded up
    // to whole frames of 1/60 s.
    void Run(float seconds) { Seconds(seconds); }

    platform::SimulatedAdsSdk* sdk = nullptr;  // set with ScreensOptions::ads
    int gameSceneBuilds = 0;
};



inline void ScreensTest::StartGame(const ScreensOptions& o) {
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
        if (ctx.step == 0) ++gameSceneBuilds;
        return game(ctx);
    });
    engine.CreateGameObject("LevelLoader").AddComponent<LevelLoader>();
    platform::log::SetEnabled(true);  // the loader switched it off; tests read the lines
    for (int i = 0; i < 10 && (gameSceneBuilds == 0 || engine.scenes().loading()); ++i) Frames(1);
    ASSERT_EQ(gameSceneBuilds, 1) << platform::assets::JoinErrors(
        engine.GetModule<platform::assets::AssetLibrary>().lastSceneErrors());
    Frames(1);  // the scene's components have started
    ASSERT_NE(engine.FindObjectOfType<EX_UIManager>(), nullptr);
}

inline EX_GameManager& ScreensTest::Gm() { return *engine.FindObjectOfType<EX_GameManager>(); }
inline EX_UIManager& ScreensTest::Ui() { return *engine.FindObjectOfType<EX_UIManager>(); }
inline StageUIManager& ScreensTest::Row() { return *engine.FindObjectOfType<StageUIManager>(); }
inline int ScreensTest::StoredLevel() { return engine.settings().GetInt("level", -100); }

}  // namespace support
