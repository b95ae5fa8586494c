// Reference pictures of each screen of the game scene (ref/screens_*.png),
// rendered offscreen with the software rasteriser at 270 x 480: the start
// screen, the in-play interface, a cut of the stack, the level-complete screen
// with its stars and buttons, the revive countdown, the game-over screen.
// Each moment is reached the way the game reaches it (the first tap, then the
// outcome's own call).
// After a wanted change of the look: TILLRIDER_UPDATE_REFS=1, then look at
// the pictures before committing them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/singleton.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/render/gl/image_file.hpp"
#include "platform/render/render_fixture.hpp"  // tests/platform/render
#include "platform/services/services.hpp"
#include "run/ex_game_manager.hpp"
#include "ui/ex_ui_manager.hpp"

namespace {

namespace fs = std::filesystem;
using namespace render_test;

constexpr int kW = 270, kH = 480;

struct ScreenShot {
    const char* name;
    float actAt;  // s: when the screen's own call is made (after the first tap at 0.1 s)
    std::function<void(EX_GameManager&, EX_UIManager&)> act;
    float shotAt;  // s
};

class ScreenShots : public ::testing::TestWithParam<ScreenShot> {
protected:
    void SetUp() override { ResetSingletonsForTests(); platform::Services::Reset(); }
    void TearDown() override { ResetSingletonsForTests(); platform::Services::Reset(); }
};

TEST_P(ScreenShots, MatchTheReferences) {
    const ScreenShot& c = GetParam();
    UseSoftwareOffscreen();
    OffscreenRenderer out(TILLRIDER_ASSETS_DIR);
    std::string error;
    ASSERT_TRUE(out.Open(kW, kH, 4, error)) << error;
    Engine engine;
    engine.input().SetScreenSize(kW, kH);
    const int index = platform::assets::AddSceneFile(engine, "scenes/game.json");
    ASSERT_TRUE(engine.scenes().LoadScene(index))
        << platform::assets::JoinErrors(engine.GetModule<platform::assets::AssetLibrary>().lastSceneErrors());
    long frame = 0;
    bool acted = false;
    auto step = [&] {
        Input& in = engine.input();
        // The first tap, on the PLAY button (a quarter up the screen).
        if (c.actAt > 0.f && frame == 6) in.Queue(Input::EventKind::Down, {kW / 2.f, kH * 0.25f});
        if (c.actAt > 0.f && frame == 7) in.Queue(Input::EventKind::Up, {kW / 2.f, kH * 0.25f});
        // Then a press held still: the rider rides straight on.
        if (c.actAt > 0.f && frame == 10) in.Queue(Input::EventKind::Down, {kW / 2.f, kH * 0.5f});
        if (!acted && c.act && engine.time().time >= c.actAt) {
            acted = true;
            EX_GameManager* gm = engine.FindObjectOfType<EX_GameManager>();
            EX_UIManager* ui = engine.FindObjectOfType<EX_UIManager>();
            ASSERT_TRUE(gm && ui);
            c.act(*gm, *ui);
        }
        engine.Frame(1.f / 60.f);
        ++frame;
    };
    const fs::path dir = fs::temp_directory_path() / (std::string("tillrider_screens_") + c.name);
    fs::remove_all(dir);
    std::vector<std::string> written;
    ASSERT_TRUE(TakeShots(out, engine, step, {c.shotAt}, dir.string(), written, error)) << error;
    ASSERT_EQ(written.size(), 1u);
    const fs::path ref = fs::path(TILLRIDER_TEST_DIR) / "ui/ref" / (std::string("screens_") + c.name + ".png");
    if (std::getenv("TILLRIDER_UPDATE_REFS")) {
        fs::create_directories(ref.parent_path());
        fs::copy_file(written[0], ref, fs::copy_options::overwrite_existing);
    }
    ImageRGBA got, want;
    ASSERT_TRUE(LoadImageFile(written[0], got, error)) << error;
    ASSERT_TRUE(LoadImageFile(ref.string(), want, error)) << error << " (TILLRIDER_UPDATE_REFS=1 writes it)";
    const double share = DifferingShare(got, want, 24);
    EXPECT_LE(share, 0.004) << written[0] << " differs from " << ref << " in " << share * 100 << "% of its pixels";
}

INSTANTIATE_TEST_SUITE_P(
    Game, ScreenShots,
    ::testing::Values(ScreenShot{"start", 0.f, nullptr, 0.5f},
                      ScreenShot{"play", 0.1f, nullptr, 6.f},
                      ScreenShot{"levelComplete", 2.f, [](EX_GameManager& gm, EX_UIManager&) { gm.Win(); }, 3.6f},
                      // An obstacle cutting the stack behind its front: the flash at its
                      // start, the "-N" over the stack, the picture shaken.
                      ScreenShot{"cut", 6.f,
                                 [](EX_GameManager& gm, EX_UIManager&) {
                                     platform::GameObject* card = gm.engine().FindWithTag("CreditCard");
                                     ASSERT_NE(card, nullptr);
                                     ASSERT_GE(gm.moneys.size(), 3u);
                                     gm.CashCollision(*gm.moneys[1], *card, true);
                                 },
                                 6.05f},
                      ScreenShot{"revive", 2.f, [](EX_GameManager&, EX_UIManager& ui) { ui.ShowRevivePanel(); }, 3.f},
                      ScreenShot{"gameOver", 2.f, [](EX_GameManager& gm, EX_UIManager&) { gm.Lose(); }, 2.5f}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
