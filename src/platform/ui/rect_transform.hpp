#pragma once
// RectTransform: the anchored rectangle of a UI element inside its parent's
// rectangle (the canvas for a top-level element), in canvas units. It sits
// next to the object's Transform: layout reads the anchors here and the
// Transform's local scale (x, y), which scales the element and its children
// about its pivot (the star pop-ins tween it). The Transform's position and
// rotation are not used by the UI.
//
// An element under a canvas with no RectTransform fills its parent.
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/ui/rect.hpp"

namespace platform::ui {

class RectTransform : public ::platform::Component {
    PLATFORM_COMPONENT(RectTransform)
    glm::vec2 anchorMin{0.5f};         // fraction of the parent rect, 0..1 (may go beyond)
    glm::vec2 anchorMax{0.5f};
    glm::vec2 pivot{0.5f};             // fraction of the own size
    glm::vec2 anchoredPosition{0.f};   // canvas units, pivot from the anchor reference point
    glm::vec2 sizeDelta{100.f, 100.f};  // canvas units (see AnchoredRect)

    // Fills the parent exactly.
    void Stretch() {
        anchorMin = glm::vec2(0.f);
        anchorMax = glm::vec2(1.f);
        anchoredPosition = glm::vec2(0.f);
        sizeDelta = glm::vec2(0.f);
    }
    Rect Layout(const Rect& parent) const {
        return AnchoredRect(parent, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta);
    }
};

}  // namespace platform::ui
