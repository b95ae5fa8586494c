#pragma once
// ConveyerBelt: scenery that makes a belt look as if it runs by scrolling the
// main texture of its own renderer's material, 1 texture unit per second of
// game time towards negative x. It has no contact logic: what notes do on the
// belt's "Conveyer" trigger is the notes' business (HitCheck).
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"

class ConveyerBelt : public platform::Component {
    PLATFORM_COMPONENT(ConveyerBelt)

    // Current main-texture offset of the belt's material (texture units);
    // taken from the material when the belt is first enabled.
    glm::vec2 offset{0.f};

    void OnEnable() override;
    void Update() override;

private:
    bool offsetRead_ = false;
};
