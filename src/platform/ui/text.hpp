#pragma once
// UI text label: one string drawn inside the element's rectangle.
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/component.hpp"

namespace platform::ui {

// Where the text sits in its rectangle.
enum class TextAlignment {
    UpperLeft, UpperCenter, UpperRight,
    MiddleLeft, MiddleCenter, MiddleRight,
    LowerLeft, LowerCenter, LowerRight,
};

class Text : public ::platform::Component {
    PLATFORM_COMPONENT(Text)
    std::string text;                                 // UTF-8; '\n' starts a new line
    float fontSize = 48.f;                            // canvas units per line (the font's pixel height at the reference resolution)
    glm::vec4 color{1.f};                             // RGBA; alpha 0 is invisible
    TextAlignment alignment = TextAlignment::MiddleCenter;
    bool raycastTarget = false;                       // labels let presses through unless asked

    // Horizontal and vertical placement as fractions of the rectangle
    // (0 left / bottom, 0.5 centre, 1 right / top).
    glm::vec2 AlignmentFraction() const;
};

}  // namespace platform::ui
