#pragma once
// Marker components: scenes may carry them; nothing refers to them and they
// have no fields or behaviour.
#include "platform/engine/component.hpp"

class CODE_DragAndDrop : public platform::Component {
    PLATFORM_COMPONENT(CODE_DragAndDrop)
};
class CODE_Joystick : public platform::Component {
    PLATFORM_COMPONENT(CODE_Joystick)
};
class CODE_PixelShot : public platform::Component {
    PLATFORM_COMPONENT(CODE_PixelShot)
};
class CODE_Swerve1D : public platform::Component {
    PLATFORM_COMPONENT(CODE_Swerve1D)
};
class CODE_Swerve2D : public platform::Component {
    PLATFORM_COMPONENT(CODE_Swerve2D)
};
class Hand : public platform::Component {
    PLATFORM_COMPONENT(Hand)
    void Start() override {}
    void Update() override {}
};
