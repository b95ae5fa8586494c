// The finish as the player sees it, at the moments of the reference pictures
// (tests/app/ref/finish_*.png, rendered here as `shot` renders them): the start
// of the rise, half way, near the top and the reward board, for the first
// three levels ridden by their winning traces. Rectangles on the 540 x 960
// screen the pictures use, from the renderer's own projection (the camera's
// left-handed view and perspective) for the 3D step labels, and from the UI
// layout for the in-play interface:
//  - no step of the tower, nor its label, lies under an element of the
//    in-play interface;
//  - the level label and the progress bar are put away for the rise;
//  - the label of the highest step lit is on the screen, clear of the rider;
//  - the board shows the pile while the column rises, the reward after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "app/front_end.hpp"
#include "app/set_option.hpp"
#include "app/trace_format.hpp"
#include "app/trace_record.hpp"
#include "core/singleton.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "platform/render/gl/glyph_atlas.hpp"
#include "platform/render/gl/image_file.hpp"
#include "platform/render/gl/offscreen.hpp"
#include "platform/render/render_fixture.hpp"  // tests/platform/render
#include "platform/ui/rect.hpp"
#include "platform/ui/ui_system.hpp"
#include "run/ex_game_manager.hpp"
#include "run/multiplier.hpp"
#include "run/player_runner_controller.hpp"
#include "ui/reward_board.hpp"

namespace {

namespace fs = std::filesystem;
using platform::ui::Rect;

constexpr int kWidth = 540, kHeight = 960;  // shot's default picture

struct Moment {
    const char* name;
    float afterColumn;  // s after the frame the column is built
    bool rising;
};
// The column rises from 0.55 s to 3.55 s after it is built; the win comes at 4.75 s.
constexpr Moment kMoments[] = {{"start", 0.55f, true}, {"half", 2.05f, true}, {"top", 3.5f, true},
                               {"board", 4.2f, false}};

bool Overlap(const Rect& a, const Rect& b) {
    return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}
bool Inside(const Rect& r) { return r.min.x >= 0 && r.min.y >= 0 && r.max.x <= kWidth && r.max.y <= kHeight; }
bool OnScreen(const Rect& r) { return Overlap(r, Rect{{0.f, 0.f}, {float(kWidth), float(kHeight)}}); }

// Pixels (origin bottom left) of world points, as scene_renderer.cpp draws
// them; nullopt when a point is behind the camera.
std::optional<Rect> Project(const std::vector<glm::vec3>& points) {
    const platform::Camera* camera = platform::Camera::main();
    if (!camera) return std::nullopt;
    const platform::Transform& ct = camera->transform();
    const glm::vec3 eye = ct.position();
    const glm::mat4 view = glm::lookAtLH(eye, eye + ct.forward(), ct.up());
    const float nearClip = std::max(camera->nearClip, 0.01f);
    const float farClip = std::max(camera->farClip, nearClip + 0.1f);
    const glm::mat4 proj = glm::perspectiveLH_NO(glm::radians(std::clamp(camera->fieldOfView, 1.f, 170.f)),
                                                 float(kWidth) / float(kHeight), nearClip, farClip);
    Rect r{glm::vec2(INFINITY), glm::vec2(-INFINITY)};
    for (const glm::vec3& p : points) {
        const glm::vec4 clip = proj * view * glm::vec4(p, 1.f);
        if (!(clip.w > nearClip * 0.5f)) return std::nullopt;
        const glm::vec2 ndc = glm::vec2(clip) / clip.w;
        const glm::vec2 px((ndc.x + 1.f) * 0.5f * kWidth, (ndc.y + 1.f) * 0.5f * kHeight);
        r.min = glm::min(r.min, px);
        r.max = glm::max(r.max, px);
    }
    return r;
}

struct LevelCase {
    const char* trace;  // tests/app/traces/<trace>.txt
    int level;          // the stored level number it wins
};

class FinishFraming : public ::testing::TestWithParam<LevelCase> {
protected:
    void SetUp() override {
        ResetSingletonsForTests();
        std::string error;
        ASSERT_TRUE(font.Load(app::AssetsDir() + "/fonts/DejaVuSans.ttf", 64.f, error)) << error;
    }
    // The text block of a 3D label, centred on its transform as the renderer lays it out.
    std::optional<Rect> LabelRect(const platform::TextMesh& tm) const {
        const platform::render::TextLayout layout = font.Layout(tm.text, platform::render::TextAlign::Center);
        const float unit = std::max(tm.characterSize, 0.f) / font.lineHeight();
        const float w = layout.width * unit * 0.5f;
        const float h = (font.ascent() - font.descent()) * unit * 0.5f;
        const glm::mat4& m = tm.transform().localToWorldMatrix();
        std::vector<glm::vec3> corners;
        for (int i = 0; i < 4; ++i)
            corners.push_back(glm::vec3(m * glm::vec4(i & 1 ? w : -w, i & 2 ? h : -h, 0.f, 1.f)));
        return Project(corners);
    }
    static std::optional<Rect> UnitBoxRect(const platform::GameObject& go) {
        const glm::mat4& m = go.transform().localToWorldMatrix();
        std::vector<glm::vec3> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(glm::vec3(m * glm::vec4(i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f, 1.f)));
        return Project(corners);
    }
    static std::optional<Rect> BoxRect(const platform::GameObject& go) {
        const auto* box = go.GetComponent<platform::BoxCollider>();
        if (!box) return std::nullopt;
        const glm::mat4& m = go.transform().localToWorldMatrix();
        const glm::vec3 h = box->size * 0.5f;
        std::vector<glm::vec3> corners;
        for (int i = 0; i < 8; ++i)
            corners.push_back(glm::vec3(
                m * glm::vec4(box->center + glm::vec3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z), 1.f)));
        return Project(corners);
    }
    void TearDown() override { ResetSingletonsForTests(); }
    platform::render::GlyphAtlas font;
};

// The level's winning trace in the program's own scene runner, as `shot`
// plays it.
void StartRun(const LevelCase& c, app::SceneRun& run) {
    const std::string trace = std::string(TILLRIDER_TEST_DIR) + "/app/traces/" + c.trace + ".txt";
    std::string error;
    app::InputTrace input;
    ASSERT_TRUE(app::LoadInputTrace(trace, input, error)) << error;
    app::RunOptions opts;
    app::SetOption level;
    ASSERT_TRUE(app::ParseSetOption("level=" + std::to_string(c.level), level, error)) << error;
    opts.sets.push_back(level);
    std::vector<std::string> warnings;
    app::ApplyTraceOptions(input, input.assets.empty() ? std::string()
                                                       : app::AssetSetDigest(platform::assets::DefaultAssetsRoot()),
                           opts, warnings);
    ASSERT_TRUE(run.Start(opts, kWidth, kHeight, error)) << error;
    run.UseTrace(std::move(input));
}

// Steps the run to the frame the column is built; the frames taken.
long StepToColumn(app::SceneRun& run) {
    long frame = 0;
    for (; frame < 60L * 120; ++frame) {
        const EX_GameManager* gm = run.engine().FindObjectOfType<EX_GameManager>();
        if (gm && gm->finishLine) return frame;
        if (!run.Step()) break;
    }
    ADD_FAILURE() << "the trace never built the column " << run.error();
    return -1;
}

TEST_P(FinishFraming, LabelsBesideTheRiderAndClearOfTheInterface) {
    app::SceneRun run;
    ASSERT_NO_FATAL_FAILURE(StartRun(GetParam(), run));
    const auto gm = [&] { return run.engine().FindObjectOfType<EX_GameManager>(); };
    long frame = StepToColumn(run);
    ASSERT_GE(frame, 0);
    const long column = frame;
    for (const Moment& m : kMoments) {
        const long at = column + std::lround(m.afterColumn * 60.f);
        while (frame < at) {
            ASSERT_TRUE(run.Step()) << run.error();
            ++frame;
        }
        // The same frame as `shot --at` this time (the state after that many frames).
        std::printf("finish moment %s %s: shot --at %.4f\n", GetParam().trace, m.name, double(frame) / 60.0);
        SCOPED_TRACE(std::string(m.name) + " (shot --at " + std::to_string(double(frame) / 60.0) + ")");
        platform::Engine& engine = run.engine();
        ASSERT_EQ(gm()->state, GameState::Play) << "the win's screen has not come yet";

        std::vector<Rect> hud;
        for (const platform::ui::UIDrawItem& item : engine.GetModule<platform::ui::UISystem>().DrawList()) {
            bool inPlay = false;
            for (const platform::Transform* t = &item.object->transform(); t; t = t->parent())
                inPlay = inPlay || t->gameObject().name == "PlayUi";
            if (!inPlay) continue;
            EXPECT_NE(item.object->name, "LevelLabel") << "put away for the rise";
            EXPECT_NE(item.object->name, "Progress") << "put away for the rise";
            hud.push_back(item.screenRect);
        }
        EXPECT_FALSE(hud.empty()) << "the money counter stays";

        const Multiplier* current = nullptr;
        int labels = 0;
        for (const Multiplier* step : engine.FindObjectsOfType<Multiplier>()) {
            if (step->hit && (!current || step->transform().position().y > current->transform().position().y))
                current = step;
            const platform::Transform* label = step->transform().Find("Label");
            const auto* tm = label ? label->gameObject().GetComponent<platform::TextMesh>() : nullptr;
            ASSERT_NE(tm, nullptr);
            // The slab: the step's unit box scaled by its transform.
            if (const std::optional<Rect> slab = UnitBoxRect(step->gameObject()); slab && OnScreen(*slab)) {
                for (const Rect& h : hud) EXPECT_FALSE(Overlap(*slab, h)) << "step " << tm->text << " under the interface";
            }
            const std::optional<Rect> r = LabelRect(*tm);
            if (!r || !OnScreen(*r)) continue;
            ++labels;
            for (const Rect& h : hud) EXPECT_FALSE(Overlap(*r, h)) << "step label " << tm->text << " under the interface";
        }
        EXPECT_GT(labels, 0) << "the tower is in view";

        if (m.rising) {
            ASSERT_NE(current, nullptr) << "a step is lit from the start of the rise";
            const auto* tm = current->transform().Find("Label")->gameObject().GetComponent<platform::TextMesh>();
            const std::optional<Rect> label = LabelRect(*tm);
            ASSERT_TRUE(label.has_value());
            EXPECT_TRUE(Inside(*label)) << tm->text << " is on the screen";
            const std::optional<Rect> rider = BoxRect(gm()->playerRunnerController->gameObject());
            ASSERT_TRUE(rider.has_value());
            EXPECT_FALSE(Overlap(*label, *rider)) << tm->text << " beside the rider, not behind it";
        }

        const RewardBoard* board = engine.FindObjectOfType<RewardBoard>();
        ASSERT_NE(board, nullptr);
        EXPECT_EQ(board->phase(), m.rising ? RewardBoard::Phase::Pile : RewardBoard::Phase::Reward);
    }
}

// The pictures themselves: rendered offscreen at the same frames, against
// the references (TILLRIDER_UPDATE_REFS=1 writes them; look at them first).
TEST_P(FinishFraming, PicturesMatchTheReferences) {
    long column = -1;
    {
        app::SceneRun probe;
        ASSERT_NO_FATAL_FAILURE(StartRun(GetParam(), probe));
        column = StepToColumn(probe);
        ASSERT_GE(column, 0);
    }
    ResetSingletonsForTests();
    render_test::UseSoftwareOffscreen();
    platform::render::OffscreenRenderer out(app::AssetsDir());
    std::string error;
    ASSERT_TRUE(out.Open(kWidth, kHeight, 4, error)) << error;
    app::SceneRun run;
    ASSERT_NO_FATAL_FAILURE(StartRun(GetParam(), run));
    std::vector<std::string> errors;
    ASSERT_TRUE(out.renderer().Preload(run.engine(), errors)) << (errors.empty() ? "" : errors.front());
    std::vector<float> at;
    for (const Moment& m : kMoments)
        at.push_back(static_cast<float>(static_cast<double>(column + std::lround(m.afterColumn * 60.f)) / 60.0));
    const fs::path dir = fs::temp_directory_path() / (std::string("tillrider_finish_") + GetParam().trace);
    fs::remove_all(dir);
    std::vector<std::string> written;
    ASSERT_TRUE(platform::render::TakeShots(out, run.engine(), [&] { run.Step(); }, at, dir.string(), written, error))
        << error;
    ASSERT_EQ(written.size(), std::size(kMoments));
    std::string level = GetParam().trace;
    level = level.substr(0, level.rfind('_'));  // level_01_win -> level_01
    for (size_t i = 0; i < written.size(); ++i) {
        const fs::path ref = fs::path(TILLRIDER_TEST_DIR) / "app/ref" / ("finish_" + level + "_" + kMoments[i].name + ".png");
        if (std::getenv("TILLRIDER_UPDATE_REFS")) {
            fs::create_directories(ref.parent_path());
            fs::copy_file(written[i], ref, fs::copy_options::overwrite_existing);
        }
        render_test::ImageRGBA got, want;
        ASSERT_TRUE(render_test::LoadImageFile(written[i], got, error)) << error;
        ASSERT_TRUE(render_test::LoadImageFile(ref.string(), want, error)) << error << " (TILLRIDER_UPDATE_REFS=1 writes it)";
        const double share = render_test::DifferingShare(got, want, 24);
        EXPECT_LE(share, 0.004) << written[i] << " differs from " << ref << " in " << share * 100 << "% of its pixels";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FinishFraming,
                         ::testing::Values(LevelCase{"level_01_win", 0}, LevelCase{"level_02_win", 1},
                                           LevelCase{"level_03_win", 2}),
                         [](const auto& info) { return std::string(info.param.trace); });

}  // namespace
