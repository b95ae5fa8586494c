#pragma once
// UI button: a press that starts on it and is released over it clicks it.
//
// onClick holds the handlers bound in the scene file (object + component +
// registered method name, method_binding.hpp) and listeners added by code
// (onClick.AddListener); a click calls the bound ones first, in file order.
// The button's own rectangle takes presses (a graphic is not required).
// While a press is held over it, isPressed() is true and the renderer tints
// the Image on the same object by CurrentTint().
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/method_binding.hpp"

namespace platform::ui {

class UISystem;

class Button : public ::platform::Component {
    PLATFORM_COMPONENT(Button)
    Button() = default;
    Button(const Button& o);

    bool interactable = true;  // false: presses are still taken (nothing behind it sees them) but never click
    BoundEvent onClick;
    glm::vec4 normalColor{1.f};
    glm::vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.f};
    glm::vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};

    bool isPressed() const { return pressed_; }
    // Multiplies the colour of the Image on the same object.
    glm::vec4 CurrentTint() const;
    // Clicks it from code (tools, tests): the handlers run when it is active,
    // enabled and interactable; returns whether they ran.
    bool Click();

    void OnCloned(const CloneMap& map) override;
    void OnDisable() override { pressed_ = false; }

private:
    friend class UISystem;
    bool pressed_ = false;
};

}  // namespace platform::ui
