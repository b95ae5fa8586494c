// The game as it runs (start scene, loader, game scene, catalogue): from the
// game scene's first frame, the level's sky, track and the scene's light are
// those of the theme its file names in data/themes.json.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/front_end.hpp"
#include "app/set_option.hpp"
#include "core/singleton.hpp"
#include "levels/level_theme.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/renderer.hpp"

namespace {

// One row per level tried. The number is zero-based while the test names count from one, so 2 goes
// in as "level=2" and stands for Level3Seaside.
struct ThemedLevel {
    const char* name;
    int level;          // stored "level" (0-based)
    const char* theme;  // what levels/level_NN.json names
};

class ThemeInTheGame : public ::testing::TestWithParam<ThemedLevel> {
protected:
    // Singletons outlive a single test, so they are dropped on both sides of each row. The run is
    // local to the test body and is therefore destroyed before the destructor's reset.
    ThemeInTheGame() { ResetSingletonsForTests(); }
    ~ThemeInTheGame() override { ResetSingletonsForTests(); }
};

TEST_P(ThemeInTheGame, FromTheFirstFrame) {
    app::SceneRun run;
    app::RunOptions opts;
    app::SetOption level;
    std::string error;
    ASSERT_TRUE(app::ParseSetOption("level=" + std::to_string(GetParam().level), level, error)) << error;
    opts.sets.push_back(level);
    ASSERT_TRUE(run.Start(opts, 270, 480, error)) << error;
    run.UseDefaultTrace();
    // gameFrame() stays negative until the game scene runs. The condition is checked before each
    // step, so stepping stops at frame 0 and the checks below see that frame; 600 steps bound the
    // wait.
    for (int i = 0; i < 600 && run.gameFrame() < 0; ++i) ASSERT_TRUE(run.Step()) << run.error();
    ASSERT_EQ(run.gameFrame(), 0) << "the game scene never started";

    platform::Engine& engine = run.engine();
    const LevelTheme* lt = engine.FindObjectOfType<LevelTheme>();
    ASSERT_NE(lt, nullptr) << "the level has no LevelTheme";
    // Pins the name first: the expected values below are looked up by it, so a level naming the
    // wrong theme would otherwise be compared with its own colours and pass.
    ASSERT_EQ(lt->theme, GetParam().theme);
    const Theme* theme = LevelTheme::Find(lt->themes, lt->theme);
    ASSERT_NE(theme, nullptr);

    const platform::Camera* cam = platform::Camera::main();
    ASSERT_NE(cam, nullptr);
    EXPECT_EQ(cam->backgroundColor, theme->sky.value);
    const std::vector<platform::Light*> lights = engine.FindObjectsOfType<platform::Light>();
    // Exactly one light, so lights[0] is the one the theme has to colour.
    ASSERT_EQ(lights.size(), 1u);
    EXPECT_EQ(lights[0]->color, theme->light.value);
    EXPECT_FLOAT_EQ(lights[0]->intensity, theme->intensity.value);
    EXPECT_FLOAT_EQ(lights[0]->ambient, theme->ambient.value);
    int tracks = 0, edges = 0;
    for (platform::MeshRenderer* r : engine.FindObjectsOfType<platform::MeshRenderer>()) {
        // Track pieces are recognised by material name alone; other renderers are passed over.
        const std::string& m = r->sharedMaterial()->name;
        if (m == "track") {
            ++tracks;
            EXPECT_EQ(r->sharedMaterial()->color, theme->track.value) << r->gameObject().name;
        } else if (m == "track_edge") {
            ++edges;
            EXPECT_EQ(r->sharedMaterial()->color, theme->trackEdge.value) << r->gameObject().name;
        }
    }
    // Without these minimums, a renamed material would leave the loop comparing nothing and the
    // test would still pass.
    EXPECT_GE(tracks, 1);
    EXPECT_GE(edges, 2);
}

INSTANTIATE_TEST_SUITE_P(Levels, ThemeInTheGame,
                         ::testing::Values(ThemedLevel{"Level3Seaside", 2, "seaside"},
                                           ThemedLevel{"Level6Sunset", 5, "sunset"},
                                           ThemedLevel{"Level9Night", 8, "night"}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
