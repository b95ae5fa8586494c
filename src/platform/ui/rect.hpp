#pragma once
// Axis-aligned rectangle of the UI, in canvas units or pixels (origin bottom
// left, y up, like the pointer), and the pure layout arithmetic.
#include <glm/glm.hpp>

namespace platform::ui {

struct Rect {
    glm::vec2 min{0.f};
    glm::vec2 max{0.f};

    glm::vec2 size() const { return max - min; }
    glm::vec2 center() const { return (min + max) * 0.5f; }
    // Edges included, so a press on the border of a button hits it.
    bool Contains(glm::vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// Anchored placement inside `parent`, as scene editors lay out UI:
//  - the anchors are fractions of the parent (0,0 bottom left, 1,1 top right);
//  - size = (anchorMax - anchorMin) * parent size + sizeDelta;
//  - the pivot (fraction of the element's own size) sits at the anchor
//    reference point (anchors lerped by the pivot) plus anchoredPosition.
// With equal anchors, sizeDelta is the size; with stretched anchors it is how
// much larger than the anchored area the element is (0: exactly the area).
Rect AnchoredRect(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                  glm::vec2 anchoredPosition, glm::vec2 sizeDelta);

// The part of `r` shown by a horizontal fill from the left (images' fill
// amount, sliders' value); `amount` is clamped to [0, 1], NaN counts as 0.
Rect FillFromLeft(const Rect& r, float amount);

}  // namespace platform::ui
