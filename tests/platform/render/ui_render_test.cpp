// UI drawing over the 3D view: images with fill, sliders, text, pressed buttons.
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "render_fixture.hpp"

namespace render_test {
namespace {

class UiRender : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // An ASSERT in the base SetUp leaves just that function. Without this check the code would
        // go on with a null engine, which is created after the assertion.
        if (HasFatalFailure()) return;
        // Black behind the UI means the sampled channels come from the UI elements alone.
        AddCamera().backgroundColor = {0, 0, 0, 1};
        GameObject& c = engine->CreateGameObject("Canvas");
        c.AddComponent<ui::Canvas>();
        canvas = &c.transform();
    }
    // An element anchored at the canvas centre, in canvas units (1080 wide).
    GameObject& Element(glm::vec2 pos, glm::vec2 size) {
        GameObject& go = engine->CreateGameObject("Element");
        // The parent is set before the anchored position and size, which are relative to the
        // canvas.
        go.transform().SetParent(canvas, false);
        auto* rt = go.AddComponent<ui::RectTransform>();
        rt->anchoredPosition = pos;
        rt->sizeDelta = size;
        return go;
    }
    // Pixel at canvas-centre-relative canvas units.
    glm::vec3 At(const ImageRGBA& img, glm::vec2 canvasUnits) {
        // The scale is 216 / 1080 = 0.2 pixels per unit. The point (-300, 0) lands on column 108 -
        // 60 = 48 and row 192. Canvas y runs up and picture rows run down, hence the minus.
        const float s = kW / 1080.f;
        return Pixel(img, int(kW / 2 + canvasUnits.x * s), int(kH / 2 - canvasUnits.y * s));
    }
    // Points into an object owned by the engine, so it is valid until TearDown releases the
    // engine.
    Transform* canvas = nullptr;
};

// The bar spans -400 to 400. Half filled it ends at 0, so -300 is red and 300 shows the black
// background.
TEST_F(UiRender, ImageFillsFromTheLeft) {
    GameObject& bar = Element({0, 0}, {800, 200});
    auto* img = bar.AddComponent<ui::Image>();
    img->color = {1, 0, 0, 1};
    img->fillAmount = 0.5f;
    const ImageRGBA pic = Draw();
    EXPECT_GT(At(pic, {-300, 0}).r, 0.9f);
    EXPECT_LT(At(pic, {300, 0}).r, 0.1f);
    img->fillAmount = 1.5f;  // clamped
    EXPECT_GT(At(Draw(), {300, 0}).r, 0.9f);
    // The fill is still the clamped 1.5, so the centre is covered, and red at half alpha over
    // black reads 0.5.
    img->color.a = 0.5f;
    EXPECT_NEAR(At(Draw(), {0, 0}).r, 0.5f, 0.05f);
}

TEST_F(UiRender, SliderShowsItsValue) {
    GameObject& go = Element({0, 0}, {800, 100});
    auto* s = go.AddComponent<ui::Slider>();
    s->backgroundColor = {0, 0, 1, 1};
    s->fillColor = {0, 1, 0, 1};
    // A quarter of 800 units is 200, so the fill covers -400 to -200: the sample at -300 is green
    // and the one at 0 shows the blue background.
    s->SetValue(0.25f);
    const ImageRGBA pic = Draw();
    EXPECT_GT(At(pic, {-300, 0}).g, 0.9f);
    EXPECT_GT(At(pic, {0, 0}).b, 0.9f);
    EXPECT_LT(At(pic, {0, 0}).g, 0.1f);
}

TEST_F(UiRender, TextLabelsDrawInsideTheirRect) {
    GameObject& go = Element({0, 300}, {1000, 200});
    auto* t = go.AddComponent<ui::Text>();
    t->text = "TAP TO PLAY";
    t->fontSize = 120.f;
    t->color = {1, 1, 0, 1};
    const ImageRGBA pic = Draw();
    int lit = 0, outside = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            const bool yellow = Pixel(pic, x, y).r > 0.6f && Pixel(pic, x, y).g > 0.6f;
            // One pixel is 1080 / 216 = 5 units, so row 132 is (192 - 132) * 5 = 300, the middle
            // of the rect. The rect reaches from 200 to 400; a yellow pixel exactly on either
            // border counts as outside.
            const float cy = (kH / 2 - y) * 1080.f / kW;  // canvas units from the centre
            (std::abs(cy - 300) < 100 ? lit : outside) += yellow;
        }
    EXPECT_GT(lit, 300);
    EXPECT_EQ(outside, 0);
}

TEST_F(UiRender, PressedButtonsDarkenAndShrink) {
    GameObject& go = Element({0, 0}, {400, 400});
    auto* img = go.AddComponent<ui::Image>();
    img->color = {1, 1, 1, 1};
    go.AddComponent<ui::Button>();
    const ImageRGBA up = Draw();
    // The event is queued and takes effect in the engine frame that the next Draw runs. The screen
    // centre lies on the button.
    engine->input().Queue(Input::EventKind::Down, {kW / 2.f, kH / 2.f});
    const ImageRGBA down = Draw();
    EXPECT_GT(At(up, {0, 0}).r, 0.95f);
    EXPECT_NEAR(At(down, {0, 0}).r, 0.78f, 0.03f);        // pressedColor tint
    // The button reaches 200 units from its centre, so 195 is just inside its edge. Once pressed
    // it must shrink below 195 / 200 = 97.5% of its size for this point to turn black.
    EXPECT_GT(At(up, {195, 0}).r, 0.95f);
    EXPECT_LT(At(down, {195, 0}).r, 0.05f);              // the edge moved in
    engine->input().Queue(Input::EventKind::Up, {kW / 2.f, kH / 2.f});
    EXPECT_GT(At(Draw(), {0, 0}).r, 0.95f);
}

// Preload has to look at the sprites of UI images too, not just at mesh textures. The count is
// asserted first because the next line reads errors[0].
TEST_F(UiRender, MissingSpritesAreReported) {
    GameObject& go = Element({0, 0}, {100, 100});
    go.AddComponent<ui::Image>()->sprite = "textures/no_such_star.png";
    std::vector<std::string> errors;
    EXPECT_FALSE(out->renderer().Preload(*engine, errors));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("textures/no_such_star.png"), std::string::npos) << errors[0];
}

}  // namespace
}  // namespace render_test
