#pragma once
// CameraViewTrigger: a scene-set switch of the camera rig's view. Placed on an
// object with a trigger collider; the first time the stack reaches it (a note
// of the stack, HitCheck `hit` set) or, with `rider` set, the rider itself
// (its own HitCheck, `main` set), it waits `delay` s of game time and then
// starts the animated transition of the main camera's rig to `view`
// (CameraFollow::FactoryCam or PlayCam). It fires once per object; later
// contacts change nothing, and so do contacts while it is disabled (`"enabled": false`). Nothing of the run depends on it: it only moves
// the camera inside its rig.
//
// The shipped finish uses two: the conveyor turns to the factory view when
// the first note rides onto the belt, so the belt and the finish machine are
// seen while the notes go in; the finish line turns back to the play view as
// the column of notes is built, to watch it rise past the multiplier steps.
#include "platform/engine/component.hpp"

enum class CameraView { Play, Factory };

class CameraViewTrigger : public platform::Component {
    PLATFORM_COMPONENT(CameraViewTrigger)

    CameraView view = CameraView::Factory;  // the view to move to
    bool rider = false;                     // fires for the rider instead of a note of the stack
    float delay = 0.f;                      // s of game time from the contact to the transition, >= 0

    void OnTriggerEnter(platform::Collider& other) override;
    void Update() override;

    bool fired() const { return fired_; }

private:
    void Switch();

    bool armed_ = false;  // contact seen, waiting out the delay
    bool fired_ = false;
    float waited_ = 0.f;  // s since the contact
};
