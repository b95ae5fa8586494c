/*
 * Turns a qualifying contact into one delayed camera view change. OnTriggerEnter filters the
 * contact and arms the trigger, Update counts the delay in frame time, and Switch marks it as
 * spent and starts the transition on the rig.
 */
#include "camera/camera_view_trigger.hpp"

#include "camera/camera_follow.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/physics/collider.hpp"
#include "run/hit_check.hpp"

PLATFORM_REGISTER_ENUM(CameraView, {"Play", CameraView::Play}, {"Factory", CameraView::Factory});
PLATFORM_REGISTER_COMPONENT(CameraViewTrigger, PLATFORM_FIELD(CameraViewTrigger, view),
                            PLATFORM_FIELD(CameraViewTrigger, rider), PLATFORM_FIELD(CameraViewTrigger, delay));

void CameraViewTrigger::OnTriggerEnter(platform::Collider& other) {
    // The engine reports contacts to disabled components too; a switched-off
    // trigger turns nothing.
    if (armed_ || fired_ || !isActiveAndEnabled()) return;
    const HitCheck* hc = other.gameObject().GetComponent<HitCheck>();
    if (!hc) return;
    // With rider set, only a HitCheck with main passes; otherwise main must be false and hit true,
    // so a note not yet hit is ignored and leaves the trigger unarmed.
    if (rider ? !hc->main : (hc->main || !hc->hit)) return;
    armed_ = true;
    waited_ = 0.f;
    if (!(delay > 0.f)) Switch();  // NaN and negative delays switch at once
}

void CameraViewTrigger::Update() {
    if (!armed_ || fired_) return;
    waited_ += engine().time().deltaTime;
    if (waited_ >= delay) Switch();
}

void CameraViewTrigger::Switch() {
    // Set before the rig is looked up, so a missing rig still uses up the trigger and the warning
    // is logged once, not every frame.
    fired_ = true;
    armed_ = false;
    CameraFollow* rig = CameraFollow::OfMainCamera();
    if (!rig) {
        platform::log::Warningf("CameraViewTrigger: '{}' found no camera rig on the main camera's parent", name());
        return;
    }
    if (view == CameraView::Factory) rig->FactoryCam();
    else rig->PlayCam();
}
