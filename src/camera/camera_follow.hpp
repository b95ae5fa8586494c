#pragma once
// CameraFollow: the camera rig, on the parent object of the main camera.
//
// It does two independent things:
//  - it moves its own object after `target`: each physics step it covers the
//    fraction `smoothedSpeed` of the way (smooth follow, during the run), and
//    once the game manager's finishLine is set it sits exactly on the target
//    after all per-frame updates (rigid follow, while the finish pile rises);
//  - it moves the camera (`cam`, a child of the rig) between the play view and
//    the factory view, given by marker transforms that share the camera's
//    parent: animated (PlayCam, FactoryCam) or at once (the Instant pair).
//
// Every view change first kills the running view tweens (id "CamMove")
// without completing them, so the newest request wins and the killed tweens'
// callbacks never run.
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"

namespace platform {
class Transform;
}

class CameraFollow : public platform::Component {
    PLATFORM_COMPONENT(CameraFollow)

    // Id shared by every view-transition tween.
    static constexpr const char* kCamMove = "CamMove";

    platform::Ref<platform::Transform> target;  // what the rig follows
    platform::Ref<platform::Transform> playPos;  // marker of the play view (local position and angles)
    platform::Ref<platform::Transform> facPos;   // marker of the factory view
    platform::Ref<platform::Transform> cam;      // the camera, moved in its parent's (the rig's) space
    // Fraction of the remaining distance covered per physics step; clamped
    // to 0..1 when used (above 1 lands at once, below 0 stands still).
    float smoothedSpeed = 0.125f;
    bool follow = false;  // off until the first tap of the run

    void FixedUpdate() override;
    void LateUpdate() override;

    // Animated move to the play view: three legs of 0.4 s (aside, in, turn)
    // while the camera looks at the rider for the first 0.8 s.
    void PlayCam();
    // Animated move to the factory view: 1 s, position and angles together.
    void FactoryCam();
    void PlayCamInstant();
    void FactoryCamInstant();

    // The rig: the CameraFollow on the parent of the main camera, or null.
    static CameraFollow* OfMainCamera();

private:
    void Snap(const platform::Transform& marker);
};
