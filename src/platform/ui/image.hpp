#pragma once
// UI image: a sprite (or plain rectangle) tinted by a colour, optionally filled
// partially (fill amount 0..1, horizontal from the left).
#include <glm/glm.hpp>
#include <string>

#include "platform/engine/component.hpp"

namespace platform::ui {

class Image : public ::platform::Component {
    PLATFORM_COMPONENT(Image)
    std::string sprite;         // asset path of the texture, empty: plain rectangle
    glm::vec4 color{1.f};       // RGBA; alpha 0 is invisible
    float fillAmount = 1.f;     // 0..1, clamped when drawn
    bool raycastTarget = true;  // takes pointer presses (stops them reaching the game)
};

}  // namespace platform::ui
