// Buttons and hit-testing: presses hit the UI first, top-most first; a click
// is a release over the button the press started on; the game never sees a
// gesture the UI took.
#include <gtest/gtest.h>

#include "platform/engine/log.hpp"
#include "platform/engine/method_registry.hpp"
#include "ui_fixture.hpp"

namespace uitest {

// A screen handler bound by name, as a scene file binds it.
struct Screens : Component {
    PLATFORM_COMPONENT(Screens)
    int plays = 0, replays = 0;
    std::string lastArg;
    void PlayButton() { ++plays; }
    void ReplayButton() { ++replays; }
};
// A MethodBinding finds its method by string, and the tests below use "PlayButton" and
// "ReplayButton", so a rename here has to be made in those strings too.
PLATFORM_METHOD(Screens, PlayButton);
PLATFORM_METHOD(Screens, ReplayButton);

namespace {

class ButtonTest : public UITest {};

// A row of the gesture table. Rows where the game sees the gesture expect no click, but the
// reverse does not hold: DragOff gives neither a click nor a game event.
struct Gesture {
    const char* name;
    glm::vec2 press, release;  // canvas units from the centre; the button is 400 x 200 at the centre
    // When set, the press and the release are both sent before the next frame, with no moves
    // between them.
    bool sameFrame;
    int clicks;
    bool gameSees;  // the game saw the press and the release
};

class GestureTest : public UITest, public ::testing::WithParamInterface<Gesture> {};

TEST_P(GestureTest, ClicksOnReleaseOverTheSameButton) {
    const Gesture& g = GetParam();
    int clicks = 0;
    MakeButton("play", {0, 0}, clicks);
    engine.StepFrames(1);
    Press(Px(g.press));
    if (!g.sameFrame) {
        engine.StepFrames(1);
        // The halfway point gets a frame of its own. DragOff passes (0, 200), already above the
        // button's top edge at y = 100, before it reaches (0, 400).
        Move(Px((g.press + g.release) * 0.5f));
        engine.StepFrames(1);
        Move(Px(g.release));
        engine.StepFrames(1);
    }
    Release(Px(g.release));
    // For the sameFrame row this is the first frame since the press. The counts below are exact,
    // so a click or game event repeated in the second frame would fail.
    engine.StepFrames(2);
    EXPECT_EQ(clicks, g.clicks);
    // Where the press landed decides both counts. DragOff releases off the button and the game
    // still gets no up; DragOn releases over the button and the game gets both events.
    EXPECT_EQ(game->downs, g.gameSees ? 1 : 0);
    EXPECT_EQ(game->ups, g.gameSees ? 1 : 0);
    if (!g.gameSees) {
        EXPECT_EQ(game->heldFrames, 0);
    }
    EXPECT_EQ(ui().pressedButton(), nullptr);
}

// The button reaches 200 units sideways and 100 up and down from its centre, so OnTheEdge presses
// its exact corner and the border counts as inside. The lambda makes each name part of the test's
// name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Gestures, GestureTest,
    ::testing::Values(Gesture{"TapInside", {0, 0}, {0, 0}, false, 1, false},
                      Gesture{"TapInOneFrame", {50, 20}, {50, 20}, true, 1, false},
                      Gesture{"DragWithinTheButton", {-150, -80}, {150, 80}, false, 1, false},
                      Gesture{"OnTheEdge", {200, 100}, {200, 100}, false, 1, false},
                      Gesture{"DragOff", {0, 0}, {0, 400}, false, 0, false},
                      Gesture{"DragOn", {0, 400}, {0, 0}, false, 0, true},
                      Gesture{"Outside", {300, 0}, {300, 0}, false, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

// Two states are kept apart: pressedButton() holds the owner from press to release, while
// isPressed() also needs the finger to be over the button. The tint follows isPressed().
TEST_F(ButtonTest, PressedFeedbackFollowsTheFingerWhileHeld) {
    int clicks = 0;
    Button& b = MakeButton("b", {0, 0}, clicks);
    EXPECT_EQ(b.CurrentTint(), b.normalColor);
    Press(Px({0, 0}));
    engine.StepFrames(1);
    EXPECT_TRUE(b.isPressed());
    EXPECT_EQ(ui().pressedButton(), &b);
    EXPECT_EQ(b.CurrentTint(), b.pressedColor);
    Move(Px({0, 500}));
    engine.StepFrames(1);
    EXPECT_FALSE(b.isPressed());  // off the button: no feedback, the press still belongs to it
    EXPECT_EQ(ui().pressedButton(), &b);
    Move(Px({10, 0}));
    engine.StepFrames(1);
    EXPECT_TRUE(b.isPressed());
    Release(Px({10, 0}));
    engine.StepFrames(1);
    EXPECT_FALSE(b.isPressed());
    EXPECT_EQ(clicks, 1);
    // No frame is stepped before the next check, so the tint has to reflect the change at once.
    b.interactable = false;
    EXPECT_EQ(b.CurrentTint(), b.disabledColor);
}

// "under" spans x from -200 to 200 and "over" from -100 to 300, so x = 150 lies in both and x =
// -150 in "under" alone.
TEST_F(ButtonTest, TheTopMostElementTakesThePress) {
    int under = 0, over = 0, topCanvas = 0;
    MakeButton("under", {0, 0}, under);
    MakeButton("over", {100, 0}, over);  // later sibling: drawn over "under" where they overlap
    Tap(Px({150, 0}));
    EXPECT_EQ(over, 1);
    EXPECT_EQ(under, 0);
    Tap(Px({-150, 0}));  // only "under" is there
    EXPECT_EQ(under, 1);

    // The popup's button also spans -200 to 200, so a tap at x = 150 now lies on three buttons and
    // the canvas with the higher sortingOrder wins.
    GameObject& popup = engine.CreateGameObject("Popup");
    popup.AddComponent<Canvas>()->sortingOrder = 10;
    MakeButton("close", {0, 0}, topCanvas, &popup);
    Tap(Px({150, 0}));
    EXPECT_EQ(topCanvas, 1);
    EXPECT_EQ(over, 1);
    popup.GetComponent<Canvas>()->SetEnabled(false);  // a disabled canvas neither draws nor takes presses
    Tap(Px({150, 0}));
    EXPECT_EQ(over, 2);
    EXPECT_EQ(game->downs, 0);
}

struct Blocker {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything.
    void (*make)(GameObject& element);
    bool blocks;
};

class BlockerTest : public UITest, public ::testing::WithParamInterface<Blocker> {};

TEST_P(BlockerTest, PressesThroughOrBlocked) {
    int clicks = 0;
    MakeButton("behind", {0, 0}, clicks);
    // Corner-to-corner anchors with no extra size stretch the cover over the whole canvas, and
    // being added after "behind" puts it in front.
    GameObject& cover = Element("cover", {0, 0}, {1, 1}, {0, 0});
    GetParam().make(cover);
    Tap(Px({0, 0}));
    EXPECT_EQ(clicks, GetParam().blocks ? 0 : 1);
    EXPECT_EQ(game->downs, 0);  // either way the UI took it
    Tap(Px({0, 800}));          // away from the button
    EXPECT_EQ(game->downs, GetParam().blocks ? 0 : 1);
}

// What is visible does not decide: an image with alpha 0 still blocks. An Image catches presses by
// default and a Text does not. A button that is not interactable swallows the press without
// clicking, while a slider lets it through.
INSTANTIATE_TEST_SUITE_P(
    Covers, BlockerTest,
    ::testing::Values(
        Blocker{"RaycastImage", [](GameObject& g) { g.AddComponent<Image>(); }, true},
        Blocker{"TransparentRaycastImage", [](GameObject& g) { g.AddComponent<Image>()->color.a = 0; }, true},
        Blocker{"DecorativeImage", [](GameObject& g) { g.AddComponent<Image>()->raycastTarget = false; }, false},
        Blocker{"DisabledImage", [](GameObject& g) { g.AddComponent<Image>()->SetEnabled(false); }, false},
        Blocker{"Label", [](GameObject& g) { g.AddComponent<Text>()->text = "LEVEL 1"; }, false},
        Blocker{"RaycastLabel", [](GameObject& g) { g.AddComponent<Text>()->raycastTarget = true; }, true},
        Blocker{"InactiveImage", [](GameObject& g) { g.AddComponent<Image>(); g.SetActive(false); }, false},
        Blocker{"NonInteractableButton", [](GameObject& g) { g.AddComponent<Button>()->interactable = false; }, true},
        Blocker{"Slider", [](GameObject& g) { g.AddComponent<Slider>(); }, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ButtonTest, APressOnAChildGraphicClicksTheButtonAbove) {
    int clicks = 0;
    Button& b = MakeButton("b", {0, 0}, clicks);
    GameObject& icon = Element("icon", glm::vec2(0.5f), glm::vec2(0.5f), {100, 100}, {0, 0}, &b.gameObject());
    icon.AddComponent<Image>();
    // The raycast reports the object that was hit, here the icon, so the click has to find its
    // button by going up through the parents.
    EXPECT_EQ(ui().Raycast(Px({0, 0})), &icon);
    Tap(Px({0, 0}));
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, NoClickWhenTheButtonChangesDuringThePress) {
    struct Change {
        // Doubles as the button's object name, which the cleanup loop searches for, and as the
        // label on failures.
        const char* what;
        // A std::function, because the "destroyed" entry captures this to reach the engine.
        std::function<void(Button&)> apply;
    };
    const Change changes[] = {
        {"made not interactable", [](Button& b) { b.interactable = false; }},
        {"disabled", [](Button& b) { b.SetEnabled(false); }},
        {"hidden", [](Button& b) { b.gameObject().SetActive(false); }},
        {"destroyed", [this](Button& b) { engine.Destroy(b.gameObject()); }},
    };
    for (const auto& c : changes) {
        int clicks = 0;
        Button& b = MakeButton(c.what, {0, 0}, clicks);
        Press(Px({0, 0}));
        engine.StepFrames(1);
        c.apply(b);
        // The change gets a full frame before the release arrives. After the "destroyed" entry b
        // no longer refers to a live button, so the code from here on uses c.what instead.
        engine.StepFrames(1);
        Release(Px({0, 0}));
        engine.StepFrames(1);
        EXPECT_EQ(clicks, 0) << c.what;
        EXPECT_EQ(game->downs + game->ups, 0) << c.what;
        // The entries put their buttons at the same spot on one canvas, so a leftover is removed
        // before the next entry starts.
        for (GameObject* o : engine.AllGameObjects())
            if (o->name == c.what) engine.DestroyImmediate(o);
    }
}

TEST_F(ButtonTest, BoundHandlersRunByNameBeforeCodeListeners) {
    GameObject& manager = engine.CreateGameObject("UIManager");
    auto* screens = manager.AddComponent<Screens>();
    int clicks = 0;
    Button& b = MakeButton("play", {0, 0}, clicks);
    // The Ref tests false once its component is destroyed, so the listener can outlive the
    // manager. The raw screens pointer must not be read after the Destroy below.
    Ref<Screens> target(screens);
    std::vector<int> playsSeenByListener;
    b.onClick.calls.push_back(MethodBinding{Ref<Component>(screens), "PlayButton", {}, {}});
    // The binding is already in the list here, so the plays count below also shows that
    // RemoveAllListeners leaves bound calls in place.
    b.onClick.RemoveAllListeners();
    b.onClick.AddListener([&] { playsSeenByListener.push_back(target ? target->plays : -1); });
    Tap(Px({0, 0}));
    EXPECT_EQ(screens->plays, 1);
    EXPECT_EQ(playsSeenByListener, std::vector<int>{1});  // the bound handler ran first

    engine.Destroy(manager);  // a handler whose object is gone is skipped
    engine.StepFrames(1);
    Tap(Px({0, 0}));
    EXPECT_EQ(playsSeenByListener, (std::vector<int>{1, -1}));
}

TEST_F(ButtonTest, AHandlerMayLoadASceneOrDestroyItsButton) {
    // This scene creates no objects and is done at its first build call, which is why the draw
    // list is expected to be empty after the load.
    const int idx = engine.scenes().AddScene("next", [](SceneBuildContext&) { return BuildStatus::Done; });
    int clicks = 0;
    Button& b = MakeButton("next", {0, 0}, clicks);
    b.onClick.AddListener([&] { engine.scenes().LoadScene(idx); });  // takes the button's own scene away
    Tap(Px({0, 0}));
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(engine.scenes().activeBuildIndex(), idx);
    EXPECT_EQ(engine.Find("next"), nullptr);
    EXPECT_TRUE(ui().DrawList().empty());
    engine.StepFrames(2);

    // The first canvas went away with the old scene, so the second half needs its own.
    GameObject& c = engine.CreateGameObject("Canvas2");
    c.AddComponent<Canvas>();
    Button& self = MakeButton("self", {0, 0}, clicks, &c);
    // The button is deleted while its own onClick is still running, so the code raising the click
    // must not touch the button once the handler returns.
    self.onClick.AddListener([&] { engine.DestroyImmediate(&self.gameObject()); });
    Tap(Px({0, 0}));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(engine.Find("self"), nullptr);
}

TEST_F(ButtonTest, ACopiedButtonCallsIntoItsOwnCopy) {
    GameObject& tmpl = engine.CreateTemplate("Row");
    tmpl.AddComponent<RectTransform>()->sizeDelta = {400, 200};
    auto* screens = tmpl.AddComponent<Screens>();
    auto* b = tmpl.AddComponent<Button>();
    b->onClick.calls.push_back(MethodBinding{Ref<Component>(screens), "ReplayButton", {}, {}});
    // The copied binding has to point at the copy's Screens. If it kept the template's target, the
    // tap would raise the template's replays instead.
    GameObject& copy = engine.Instantiate(tmpl, &canvasGo->transform());
    Tap(Px({0, 0}));
    EXPECT_EQ(copy.GetComponent<Screens>()->replays, 1);
    EXPECT_EQ(screens->replays, 0);
    EXPECT_FALSE(copy.GetComponent<Button>()->isPressed());
}

TEST_F(ButtonTest, ClickFromCodeOnlyWhenUsable) {
    int clicks = 0;
    Button& b = MakeButton("b", {0, 0}, clicks);
    EXPECT_TRUE(b.Click());
    b.interactable = false;
    EXPECT_FALSE(b.Click());
    // Made usable again, so that the next refusal comes from the inactive object alone.
    b.interactable = true;
    b.gameObject().SetActive(false);
    EXPECT_FALSE(b.Click());
    EXPECT_EQ(clicks, 1);
}

TEST_F(ButtonTest, TheUISystemExistsOnceACanvasIsEnabled) {
    // A separate engine with no canvas yet. FindModule gives null for a missing module, and no
    // frame is stepped before the module is expected.
    Engine other;
    EXPECT_EQ(other.FindModule<UISystem>(), nullptr);
    other.CreateGameObject("c").AddComponent<Canvas>();
    EXPECT_NE(other.FindModule<UISystem>(), nullptr);
    EXPECT_EQ(other.GetModule<UISystem>().canvases().size(), 1u);
}

}  // namespace
}  // namespace uitest
