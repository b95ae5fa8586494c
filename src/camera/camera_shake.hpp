#pragma once
// CameraShake: a short, decaying shake of the picture, on the object of a
// camera. It moves only the camera's drawing (platform::Camera::viewOffset),
// never a transform: the rig's follow, the view transitions' tweens, the
// rider's physics and whatever looks through the camera (the autopilot's
// sight, the finish framing) read the same poses as without it, and once the
// shake has ended the offset is exactly zero again.
//
// The offset is a pure function of the time since the shake began (two sines
// of unrelated frequencies across and up, decaying quadratically to zero), so
// a run shakes the same way every time and the engine's seeded random
// numbers, which the game's scatter draws from, are left alone. Scaled time:
// a pause holds the shake where it is.
#include <glm/glm.hpp>

#include "platform/engine/component.hpp"

namespace platform {
class Camera;
class Engine;
}  // namespace platform

namespace camera_shake {
// The view offset `elapsed` s into a shake of `duration` s and `amplitude`
// units (camera axes, z always 0); zero outside 0 <= elapsed < duration and
// for a duration or amplitude that is not above 0 (NaN included).
glm::vec3 Offset(float elapsed, float duration, float amplitude);
}  // namespace camera_shake

class CameraShake : public platform::Component {
    PLATFORM_COMPONENT(CameraShake)

    // Starts a shake of `amplitude` units (0..1, outside: clamped) over
    // `duration` s (0..2, outside: clamped). A shake asked for while one runs
    // restarts it, at the larger of the two strengths.
    void Shake(float amplitude, float duration);
    void LateUpdate() override;

    bool shaking() const { return duration_ > 0.f; }
    int shakes() const { return shakes_; }

    // The shake on the main camera of `engine` (the first active camera
    // tagged "MainCamera"), added to its object on first use; null when the
    // scene has no such camera.
    static CameraShake* OnMainCamera(platform::Engine& engine);

private:
    float amplitude_ = 0.f;
    float duration_ = 0.f;  // s; 0: not shaking
    float elapsed_ = 0.f;   // s since the shake began
    int shakes_ = 0;
};
