/*
 * Turns the alignment's row-by-row index into placement fractions: MiddleRight, 5, gives (1, 0.5).
 */
#include "platform/ui/text.hpp"

namespace platform::ui {

glm::vec2 Text::AlignmentFraction() const {
    const int i = static_cast<int>(alignment);
    if (i < 0 || i > 8) return {0.5f, 0.5f};
    return {0.5f * static_cast<float>(i % 3), 1.f - 0.5f * static_cast<float>(i / 3)};
}

}  // namespace platform::ui
