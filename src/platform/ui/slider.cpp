/*
 * Holds a slider's value inside its range and converts it to the fraction that gets filled.
 */
#include "platform/ui/slider.hpp"

#include <algorithm>
#include <cmath>

namespace platform::ui {

float Slider::clampedValue() const {
    if (!(maxValue > minValue)) return minValue;
    if (std::isnan(value)) return minValue;
    return std::clamp(value, minValue, maxValue);
}

void Slider::SetValue(float v) {
    value = v;
    value = clampedValue();
}

float Slider::normalizedValue() const {
    // From -3e38 to 3e38 the width overflows to infinity, so the division is skipped.
    if (!(maxValue > minValue) || !std::isfinite(maxValue - minValue)) return 0.f;
    return (clampedValue() - minValue) / (maxValue - minValue);
}

}  // namespace platform::ui
