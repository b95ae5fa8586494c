/*
 * Turns the canvas hierarchies into screen rectangles and feeds pointer presses to buttons. Layout
 * runs from a canvas down, each element placed from its parent's Placed, and is computed anew for
 * every query instead of being cached. Drawing and hit-testing share one list: it is built back to
 * front, and Raycast reads it backwards. BeginFrame keeps the pressed button in pressed_ from the
 * press to its release, and mirrors the visible state into the button's own flag.
 */
#include "platform/ui/ui_system.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/canvas.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"

namespace platform::ui {

namespace {

// Maps an element's layout space to canvas units: canvas = scale * p + offset.
// Each element's local scale applies about its pivot to it and its subtree.
struct Mapping {
    glm::vec2 scale{1.f};
    glm::vec2 offset{0.f};
    glm::vec2 Apply(glm::vec2 p) const { return scale * p + offset; }
};

// The rectangle stays unscaled so that children lay out against it; scale acts only through the
// mapping.
struct Placed {
    Rect rect;        // layout space (the parent's frame)
    Mapping mapping;  // layout space -> canvas units, this element's scale included
};

template <class T>
T* Enabled(const GameObject& go) {
    T* c = go.GetComponent<T>();
    return c && c->enabled() ? c : nullptr;
}

Placed Place(const GameObject& go, const Placed& parent) {
    Placed out;
    const auto* rt = go.GetComponent<RectTransform>();
    out.rect = rt ? rt->Layout(parent.rect) : parent.rect;
    const glm::vec2 pivotFrac = rt ? rt->pivot : glm::vec2(0.5f);
    const glm::vec2 pivot = out.rect.min + out.rect.size() * pivotFrac;
    const glm::vec2 k = glm::vec2(go.transform().localScale());
    // parent.mapping(pivot + k * (p - pivot))
    out.mapping.scale = parent.mapping.scale * k;
    // Keeps the pivot fixed while scaling. With an identity parent, pivot 100 and k 2, the offset
    // is 100 - 200 = -100, so 100 maps to 100 and 150 to 200.
    out.mapping.offset = parent.mapping.scale * (pivot - k * pivot) + parent.mapping.offset;
    return out;
}

Rect ToScreen(const Placed& p, float canvasScale) {
    const glm::vec2 a = p.mapping.Apply(p.rect.min) * canvasScale;
    const glm::vec2 b = p.mapping.Apply(p.rect.max) * canvasScale;
    // A negative scale swaps the corners; sorting them keeps min <= max, which Contains relies on.
    return {glm::min(a, b), glm::max(a, b)};
}

// Disabled ancestors don't count, so a nested canvas becomes a root of its own when the outer
// one's component is disabled.
bool UnderAnotherCanvas(const GameObject& go) {
    for (Transform* t = go.transform().parent(); t; t = t->parent())
        if (Enabled<Canvas>(t->gameObject())) return true;
    return false;
}

}  // namespace

glm::vec2 UISystem::Screen() const {
    Input& in = engine_.input();
    return {static_cast<float>(in.screenWidth()), static_cast<float>(in.screenHeight())};
}

void UISystem::Register(Canvas& c) {
    Ref<Canvas> r(c);
    if (std::find(canvases_.begin(), canvases_.end(), r) == canvases_.end()) canvases_.push_back(r);
}

void UISystem::Unregister(Canvas& c) {
    // Sweeps out references that no longer resolve along with the given canvas.
    std::erase_if(canvases_, [&](const Ref<Canvas>& r) { return r.Get() == &c || !r; });
}

std::vector<Canvas*> UISystem::canvases() const {
    std::vector<Canvas*> out;
    for (const auto& r : canvases_)
        if (Canvas* c = r.Get(); c && c->isActiveAndEnabled() && !UnderAnotherCanvas(c->gameObject()))
            out.push_back(c);
    // Stability keeps registration order among equal sortingOrder values.
    std::stable_sort(out.begin(), out.end(), [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
    return out;
}

void UISystem::CollectDrawList(std::vector<UIDrawItem>& out) const {
    out.clear();
    const glm::vec2 screen = Screen();
    for (Canvas* canvas : canvases()) {
        const float s = canvas->ScaleFactor(screen);
        // The root takes the canvas rectangle as it is: Place is not run on the canvas object, so
        // its own RectTransform and local scale have no effect. ScreenRect must start the same way
        // to agree with this list.
        Placed root{canvas->CanvasRect(screen), Mapping{}};
        // The canvas object's own widgets (a full-screen backdrop) first, then its subtree.
        struct Walk {
            const Canvas* canvas;
            float s;
            std::vector<UIDrawItem>& out;
            void Visit(const GameObject& go, const Placed& placed) {
                UIDrawItem item;
                item.object = const_cast<GameObject*>(&go);
                item.canvas = canvas;
                item.screenRect = ToScreen(placed, s);
                // Follows the vertical scale only, and stays positive when the element is flipped.
                item.pixelsPerUnit = s * std::abs(placed.mapping.scale.y);
                item.image = Enabled<Image>(go);
                item.text = Enabled<Text>(go);
                item.slider = Enabled<Slider>(go);
                item.button = Enabled<Button>(go);
                // An object without widgets adds no item, but its children are still visited with
                // its placement.
                if (item.image || item.text || item.slider || item.button) out.push_back(item);
                for (Transform* child : go.transform().children()) {
                    const GameObject& c = child->gameObject();
                    if (c.activeInHierarchy()) Visit(c, Place(c, placed));
                }
            }
        } walk{canvas, s, out};
        walk.Visit(canvas->gameObject(), root);
    }
}

std::vector<UIDrawItem> UISystem::DrawList() const {
    std::vector<UIDrawItem> out;
    CollectDrawList(out);
    return out;
}

std::optional<Rect> UISystem::ScreenRect(const GameObject& element) const {
    if (!element.activeInHierarchy()) return std::nullopt;
    // The chain up to the outermost enabled canvas.
    std::vector<const GameObject*> chain;
    const Canvas* canvas = nullptr;
    for (const Transform* t = &element.transform(); t; t = t->parent()) {
        const GameObject& go = t->gameObject();
        chain.push_back(&go);
        // Overwritten at each enabled canvas on the way up, so the outermost one remains.
        if (Canvas* c = Enabled<Canvas>(go)) canvas = c;
    }
    if (!canvas || !canvas->isActiveAndEnabled()) return std::nullopt;
    while (chain.back() != &canvas->gameObject()) chain.pop_back();
    const glm::vec2 screen = Screen();
    Placed placed{canvas->CanvasRect(screen), Mapping{}};
    // Walks from the canvas's child down to the element. For a chain of label, panel, canvas, i
    // starts at 2 and the test lowers it to 1, so the panel is placed first, then the label.
    for (size_t i = chain.size() - 1; i-- > 0;) placed = Place(*chain[i], placed);
    return ToScreen(placed, canvas->ScaleFactor(screen));
}

Button* UISystem::pressedButton() const { return pressed_.Get(); }

bool UISystem::TakesPointer(const UIDrawItem& item) const {
    return item.button || (item.image && item.image->raycastTarget) || (item.text && item.text->raycastTarget);
}

GameObject* UISystem::Raycast(glm::vec2 pixel) const {
    // Refills a shared buffer, so pointers into scratch_ from an earlier call don't survive this
    // one.
    CollectDrawList(scratch_);
    for (auto it = scratch_.rbegin(); it != scratch_.rend(); ++it)
        if (TakesPointer(*it) && it->screenRect.Contains(pixel)) return it->object;
    return nullptr;
}

void UISystem::BeginFrame() {
    Input& in = engine_.input();
    const glm::vec2 pointer = in.mousePosition();

    // The press is handled before the release below, so a tap that begins and ends within one
    // frame still clicks.
    if (in.GetRawButtonDown()) {
        if (Button* old = pressed_.Get()) old->pressed_ = false;
        pressed_.Reset();
        if (GameObject* hit = Raycast(pointer)) {
            in.ConsumePress();
            // The element itself or the nearest ancestor with a button owns the press.
            for (Transform* t = &hit->transform(); t; t = t->parent()) {
                if (Button* b = Enabled<Button>(t->gameObject())) {
                    // The search ends at the first enabled button even if it isn't interactable,
                    // so a button further out never inherits the press.
                    if (b->interactable && b->isActiveAndEnabled()) pressed_ = Ref<Button>(b);
                    break;
                }
                // Tested after the button, so a button on the canvas object itself can still own
                // the press, while a nested canvas shields the buttons outside it.
                if (Enabled<Canvas>(t->gameObject())) break;
            }
        }
    }

    Button* b = pressed_.Get();
    if (!b) return;
    // Laid out again each frame, so a button that moves or scales while held is tested where it is
    // now.
    const std::optional<Rect> r = ScreenRect(b->gameObject());
    const bool over = r && r->Contains(pointer);
    const bool usable = b->interactable && b->isActiveAndEnabled();
    // Must come before the held test below, which would drop the press without a click once the
    // button reads as up.
    if (in.GetRawButtonUp()) {
        b->pressed_ = false;
        // Cleared ahead of the handlers, so they already find no pressed button.
        pressed_.Reset();
        if (over && usable) {
            ++clicks_;
            b->onClick.Invoke();  // last: it may destroy the button or load a scene
        }
        return;
    }
    // A button that becomes unusable while held loses the press for good; enabling it again needs
    // a new press.
    if (!usable || !in.GetRawButton()) {
        b->pressed_ = false;
        pressed_.Reset();
        return;
    }
    // Sliding off only clears the flag: pressed_ keeps the button, so sliding back shows it
    // pressed again and a release there clicks.
    b->pressed_ = over;
}

}  // namespace platform::ui
