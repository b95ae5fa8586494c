/*
 * Turns the button's state into a tint and a click into handler calls, and rebinds those handlers
 * when its hierarchy is cloned.
 */
#include "platform/ui/button.hpp"

#include "platform/engine/game_object.hpp"

namespace platform::ui {

// pressed_ is not copied: a copy made during a press starts released.
Button::Button(const Button& o)
    : Component(o),
      interactable(o.interactable),
      onClick(o.onClick),
      normalColor(o.normalColor),
      pressedColor(o.pressedColor),
      disabledColor(o.disabledColor) {}

glm::vec4 Button::CurrentTint() const {
    // Tested before pressed_, because a non-interactable button can still be held.
    if (!interactable) return disabledColor;
    return pressed_ ? pressedColor : normalColor;
}

bool Button::Click() {
    if (!interactable || !isActiveAndEnabled()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnCloned(const CloneMap& map) {
    // Handlers bound to objects inside the copied hierarchy follow the copy.
    for (MethodBinding& b : onClick.calls) {
        map.Remap(b.target);
        map.Remap(b.objectArg);
    }
    Component::OnCloned(map);
}

}  // namespace platform::ui
