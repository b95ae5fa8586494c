#pragma once
// A canvas on a 540 x 960 screen (half the reference resolution: one canvas
// unit is half a pixel) and helpers to add elements and tap.
#include <gtest/gtest.h>

#include <string>

#include "platform/engine/engine.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/ui_system.hpp"

namespace uitest {

using namespace platform;
using namespace platform::ui;

// What the game saw of the pointer, frame by frame.
struct GameInput : Component {
    PLATFORM_COMPONENT(GameInput)
    int downs = 0, ups = 0, heldFrames = 0;
    void Update() override {
        const Input& in = engine().input();
        downs += in.GetMouseButtonDown(0);
        ups += in.GetMouseButtonUp(0);
        heldFrames += in.GetMouseButton(0);
    }
};

class UITest : public ::testing::Test {
protected:
    UITest() {
        engine.input().SetScreenSize(540, 960);
        canvasGo = &engine.CreateGameObject("Canvas");
        canvas = canvasGo->AddComponent<Canvas>();
        game = engine.CreateGameObject("game").AddComponent<GameInput>();
    }
    UISystem& ui() { return engine.GetModule<UISystem>(); }

    // An element under `parent` (the canvas by default), placed by anchors.
    GameObject& Element(const std::string& name, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 sizeDelta,
                        glm::vec2 anchoredPosition = {0, 0}, GameObject* parent = nullptr) {
        GameObject& go = engine.CreateGameObject(name);
        go.transform().SetParent(&(parent ? *parent : *canvasGo).transform(), false);
        auto* rt = go.AddComponent<RectTransform>();
        rt->anchorMin = anchorMin;
        rt->anchorMax = anchorMax;
        rt->sizeDelta = sizeDelta;
        rt->anchoredPosition = anchoredPosition;
        return go;
    }
    // A 400 x 200 unit button centred at `at` (canvas units from the centre), counting its clicks.
    Button& MakeButton(const std::string& name, glm::vec2 at, int& clicks, GameObject* parent = nullptr) {
        GameObject& go = Element(name, glm::vec2(0.5f), glm::vec2(0.5f), {400, 200}, at, parent);
        go.AddComponent<Image>();
        auto* b = go.AddComponent<Button>();
        b->onClick.AddListener([&clicks] { ++clicks; });
        return *b;
    }
    // Pixel position of a canvas point given from the centre in canvas units.
    static glm::vec2 Px(glm::vec2 fromCentre) { return glm::vec2(270, 480) + fromCentre * 0.5f; }

    void Press(glm::vec2 px) { engine.input().Queue(Input::EventKind::Down, px); }
    void Move(glm::vec2 px) { engine.input().Queue(Input::EventKind::Move, px); }
    void Release(glm::vec2 px) { engine.input().Queue(Input::EventKind::Up, px); }
    void Tap(glm::vec2 px) {
        Press(px);
        engine.StepFrames(1);
        Release(px);
        engine.StepFrames(1);
    }

    Engine engine;
    GameObject* canvasGo = nullptr;
    Canvas* canvas = nullptr;
    GameInput* game = nullptr;
};

}  // namespace uitest
