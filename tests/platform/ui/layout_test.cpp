// UI layout: anchored rectangles, canvas scaling to the screen, local scale,
// and the drawing order the renderer reads.
#include <gtest/gtest.h>

#include "ui_fixture.hpp"

namespace uitest {
namespace {

// Compares the four edges with an absolute tolerance. A failure is reported at the lines in here,
// not at the caller's.
void ExpectRect(const Rect& got, const Rect& want, float tol = 1e-3f) {
    EXPECT_NEAR(got.min.x, want.min.x, tol);
    EXPECT_NEAR(got.min.y, want.min.y, tol);
    EXPECT_NEAR(got.max.x, want.max.x, tol);
    EXPECT_NEAR(got.max.y, want.max.y, tol);
}

struct AnchorCase {
    const char* what;
    glm::vec2 anchorMin, anchorMax, pivot, pos, sizeDelta;
    Rect expected;
};

// The anchors pick a box inside the parent and sizeDelta is added to that box's size. The position
// then moves the pivot away from the matching point of the box. For the top left case the anchor
// is (0, 2000), the pivot lands on (20, 1970), and a 100 x 50 size hanging from it gives (20,
// 1920) to (120, 1970).
TEST(AnchoredRect, PlacesByAnchorsPivotPositionAndSize) {
    const Rect parent{{0, 0}, {1000, 2000}};
    // y grows upwards, so an anchor y of 1 is the top edge. In the last row a width of -10 becomes
    // 0 and the rectangle collapses onto x = 500, while its height of 20 is kept.
    const AnchorCase cases[] = {
        {"centred", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {200, 100}, {{400, 950}, {600, 1050}}},
        {"centred, moved", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {10, -20}, {200, 100}, {{410, 930}, {610, 1030}}},
        {"top left corner, pivot top left", {0, 1}, {0, 1}, {0, 1}, {20, -30}, {100, 50}, {{20, 1920}, {120, 1970}}},
        {"bottom right, pivot there", {1, 0}, {1, 0}, {1, 0}, {0, 0}, {300, 80}, {{700, 0}, {1000, 80}}},
        {"stretch full", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {{0, 0}, {1000, 2000}}},
        {"stretch with margins", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -100}, {{20, 50}, {980, 1950}}},
        {"top bar", {0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 150}, {{0, 1850}, {1000, 2000}}},
        {"lower half", {0, 0}, {1, 0.5f}, {0.5f, 0.5f}, {0, 10}, {0, 0}, {{0, 10}, {1000, 1010}}},
        {"shrunk past zero", {0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {-10, 20}, {{500, 990}, {500, 1010}}},
    };
    for (const auto& c : cases)
        ExpectRect(AnchoredRect(parent, c.anchorMin, c.anchorMax, c.pivot, c.pos, c.sizeDelta), c.expected), (void)c.what;
    // Inside an offset parent everything moves with it.
    ExpectRect(AnchoredRect({{100, 100}, {300, 200}}, {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}),
               {{100, 100}, {300, 200}});
}

TEST(FillFromLeft, ClampsTheAmount) {
    const Rect r{{10, 0}, {110, 20}};
    // Pairs of amount and expected right edge. The rectangle is 100 wide from x = 10, so 0.25
    // gives 10 + 25 = 35. NaN counts as empty, which a plain min/max clamp may not ensure.
    const std::pair<float, float> cases[] = {{0, 10}, {0.25f, 35}, {1, 110}, {2, 110}, {-1, 10}, {NAN, 10}};
    for (auto [amount, maxX] : cases) {
        const Rect f = FillFromLeft(r, amount);
        EXPECT_FLOAT_EQ(f.min.x, 10);
        EXPECT_FLOAT_EQ(f.max.x, maxX) << amount;
        EXPECT_FLOAT_EQ(f.max.y, 20);
    }
}

struct ScaleCase {
    glm::vec2 screen;
    float match;
    float scale;
    glm::vec2 canvasSize;
};

TEST(CanvasScale, MatchesWidthOrHeightOrBlends) {
    // The reference size is 1080 x 1920. On 1080 x 2400 the width ratio is 1 and the height ratio
    // 1.25; match 0 takes the first, 1 the second, and 0.5 gives the square root of their product,
    // 1.118. The canvas size is the screen divided by the scale, so 1080 / 1.25 = 864.
    const ScaleCase cases[] = {
        {{1080, 1920}, 0, 1, {1080, 1920}},
        {{540, 960}, 0, 0.5f, {1080, 1920}},
        {{1080, 2400}, 0, 1, {1080, 2400}},          // taller phone, width matched: more canvas height
        {{1080, 2400}, 1, 1.25f, {864, 1920}},       // height matched: less canvas width
        {{1080, 2400}, 0.5f, 1.118034f, {965.981f, 2146.625f}},  // geometric blend
        {{2160, 1920}, 0, 2, {1080, 960}},
        {{2160, 1920}, 3, 1, {2160, 1920}},          // clamped to 1
        {{0, 0}, 0, 1, {0, 0}},                      // no screen yet
    };
    Engine engine;
    Canvas* c = engine.CreateGameObject("c").AddComponent<Canvas>();
    for (const auto& k : cases) {
        c->matchWidthOrHeight = k.match;
        EXPECT_NEAR(c->ScaleFactor(k.screen), k.scale, 1e-4f) << k.screen.x << "x" << k.screen.y << " m=" << k.match;
        const Rect r = c->CanvasRect(k.screen);
        EXPECT_EQ(r.min, glm::vec2(0));
        // Looser than the scale check, as the blended sizes in the table are rounded to three
        // decimals.
        EXPECT_NEAR(r.max.x, k.canvasSize.x, 1e-2f);
        EXPECT_NEAR(r.max.y, k.canvasSize.y, 1e-2f);
    }
    // The last row left the match at 0, so the width decides the scale. With a reference width of
    // 0 it has to fall back to 1 instead of dividing by zero.
    c->referenceResolution = {0, 1920};
    EXPECT_EQ(c->ScaleFactor({540, 960}), 1.f);
}

class LayoutTest : public UITest {};

TEST_F(LayoutTest, ScreenRectsFollowTheCanvasScaleAndNesting) {
    // On the 540 x 960 screen a unit is half a pixel. The panel is 1080 - 80 = 1000 units wide and
    // starts at 40, which gives 20 to 520 in pixels.
    GameObject& panel = Element("panel", {0, 0}, {1, 0.5f}, {-80, 0});  // lower half, 40 units margin each side
    GameObject& label = Element("label", {0, 1}, {0, 1}, {200, 100}, {0, 0}, &panel);
    // With the pivot at its top left, the label hangs from the panel's top left corner: 200 x 100
    // units become 100 x 50 pixels below y = 480.
    label.GetComponent<RectTransform>()->pivot = {0, 1};
    GameObject& filler = engine.CreateGameObject("filler");  // no RectTransform: fills its parent
    filler.transform().SetParent(&label.transform(), false);

    ExpectRect(*ui().ScreenRect(*canvasGo), {{0, 0}, {540, 960}});
    ExpectRect(*ui().ScreenRect(panel), {{20, 0}, {520, 480}});
    ExpectRect(*ui().ScreenRect(label), {{20, 430}, {120, 480}});
    ExpectRect(*ui().ScreenRect(filler), {{20, 430}, {120, 480}});

    // No frame is stepped after this, so the rectangles must follow the new screen size at once.
    // The scale becomes 1080 / 1080 = 1, and half of the 2400 height gives the panel's 1200.
    engine.input().SetScreenSize(1080, 2400);  // a taller screen: same width in units, more height
    ExpectRect(*ui().ScreenRect(panel), {{40, 0}, {1040, 1200}});
    ExpectRect(*ui().ScreenRect(label), {{40, 1100}, {240, 1200}});

    EXPECT_FALSE(ui().ScreenRect(game->gameObject()).has_value());  // not under a canvas
    // Hiding the parent takes the rectangle from the label too, although the label itself stays
    // active. The disabled canvas below has the same effect.
    panel.SetActive(false);
    EXPECT_FALSE(ui().ScreenRect(label).has_value());
    panel.SetActive(true);
    canvas->SetEnabled(false);
    EXPECT_FALSE(ui().ScreenRect(label).has_value());
}

TEST_F(LayoutTest, LocalScaleScalesAnElementAndItsChildrenAboutItsPivot) {
    GameObject& star = Element("star", glm::vec2(0.5f), glm::vec2(0.5f), {200, 200});
    GameObject& glow = Element("glow", {0, 0}, {1, 1}, {0, 0}, {0, 0}, &star);
    // Sits on the star's top right corner, so it shows that scale reaches both place and size: the
    // scaled corner is (295, 505), and 20 units become 10 pixels, then 5.
    GameObject& dot = Element("dot", {1, 1}, {1, 1}, {20, 20}, {0, 0}, &star);
    star.transform().SetLocalScale({0.5f, 0.5f, 1});
    ExpectRect(*ui().ScreenRect(star), {{245, 455}, {295, 505}});  // 100 px at full scale, halved about the centre
    ExpectRect(*ui().ScreenRect(glow), {{245, 455}, {295, 505}});
    ExpectRect(*ui().ScreenRect(dot), {{292.5f, 502.5f}, {297.5f, 507.5f}});
    star.GetComponent<RectTransform>()->pivot = {0, 0};  // the corner now sits on the anchor, and scales about it
    ExpectRect(*ui().ScreenRect(star), {{270, 480}, {320, 530}});
    // An element scaled to nothing still has a rectangle and a draw item, but its pixelsPerUnit is
    // 0, so code that divides by that value has to allow for it.
    star.transform().SetLocalScale({0, 0, 1});  // popped in from nothing
    const Rect r = *ui().ScreenRect(star);
    EXPECT_EQ(r.size(), glm::vec2(0));
    star.AddComponent<Image>();
    const auto items = ui().DrawList();
    ASSERT_FALSE(items.empty());
    EXPECT_EQ(items.back().pixelsPerUnit, 0.f);
}

// Canvases are ordered by sortingOrder first. Within a canvas a parent comes before its children,
// and siblings follow in the order they were added.
TEST_F(LayoutTest, DrawListIsBackToFrontAcrossCanvasesAndTheHierarchy) {
    canvasGo->AddComponent<Image>();  // a full-screen backdrop on the canvas itself
    GameObject& a = Element("a", {0, 0}, {1, 1}, {0, 0});
    a.AddComponent<Image>();
    GameObject& a1 = Element("a1", {0, 0}, {1, 1}, {0, 0}, {0, 0}, &a);
    a1.AddComponent<Text>()->text = "hi";
    GameObject& b = Element("b", {0, 0}, {1, 1}, {0, 0});
    b.AddComponent<Slider>();
    GameObject& hidden = Element("hidden", {0, 0}, {1, 1}, {0, 0});
    hidden.AddComponent<Image>();
    hidden.SetActive(false);
    GameObject& off = Element("off", {0, 0}, {1, 1}, {0, 0});
    off.AddComponent<Image>()->SetEnabled(false);
    Element("plain", {0, 0}, {1, 1}, {0, 0});  // nothing to draw

    GameObject& topGo = engine.CreateGameObject("TopCanvas");
    topGo.AddComponent<Canvas>()->sortingOrder = 5;
    GameObject& popup = Element("popup", {0, 0}, {1, 1}, {0, 0}, {0, 0}, &topGo);
    popup.AddComponent<Button>();
    // Created last but expected first in the list, so sortingOrder outranks the order of creation.
    GameObject& lowGo = engine.CreateGameObject("LowCanvas");
    lowGo.AddComponent<Canvas>()->sortingOrder = -1;
    Element("back", {0, 0}, {1, 1}, {0, 0}, {0, 0}, &lowGo).AddComponent<Image>();

    std::vector<std::string> names;
    for (const auto& item : ui().DrawList()) names.push_back(item.object->name);
    EXPECT_EQ(names, (std::vector<std::string>{"back", "Canvas", "a", "a1", "b", "popup"}));
    // The indexes below follow the name list above: 1 is the canvas backdrop, 3 is "a1", 4 is "b"
    // and 5 is "popup". An item's pointers tell which kind of component it draws.
    const auto items = ui().DrawList();
    EXPECT_NE(items[3].text, nullptr);
    EXPECT_EQ(items[3].image, nullptr);
    EXPECT_NE(items[4].slider, nullptr);
    EXPECT_NE(items[5].button, nullptr);
    EXPECT_FLOAT_EQ(items[1].pixelsPerUnit, 0.5f);

    // Switching off the canvas object drops its popup from the list, which leaves "b" as the front
    // item.
    topGo.SetActive(false);
    names.clear();
    for (const auto& item : ui().DrawList()) names.push_back(item.object->name);
    EXPECT_EQ(names.back(), "b");
}

TEST_F(LayoutTest, CanvasesOfASceneBeingBuiltStayHiddenUntilItIsActivated) {
    const int idx = engine.scenes().AddScene("menu", [](SceneBuildContext& ctx) {
        // The build function is called once per step. Step 0 creates the canvas and asks to
        // continue, and step 1 ends the build, so the canvas exists before its scene is active.
        if (ctx.step == 1) return BuildStatus::Done;
        GameObject& c = ctx.engine.CreateGameObject("MenuCanvas");
        c.AddComponent<Canvas>();
        c.AddComponent<Image>();
        return BuildStatus::Continue;
    });
    auto op = engine.scenes().LoadSceneAsync(idx);
    engine.StepFrames(2);
    // An empty list passes as well; what matters is that the half-built scene's canvas is not in
    // it.
    for (const auto& item : ui().DrawList()) EXPECT_NE(item.object->name, "MenuCanvas");
    engine.StepFrames(1);
    ASSERT_TRUE(op->isDone);
    const auto items = ui().DrawList();
    // An ASSERT, since the next line would index past the end of an empty list.
    ASSERT_EQ(items.size(), 1u);  // the old canvas went with its scene
    EXPECT_EQ(items[0].object->name, "MenuCanvas");
}

TEST(SliderValue, ClampsAndNormalises) {
    Slider s;
    struct Case {
        float min, max, set, clamped, normalized;
    };
    // Columns are min, max, value set, clamped and normalised. NaN falls to the minimum. A range
    // that is empty or reversed, such as 5 to 5 or 3 to 1, gives its minimum and a normalised 0,
    // which avoids dividing by zero or by a negative range.
    const Case cases[] = {{0, 1, 0.25f, 0.25f, 0.25f}, {0, 1, 2, 1, 1},       {0, 1, -1, 0, 0},
                          {0, 1, NAN, 0, 0},           {10, 20, 15, 15, 0.5f}, {5, 5, 7, 5, 0},
                          {3, 1, 2, 3, 0},             {0, 1, INFINITY, 1, 1}};
    for (const auto& c : cases) {
        s.minValue = c.min;
        s.maxValue = c.max;
        // Writing the field directly skips the clamp, so the two getters have to clamp on reading.
        // SetValue below stores the clamped number itself.
        s.value = c.set;
        EXPECT_FLOAT_EQ(s.clampedValue(), c.clamped) << c.set;
        EXPECT_FLOAT_EQ(s.normalizedValue(), c.normalized) << c.set;
        s.SetValue(c.set);
        EXPECT_FLOAT_EQ(s.value, c.clamped) << c.set;
    }
    s.minValue = 0;
    s.maxValue = 4;
    s.SetValue(1);
    // The value 1 in the range 0 to 4 is a quarter, so the fill covers 50 of the 200 width.
    const Rect fill = s.FillRect({{0, 0}, {200, 10}});
    EXPECT_FLOAT_EQ(fill.max.x, 50);
}

TEST(TextAlignment, FractionsOfTheRectangle) {
    // x runs from 0 at the left to 1 at the right and y from 0 at the bottom to 1 at the top, the
    // same direction as the layout rectangles, so the Upper values have y = 1.
    const std::pair<TextAlignment, glm::vec2> cases[] = {
        {TextAlignment::UpperLeft, {0, 1}},     {TextAlignment::UpperCenter, {0.5f, 1}}, {TextAlignment::UpperRight, {1, 1}},
        {TextAlignment::MiddleLeft, {0, 0.5f}}, {TextAlignment::MiddleCenter, {0.5f, 0.5f}},
        {TextAlignment::MiddleRight, {1, 0.5f}}, {TextAlignment::LowerLeft, {0, 0}},  {TextAlignment::LowerCenter, {0.5f, 0}},
        {TextAlignment::LowerRight, {1, 0}}};
    Text t;
    for (auto [a, f] : cases) {
        t.alignment = a;
        // Exact comparison works because 0, 0.5 and 1 have exact float values. The failure message
        // shows the alignment as its enum number.
        EXPECT_EQ(t.AlignmentFraction(), f) << static_cast<int>(a);
    }
}

}  // namespace
}  // namespace uitest
