#pragma once
// UISystem: layout, hit-testing and clicks of every enabled canvas, headless.
//
// Created by the first Canvas that is enabled (or GetModule<UISystem>()). In
// the frame's BeginFrame, right after input is sampled:
//  - a press (button 0 down this frame) is tested against the elements that
//    take the pointer, top-most first: the highest canvas, and in a canvas
//    the later-drawn element (children over parents, later siblings over
//    earlier ones). Elements that take the pointer: an enabled Button's
//    rectangle, an enabled Image with raycastTarget, an enabled Text with
//    raycastTarget. A hit consumes the press (Input::ConsumePress): the game
//    sees none of that gesture, not the press, the hold, nor its release.
//    If the element or its nearest ancestor with a Button has an enabled,
//    interactable Button, that button is now pressed.
//  - while held, the pressed button's isPressed() is true when the pointer
//    is over it (so it shows pressed feedback only under the finger);
//  - on release over the same button, still active and interactable, its
//    onClick runs (a press and release in one frame click at once). Released
//    elsewhere: no click.
// A click handler may load a scene or destroy the button: nothing of the
// button is touched after its handlers run.
//
// Rectangles: canvas units inside a canvas (see canvas.hpp and
// rect_transform.hpp), pixels on screen (origin bottom left, y up, the
// pointer's convention), screen size from Input.
#include <optional>
#include <vector>

#include "platform/engine/engine_module.hpp"
#include "platform/engine/ref.hpp"
#include "platform/ui/rect.hpp"

namespace platform {
class Engine;
class GameObject;
}  // namespace platform

namespace platform::ui {

class Canvas;
class Image;
class Text;
class Slider;
class Button;

// One element to draw, back to front. The pointers stay valid until the
// scene changes (read them in the same frame).
struct UIDrawItem {
    GameObject* object = nullptr;
    const Canvas* canvas = nullptr;
    Rect screenRect;        // pixels
    float pixelsPerUnit = 1;  // canvas scale times the element's own scale (font sizes)
    Image* image = nullptr;   // enabled widgets of the object, null when absent
    Text* text = nullptr;
    Slider* slider = nullptr;
    Button* button = nullptr;
};

class UISystem final : public ::platform::EngineModule {
public:
    explicit UISystem(Engine& engine) : engine_(engine) {}

    void BeginFrame() override;

    // Screen rectangle (pixels) of an element of an enabled canvas; nullopt
    // when the object is not under one.
    std::optional<Rect> ScreenRect(const GameObject& element) const;
    // Every active element with an enabled Image, Text, Slider or Button, in
    // drawing order (back to front). Fills `out` (cleared first).
    void CollectDrawList(std::vector<UIDrawItem>& out) const;
    std::vector<UIDrawItem> DrawList() const;
    // The top-most element under `pixel` that takes the pointer, or nullptr.
    GameObject* Raycast(glm::vec2 pixel) const;
    // The button a held press started on, or nullptr.
    Button* pressedButton() const;
    // Clicks of buttons since the engine started (the audio's click sound follows it).
    long clicks() const { return clicks_; }
    // Canvases in drawing order (lowest first).
    std::vector<Canvas*> canvases() const;

    // Called by Canvas::OnEnable / OnDisable.
    void Register(Canvas& c);
    void Unregister(Canvas& c);

private:
    glm::vec2 Screen() const;
    bool TakesPointer(const UIDrawItem& item) const;

    Engine& engine_;
    std::vector<Ref<Canvas>> canvases_;  // in the order they were enabled
    Ref<Button> pressed_;
    long clicks_ = 0;
    mutable std::vector<UIDrawItem> scratch_;
};

}  // namespace platform::ui
