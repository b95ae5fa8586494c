#pragma once
// UI slider used as a progress bar: a background bar filled from the left in
// proportion to value between minValue and maxValue. It shows a value; it
// does not take presses (give it an Image to make it block them).
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/ui/rect.hpp"

namespace platform::ui {

class Slider : public ::platform::Component {
    PLATFORM_COMPONENT(Slider)
    float value = 0.f;  // read through clampedValue(); SetValue clamps as it stores
    float minValue = 0.f;
    float maxValue = 1.f;
    glm::vec4 backgroundColor{0.f, 0.f, 0.f, 0.35f};
    glm::vec4 fillColor{1.f, 0.82f, 0.2f, 1.f};

    // Stores `v` clamped to [minValue, maxValue]; NaN stores minValue (a
    // progress of 0/0 shows an empty bar instead of garbage).
    void SetValue(float v);
    float clampedValue() const;
    // 0..1; 0 when the range is empty or inverted.
    float normalizedValue() const;
    // The filled part of the slider's rectangle.
    Rect FillRect(const Rect& full) const { return FillFromLeft(full, normalizedValue()); }
};

}  // namespace platform::ui
