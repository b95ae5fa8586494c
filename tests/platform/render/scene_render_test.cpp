// The scene renderer as a person would check it: what colour lands where.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "platform/render/data/animator.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

// Checks the renderer by drawing small scenes and reading back pixels, picture differences and
// per-frame counters. A test builds objects through the fixture or the engine, calls Draw, then
// samples the returned image or the renderer's stats, which describe the frame drawn last, so the
// draw has to come first. Animators and particles advance with the drawn frames, which is why some
// tests draw repeatedly before they compare. The last test needs no scene: it gives its own
// renderers bad asset folders and reads the error from Init.
class SceneRender : public RenderFixture {
protected:
    // `anim`'s model idle for 30 frames, then winning for 30: the share of
    // the picture that changed with the pose.
    double IdleThenWinChange(Animator& anim) {
        anim.SetBool("Idle", true);
        for (int i = 0; i < 30; ++i) Draw();
        // This is the thirty-first frame with Idle set, and the picture compared with it is the
        // thirty-first with Win set, so both poses have had the same time to settle.
        const ImageRGBA idle = Draw();
        anim.SetBool("Idle", false);
        anim.SetBool("Win", true);
        for (int i = 0; i < 30; ++i) Draw();
        return DifferingShare(idle, Draw(), 30);
    }
};

// Each channel has to lie strictly within tol by itself; there is no averaging. With the default,
// a channel expected to be 1 must read above 0.94, and a single channel that is off fails the
// whole colour.
bool Near(glm::vec3 a, glm::vec3 b, float tol = 0.06f) { return glm::all(glm::lessThan(glm::abs(a - b), glm::vec3(tol))); }

// The tier colours of the game's note files, as materials of their own.
struct NoteMats {
    MaterialPtr money, gold;
};
// Each call makes two new materials. Objects that are meant to share a material must therefore
// take it from the result of one call, as the instancing test does.
NoteMats NoteMaterials() {
    NoteMats m{std::make_shared<Material>(), std::make_shared<Material>()};
    m.money->color = {0.247f, 0.69f, 0.306f, 1.f};
    m.gold->color = {0.957f, 0.753f, 0.18f, 1.f};
    // Gold differs from money in emission as well as colour, so the draw-call limit in the
    // instancing test also covers notes whose emission differs.
    m.gold->emission = 0.15f;
    return m;
}

TEST_F(SceneRender, PlusXIsOnTheRightAndBoxesShowTheirOutside) {
    AddCamera();
    AddMesh(MeshKind::Box, {1.5f, 0, 6}, {1, 0, 0, 1});
    AddMesh(MeshKind::Sphere, {-1.5f, 0, 6}, {0, 0, 1, 1});
    const ImageRGBA img = Draw();
    // Both columns lie kW / 4 + 5 pixels from the centre. A mirrored projection would swap the two
    // colours and fail both checks.
    const int right = kW * 3 / 4 + 5, left = kW / 4 - 5;
    EXPECT_TRUE(Near(Pixel(img, right, kH / 2), {1, 0, 0})) << "the box at +x must appear on the right";
    EXPECT_TRUE(Near(Pixel(img, left, kH / 2), {0, 0, 1})) << "the sphere at -x must appear on the left";
    EXPECT_EQ(out->renderer().stats().opaqueInstances, 2);
}

TEST_F(SceneRender, NearerHidesFartherAndBehindTheCameraIsUnseen) {
    AddCamera();
    // The far box has four times the scale of the near one at twice the z, so it still shows
    // around it. That lets the centre pixel test the hiding, and the pixel 30 columns to the right
    // test that the far box is drawn at all.
    AddMesh(MeshKind::Box, {0, 0, 8}, {0, 1, 0, 1}, glm::vec3(2.f));
    AddMesh(MeshKind::Box, {0, 0, 4}, {1, 1, 0, 1}, glm::vec3(0.5f));
    // Made huge so that, if things behind the camera were projected into the picture, magenta
    // would cover the sampled pixels.
    AddMesh(MeshKind::Box, {0, 0, -4}, {1, 0, 1, 1}, glm::vec3(40.f, 40.f, 1.f));  // behind
    const ImageRGBA img = Draw();
    EXPECT_TRUE(Near(Pixel(img, kW / 2, kH / 2), {1, 1, 0}));
    EXPECT_TRUE(Near(Pixel(img, kW / 2 + 30, kH / 2), {0, 1, 0}));
}

TEST_F(SceneRender, MaterialInstancesAreTheirOwn) {
    AddCamera();
    auto shared = std::make_shared<Material>();
    shared->color = {0, 0, 1, 1};
    shared->emission = 1.f;
    MeshRenderer& a = AddMesh(MeshKind::Box, {-1.2f, 0, 6}, {1, 1, 1, 1});
    MeshRenderer& b = AddMesh(MeshKind::Box, {1.2f, 0, 6}, {1, 1, 1, 1});
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);
    a.material().color = {1, 0, 0, 1};  // its own copy from now on
    const ImageRGBA img = Draw();
    EXPECT_TRUE(Near(Pixel(img, kW / 2 - 58, kH / 2), {1, 0, 0}));
    EXPECT_TRUE(Near(Pixel(img, kW / 2 + 58, kH / 2), {0, 0, 1}));
    // Writing through to the shared material would turn both boxes red. The blue pixel shows that
    // b still draws with the shared one, and this line that the object itself was left alone.
    EXPECT_EQ(shared->color, glm::vec4(0, 0, 1, 1));
}

TEST_F(SceneRender, TextureOffsetScrollsTheBelt) {
    AddCamera({0, 3, 0}).transform().LookAt(glm::vec3(0, 0, 5));
    MeshRenderer& belt = AddMesh(MeshKind::Plane, {0, 0, 5}, {1, 1, 1, 1}, {4, 1, 6});
    belt.material().mainTexture = "@stripes";
    belt.material().mainTextureScale = {3, 1};
    const ImageRGBA before = Draw();
    // Offsets count in repeats of the texture, not in world units or pixels.
    belt.material().mainTextureOffset.x -= 0.25f;
    const ImageRGBA after = Draw();
    EXPECT_GT(DifferingShare(before, after, 40), 0.05) << "a quarter texture unit must move the stripes visibly";
    // The two steps add up to -0.25 - 0.75 = -1, a sum that floats hold exactly. A repeating
    // texture looks the same after a whole unit, so the picture must match the first one, not the
    // second.
    belt.material().mainTextureOffset.x -= 0.75f;  // a whole unit: the same picture again
    EXPECT_LT(DifferingShare(before, Draw(), 40), 0.01);
}

TEST_F(SceneRender, IdenticalNotesDrawInstanced) {
    AddCamera({0, 6, -4}).transform().LookAt(glm::vec3(0, 0, 6));
    const auto mats = NoteMaterials();
    for (int i = 0; i < 300; ++i) {
        GameObject& go = engine->CreateGameObject("Note");
        // Ten columns by thirty rows; the integer division i / 10 gives the row. Note 299 is in
        // column 9 and row 29, at x = 9 * 0.4 - 2 = 1.6 and z = 29 * 0.35 = 10.15.
        go.transform().SetPosition({(i % 10) * 0.4f - 2.f, 0.f, (i / 10) * 0.35f});
        go.transform().SetLocalScale({0.35f, 0.08f, 0.18f});
        auto* r = go.AddComponent<MeshRenderer>();
        r->model = "models/note.glb";
        // Gives 100 gold and 200 money notes, interleaved along the rows. A renderer that began a
        // new draw at each change of material would go far past the limit of three.
        r->SetSharedMaterial(i % 3 == 0 ? mats.gold : mats.money);
    }
    const ImageRGBA img = Draw();
    const RenderStats& s = out->renderer().stats();
    EXPECT_EQ(s.opaqueInstances, 300);
    EXPECT_LE(s.drawCalls, 3);  // sky + the notes (one batch: colour is per instance)
    // Money reads green, gold reads yellow somewhere in the picture.
    int green = 0, yellow = 0;
    // Looks at every second pixel both ways, a quarter of the picture, so 300 hits stand for
    // roughly 1200 pixels.
    for (int y = 0; y < kH; y += 2)
        for (int x = 0; x < kW; x += 2) {
            const glm::vec3 p = Pixel(img, x, y);
            // Comparing channels with each other keeps the test valid when shading darkens a note
            // evenly. Money's green is 0.69 / 0.247, about 2.8 times its red; gold's green is
            // below its red, so gold does not count here.
            green += p.g > p.r * 1.3f && p.g > p.b * 1.3f;
            yellow += p.r > 0.5f && p.g > 0.4f && p.b < p.g * 0.6f;
        }
    EXPECT_GT(green, 300);
    EXPECT_GT(yellow, 150);
}

TEST_F(SceneRender, TransparentPanelsBlendOverWhatIsBehind) {
    AddCamera();
    AddMesh(MeshKind::Box, {0, 0, 10}, {0, 0, 1, 1}, glm::vec3(6.f));
    MeshRenderer& gate = AddMesh(MeshKind::Quad, {0, 0, 5}, {1, 0, 0, 0.5f}, glm::vec3(3.f));
    gate.material().transparent = true;
    const glm::vec3 p = Pixel(Draw(), kW / 2, kH / 2);
    // Half of the red gate over the blue box gives 0.5 * (1, 0, 0) + 0.5 * (0, 0, 1) = (0.5, 0,
    // 0.5). Pure red would mean no blending, pure blue that the gate was lost.
    EXPECT_TRUE(Near(p, {0.5f, 0, 0.5f}, 0.08f)) << p.r << " " << p.g << " " << p.b;
    EXPECT_EQ(out->renderer().stats().transparentInstances, 1);
}

TEST_F(SceneRender, LabelsShowTheirText) {
    AddCamera();
    // A black backdrop, so that the sky's own green cannot be counted as text.
    AddMesh(MeshKind::Quad, {0, 0, 6}, {0, 0, 0, 1}, glm::vec3(8.f));
    GameObject& label = engine->CreateGameObject("Counter");
    label.transform().SetPosition({0, 0, 5});
    auto* t = label.AddComponent<TextMesh>();
    t->color = {0, 1, 0, 1};
    t->characterSize = 1.f;
    // Draws a new frame on each call, so a text set just before is the one counted.
    auto greenPixels = [&] {
        const ImageRGBA img = Draw();
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += Pixel(img, x, y).g > 0.5f;
        return n;
    };
    // With no text set yet, zero proves that the backdrop leaves no green pixel to distort the
    // later counts.
    EXPECT_EQ(greenPixels(), 0);
    t->text = "$120";
    const int short_ = greenPixels();
    t->text = "$120000";
    const int long_ = greenPixels();
    EXPECT_GT(short_, 200);
    // The text grows from four characters to seven, 1.75 times as many, so half as many pixels
    // again is a cautious minimum.
    EXPECT_GT(long_, short_ * 3 / 2);
}

TEST_F(SceneRender, LightShadesFacesSoftly) {
    AddCamera({0, 2.5f, 0}).transform().LookAt(glm::vec3(0, 0, 6));
    GameObject& sun = engine->CreateGameObject("Sun");
    sun.transform().SetEulerAngles({90.f, 0.f, 0.f});  // straight down
    sun.AddComponent<Light>()->ambient = 0.4f;
    MeshRenderer& box = AddMesh(MeshKind::Box, {0, 0, 6}, {0.8f, 0.8f, 0.8f, 1}, glm::vec3(2.f));
    // Emitted light would brighten all faces alike and hide the difference the test looks for.
    box.material().emission = 0.f;
    const ImageRGBA img = Draw();
    // Image rows count downwards, so subtracting 50 samples the upper part of the box and adding
    // 30 the side facing the camera.
    const glm::vec3 top = Pixel(img, kW / 2, kH / 2 - 50), front = Pixel(img, kW / 2, kH / 2 + 30);
    EXPECT_GT(top.r, front.r + 0.1f) << "the lit top is brighter than the side";
    EXPECT_GT(front.r, 0.2f) << "the side is not black (ambient and wrapped light)";
}

TEST_F(SceneRender, ParticlesAppearWhenEmitted) {
    AddCamera();
    GameObject& fx = engine->CreateGameObject("Fx");
    fx.transform().SetPosition({0, -1, 6});
    auto* ps = fx.AddComponent<ParticleSystem>();
    ps->look = "fx/confetti.json";
    ps->size = 0.5f;
    const ImageRGBA quiet = Draw();
    ps->Emit(40);
    for (int i = 0; i < 10; ++i) Draw();
    const ImageRGBA burst = Draw();
    // More than 30 of the 40 must be alive, which lets up to nine expire during the eleven frames
    // since Emit.
    EXPECT_GT(out->renderer().stats().particles, 30);
    EXPECT_GT(DifferingShare(quiet, burst, 30), 0.005);
}

TEST_F(SceneRender, AnimatorFlagsChangeTheRidersPose) {
    AddCamera({0, 1, -3});
    GameObject& rider = engine->CreateGameObject("Rider");
    auto* mr = rider.AddComponent<MeshRenderer>();
    mr->model = "models/rider.glb";
    auto* anim = rider.AddComponent<Animator>();
    EXPECT_GT(IdleThenWinChange(*anim), 0.01);
    // A disabled animator freezes the pose: its time stops.
    anim->SetEnabled(false);
    const float t = anim->poseTime;
    Draw();
    // Exact equality is right here: a stopped clock leaves the value untouched, while even a tiny
    // step would change it.
    EXPECT_EQ(anim->poseTime, t);
}

// The renderer keeps its lists of what it draws and steps from frame to
// frame: every way an object or component comes or goes must reach them.
TEST_F(SceneRender, WhatIsDrawnFollowsObjectsComingAndGoing) {
    AddCamera();
    auto drawn = [&] {
        Draw();
        return out->renderer().stats().opaqueInstances;
    };
    MeshRenderer& box = AddMesh(MeshKind::Box, {1.5f, 0, 6}, {1, 0, 0, 1});
    EXPECT_EQ(drawn(), 1);
    MeshRenderer& ball = AddMesh(MeshKind::Sphere, {-1.5f, 0, 6}, {0, 0, 1, 1});
    EXPECT_EQ(drawn(), 2) << "an object made after the first frame";
    ball.gameObject().SetActive(false);
    EXPECT_EQ(drawn(), 1) << "switched off";
    ball.gameObject().SetActive(true);
    EXPECT_EQ(drawn(), 2) << "switched on again";
    GameObject& holder = engine->CreateGameObject("Holder");
    holder.transform().SetPosition({0, 1.5f, 6});
    // This frame lets the renderer meet Holder while it has nothing to draw, so the component
    // added next arrives on an object already known.
    EXPECT_EQ(drawn(), 2);
    holder.AddComponent<MeshRenderer>()->mesh = MeshKind::Box;
    EXPECT_EQ(drawn(), 3) << "a renderer added to an object drawn before";
    GameObject& parent = engine->CreateGameObject("Parent");
    // Only the parent is switched below. The box's own active flag stays on, so the count falls
    // from 3 to 2 only if the parent's state is taken into account.
    box.transform().SetParent(&parent.transform());
    parent.SetActive(false);
    EXPECT_EQ(drawn(), 2) << "under a parent switched off";
    parent.SetActive(true);
    EXPECT_EQ(drawn(), 3);
    engine->Destroy(ball.gameObject());
    EXPECT_EQ(drawn(), 2) << "destroyed";
}

TEST_F(SceneRender, AModelGivenAfterTheFirstFramesIsStillPosed) {
    AddCamera({0, 1, -3});
    GameObject& rider = engine->CreateGameObject("Rider");
    auto* mr = rider.AddComponent<MeshRenderer>();
    auto* anim = rider.AddComponent<Animator>();
    // Draws once while the animator has no model to pose, so a renderer that settled this on the
    // first frame would leave the rider still.
    Draw();
    mr->model = "models/rider.glb";  // no object or component came or went
    EXPECT_GT(IdleThenWinChange(*anim), 0.01);
}

TEST_F(SceneRender, NoCameraDrawsABackdropOnly) {
    AddMesh(MeshKind::Box, {0, 0, 5}, {1, 0, 0, 1});
    const ImageRGBA img = Draw();
    EXPECT_FALSE(out->renderer().stats().hadCamera);
    // The red box sits in the middle, so a drawn box would push this channel far above the limit.
    EXPECT_LT(Pixel(img, kW / 2, kH / 2).r, 0.2f);
}

TEST_F(SceneRender, BadTexturesAreReportedWithTheirPath) {
    AddCamera();
    MeshRenderer& a = AddMesh(MeshKind::Box, {0, 0, 5}, {1, 1, 1, 1});
    a.material().mainTexture = "textures/does_not_exist.png";
    const auto corrupt = std::filesystem::temp_directory_path() / ("tillrider_corrupt_texture_" + std::to_string(::getpid()) + ".png");
    std::ofstream(corrupt, std::ios::binary) << "not an image at all";
    MeshRenderer& b = AddMesh(MeshKind::Box, {2, 0, 5}, {1, 1, 1, 1});
    b.material().mainTexture = "../../escape.png";
    std::vector<std::string> errors;
    EXPECT_FALSE(out->renderer().Preload(*engine, errors));
    // An assertion, not an expectation, because the lines below index both entries.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_NE(errors[0].find("textures/does_not_exist.png"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("stay inside assets/"), std::string::npos) << errors[1];
    std::string error;
    EXPECT_FALSE(out->renderer().textures().Preload("@nothing", error));
    // Drawing goes on with the bad textures plain.
    const ImageRGBA img = Draw();
    EXPECT_TRUE(Near(Pixel(img, kW / 2, kH / 2), {1, 1, 1}));
}

}  // namespace
}  // namespace render_test

namespace render_test {
namespace {

TEST_F(SceneRender, AMissingOrCorruptFontStopsTheRendererWithItsPath) {
    const auto dir = std::filesystem::temp_directory_path() / ("tillrider_bad_assets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "fonts");
    struct Case { std::string assets; std::string says; };
    // One folder does not exist and the other holds a font file with useless content, so failing
    // to open and failing to parse are told apart, each with the full path.
    const Case cases[] = {
        {"/nonexistent/assets", "/nonexistent/assets/fonts/DejaVuSans.ttf: cannot open"},
        {dir.string(), (dir / "fonts/DejaVuSans.ttf").string() + ": not a TrueType font"},
    };
    // The cases hold paths, not content, so the file may be written after them, but it must exist
    // before the loop calls Init.
    std::ofstream(dir / "fonts/DejaVuSans.ttf", std::ios::binary) << std::string(5000, '\x01');
    for (const Case& c : cases) {
        SceneRenderer r(c.assets);
        std::string error;
        EXPECT_FALSE(r.Init(error));
        EXPECT_NE(error.find(c.says), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace render_test
