#pragma once
// Canvas: the root of a screen-space UI, drawn over the 3D view.
//
// Layout is in canvas units of a portrait reference resolution (1080 x 1920).
// The canvas is scaled uniformly to the screen:
//   scale = exp(lerp(log(screenW / refW), log(screenH / refH), matchWidthOrHeight))
// so matchWidthOrHeight 0 (the default) matches the width: a 1080-unit-wide
// layout always spans the screen's width exactly, and a taller or shorter
// screen shows more or less canvas height (elements anchored to the top or
// bottom stay at their edge). 1 matches the height; values between blend the
// two geometrically. The canvas rectangle is the whole screen in canvas units:
// (0, 0) to screen / scale, origin bottom left.
//
// Canvases draw in ascending sortingOrder (ties: the one enabled first below),
// so the highest one is on top and takes presses first. A Canvas below another
// Canvas is an ordinary element of the outer one.
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/ui/rect.hpp"

namespace platform::ui {

class Canvas : public ::platform::Component {
    PLATFORM_COMPONENT(Canvas)
    glm::vec2 referenceResolution{1080.f, 1920.f};  // canvas units, > 0
    float matchWidthOrHeight = 0.f;                 // 0: width, 1: height, clamped to [0, 1]
    int sortingOrder = 0;

    // Pixels per canvas unit on a screen of `screen` pixels (1 for a
    // degenerate screen or reference).
    float ScaleFactor(glm::vec2 screen) const;
    // The canvas rectangle in canvas units.
    Rect CanvasRect(glm::vec2 screen) const;

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace platform::ui
