/*
 * Computes the canvas scale and rectangle from the screen size, and keeps the canvas registered
 * with the UI system while enabled.
 */
#include "platform/ui/canvas.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/ui/ui_system.hpp"

namespace platform::ui {

float Canvas::ScaleFactor(glm::vec2 screen) const {
    const glm::vec2 ref = referenceResolution;
    // Written as a negated test so that NaN sizes also give 1.
    if (!(screen.x > 0.f && screen.y > 0.f && ref.x > 0.f && ref.y > 0.f)) return 1.f;
    const float m = std::isfinite(matchWidthOrHeight) ? std::clamp(matchWidthOrHeight, 0.f, 1.f) : 0.f;
    // With m = 0.5, ratios of 2 and 0.5 cancel out to a scale of 1.
    const float s = std::exp(std::log(screen.x / ref.x) * (1.f - m) + std::log(screen.y / ref.y) * m);
    return std::isfinite(s) && s > 0.f ? s : 1.f;
}

Rect Canvas::CanvasRect(glm::vec2 screen) const { return {glm::vec2(0.f), screen / ScaleFactor(screen)}; }

void Canvas::OnEnable() { engine().GetModule<UISystem>().Register(*this); }

void Canvas::OnDisable() {
    if (auto* ui = engine().FindModule<UISystem>()) ui->Unregister(*this);
}

}  // namespace platform::ui
