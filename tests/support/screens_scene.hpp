#pragma once
// The game in small around the screens: a start scene with the scene loader,
// and a game scene (built from text on every load, counted) holding the level
// catalogue, the time manager, a bare game manager with `stageCount` stages,
// optionally the ads manager on the simulated SDK, and the game's own screens
// template (templates/ui/screens.json) with its stage row. Shared by the
// screens, level outcome and run outcome tests.
//
// The catalogue plays the five small levels of tests/support/screens_assets
// (data/screens_levels.json; level n holds one child at z n), so the labels,
// the win's stored number and the level-design buttons read a real list. The
// asset root is a folder of the test's own, made by StartGame: the game's
// templates, textures and materials with those fixture files beside them
// (copied: the loader refuses files that resolve outside its folder).
//
// Header only: tests/support/*.cpp also go into the benchmarks, which have
// no GoogleTest.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <unistd.h>

#include "levels/ex_level_manager.hpp"
#include "levels/level_loader.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/services/simulated_ads.hpp"
#include "run/ex_game_manager.hpp"
#include "support/game_test.hpp"
#include "ui/ex_ui_manager.hpp"
#include "ui/stage_ui_manager.hpp"

namespace support {

// The number of levels in the fixture's level list (data/screens_levels.json).
constexpr int kScreensLevelCount = 5;

struct ScreensOptions {
    int stageCount = 1;
    bool ads = false;        // an AdsManager in the game scene
    double adsFill = 1.0;    // simulated SDK: share of loads filled
    double adsLatency = 0.1; // s until a load is done
    double adsShow = 1.0;    // s an opened ad counts down
};

class ScreensTest : public GameTest {
protected:
    ScreensTest() = default;
    ~ScreensTest() override {
        std::error_code ec;
        if (!assetRoot.empty()) std::filesystem::remove_all(assetRoot, ec);
    }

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

private:
    // Makes the test's asset folder and points the asset library at it.
    void MakeAssetRoot();
    std::filesystem::path assetRoot;
};

inline void ScreensTest::MakeAssetRoot() {
    namespace fs = std::filesystem;
    static int made = 0;
    assetRoot = fs::path(::testing::TempDir()) /
                ("screens_assets_" + std::to_string(::getpid()) + "_" + std::to_string(made++));
    fs::remove_all(assetRoot);
    fs::create_directories(assetRoot);
    for (const char* dir : {"templates", "textures", "materials"})
        fs::copy(fs::path(TILLRIDER_ASSETS_DIR) / dir, assetRoot / dir, fs::copy_options::recursive);
    fs::copy(fs::path(TILLRIDER_TEST_DIR) / "support/screens_assets", assetRoot,
             fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    // The start screen's upgrade prices (its UpgradeShop's table).
    fs::create_directories(assetRoot / "data");
    fs::copy_file(fs::path(TILLRIDER_ASSETS_DIR) / "data/upgrades.json", assetRoot / "data/upgrades.json",
                  fs::copy_options::overwrite_existing);
    engine.GetModule<platform::assets::AssetLibrary>().SetRoot(assetRoot);
}



inline void ScreensTest::StartGame(const ScreensOptions& o) {
    if (o.ads) {
        platform::SimulatedAdsOptions ao;
        ao.fill = o.adsFill;
        ao.latency = o.adsLatency;
        ao.show = o.adsShow;
        sdk = &platform::Services::Install(std::make_unique<platform::SimulatedAdsSdk>(ao));
    }
    MakeAssetRoot();
    std::string text = R"({"objects": [
      {"name": "LevelManager", "components": {"EX_LevelManager": {"levels": "data/screens_levels.json"}}},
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
    // Not about loading: no minimum show time, the scene comes in once built.
    engine.CreateGameObject("LevelLoader").AddComponent<LevelLoader>()->minimumShowTime = 0.f;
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
