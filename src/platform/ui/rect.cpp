/*
 * Pure layout arithmetic: places a rectangle by anchors and pivot, and cuts one down to its filled
 * part.
 */
#include "platform/ui/rect.hpp"

#include <algorithm>

namespace platform::ui {

Rect AnchoredRect(const Rect& parent, glm::vec2 anchorMin, glm::vec2 anchorMax, glm::vec2 pivot,
                  glm::vec2 anchoredPosition, glm::vec2 sizeDelta) {
    const glm::vec2 ps = parent.size();
    const glm::vec2 aMin = parent.min + anchorMin * ps;
    const glm::vec2 aMax = parent.min + anchorMax * ps;
    const glm::vec2 size = (aMax - aMin) + sizeDelta;
    // On one axis, parent 0 to 1000, both anchors 0.5, pivot 1, position -10 and sizeDelta 200 put
    // the pivot at 490 and the rect at 290 to 490.
    const glm::vec2 pivotAt = aMin + (aMax - aMin) * pivot + anchoredPosition;
    Rect r{pivotAt - pivot * size, pivotAt + (glm::vec2(1.f) - pivot) * size};
    // A negative size (sizeDelta shrinking past zero) is an empty rect at its middle.
    for (int i = 0; i < 2; ++i)
        if (r.max[i] < r.min[i]) r.min[i] = r.max[i] = (r.min[i] + r.max[i]) * 0.5f;
    return r;
}

Rect FillFromLeft(const Rect& r, float amount) {
    // NaN fails the comparison; std::min alone would let it through.
    const float a = amount > 0.f ? std::min(amount, 1.f) : 0.f;
    Rect out = r;
    out.max.x = r.min.x + (r.max.x - r.min.x) * a;
    return out;
}

}  // namespace platform::ui
