#pragma once
// Perspective camera; looks along its transform's +z.
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/engine.hpp"

namespace platform {

class Camera : public Component {
    PLATFORM_COMPONENT(Camera)
    float fieldOfView = 60.f;  // degrees, vertical
    float nearClip = 0.3f;     // units
    float farClip = 400.f;     // units
    glm::vec4 backgroundColor{0.45f, 0.7f, 0.95f, 1.f};
    // Where the picture is drawn from, off the transform's position, in the
    // camera's own axes (x right, y up, z forward), units. Only the drawing
    // sees it: the transform, and everything that reads it, stays where it
    // is (a screen shake that moves no game state).
    glm::vec3 viewOffset{0.f};

    // The first enabled camera tagged "MainCamera" in the loaded scenes of
    // `engine` (a walk over the scene: callers that need it every frame keep it).
    static Camera* main(Engine& engine) {
        for (Camera* c : engine.FindObjectsOfType<Camera>())
            if (c->isActiveAndEnabled() && c->CompareTag("MainCamera")) return c;
        return nullptr;
    }
    // The same in the current engine.
    static Camera* main() {
        Engine* e = Engine::Current();
        return e ? main(*e) : nullptr;
    }
};

class Light : public Component {
    PLATFORM_COMPONENT(Light)
    glm::vec4 color{1.f, 0.97f, 0.9f, 1.f};
    float intensity = 1.f;
    float ambient = 0.45f;  // 0..1 of the colour that reaches faces turned away
};

}  // namespace platform
