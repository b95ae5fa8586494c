#pragma once
// Interpolated motion: transforms that move in the physics step (a dynamic
// rigid body, or game code in FixedUpdate) are shown between the last two
// steps, so that the picture moves every frame at any display rate instead of
// standing still on frames that run no step.
//
// Who asks: a Rigidbody whose `interpolation` is Interpolate, or an
// Interpolator component, while enabled on an active object. Several asking
// for one transform share one record; the last to stop ends it.
//
// Two poses per interpolated transform (both in its parent's space):
//  - the physics pose: what the last fixed step left (Bullet's write-back and
//    whatever FixedUpdate and the contact handlers wrote);
//  - the shown pose: the physics poses of the last two steps mixed by the
//    fraction of a step that has elapsed since the last one (position
//    linearly, rotation by slerp). It trails the physics pose by at most one
//    step (0.02 s), as in mainstream engines.
//
// What each stage of the frame sees in the transform:
//  - FixedUpdate, the physics step and trigger contacts (OnTriggerEnter/Exit):
//    the physics pose. Before the first step of a frame every interpolated
//    transform is put back on its physics pose, so bodies, colliders and game
//    code of the step never see a shown pose.
//  - Start passes of the frame before the steps: the shown pose of the frame
//    before.
//  - Update, delayed calls, routines, tweens and their callbacks, LateUpdate,
//    and the renderer: the shown pose. Children of an interpolated transform
//    move with it (their world poses are shown ones too).
//  - Transform::physicsPosition()/physicsRotation() give the physics pose at
//    any time (the shown pose taken out of every interpolated ancestor), and
//    SetPhysicsPosition() moves it without a teleport: per-frame game code
//    whose result must not depend on the display rate reads and writes those.
//    Tweens read their start values there too (tween.hpp).
//
// Teleports never smear: a write to an interpolated transform from outside
// the physics step (Update, a tween, a routine, SetParent) becomes its
// physics pose at once and is shown as written, with nothing mixed in from
// before. Enabling the component or body that asks (first time or again) and
// switching the body to kinematic or back do the same. A write during the
// step (FixedUpdate, contacts) is motion: it is what gets interpolated.
//
// Position and rotation are mixed in the parent's space; scale is not
// interpolated. At timeScale 0 no step runs and the shown pose stays where
// it was.
#include <cstddef>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/engine_module.hpp"

namespace platform {

class Engine;
class Transform;

class TransformInterpolation final : public EngineModule {
public:
    explicit TransformInterpolation(Engine& engine) : engine_(engine) {}

    // One more / one fewer asker for `t` (see above). Begin starts without a
    // smear; End with the transform untouched since it was shown puts the
    // physics pose back, so an object that stops interpolating stays where
    // physics has it.
    void Begin(Transform& t);
    void End(Transform& t);
    // The next shown pose starts from the physics pose with nothing mixed in.
    void Snap(Transform& t);

    bool IsInterpolated(const Transform& t) const;
    // The transform holds a shown pose now (one that differs from its physics pose).
    bool IsShowing(const Transform& t) const;
    // Fraction of a step elapsed since the last one, 0..1, as used for the
    // poses shown this frame.
    float fraction() const { return fraction_; }
    size_t count() const { return records_.size(); }

    // EngineModule
    void BeforeFixedSteps() override;
    void AfterFixedStep() override;
    void AfterFixedSteps(float fraction) override;
    void OnComponentDestroyed(Component& c) override;

private:
    friend class Transform;
    struct Record {
        Transform* t = nullptr;
        ObjectHandle handle;  // the transform's: a removed one is dropped, never touched
        int askers = 0;
        glm::vec3 prevPos{0.f}, physPos{0.f}, shownPos{0.f};
        glm::quat prevRot{1.f, 0.f, 0.f, 0.f}, physRot{1.f, 0.f, 0.f, 0.f}, shownRot{1.f, 0.f, 0.f, 0.f};
        bool showing = false;  // the transform holds shownPos/shownRot, which differ from the physics pose
        bool snap = false;     // the step that ends next starts the mix afresh
    };
    Record* Find(const Transform& t);
    const Record* Find(const Transform& t) const;
    bool Alive(const Record& r) const;
    // The transform still holds the pose the engine showed (no write since).
    bool Holds(const Record& r) const;
    // A write since the engine last placed the transform is a teleport: it
    // becomes the physics pose and the start of the next mix.
    void Reconcile(Record& r);
    void Show(Record& r);
    void Drop(size_t i);
    // The physics pose of `r` in the transform's local values changed by game
    // code outside the step (Transform::SetPhysicsPosition).
    void SetPhysicsLocalPosition(Record& r, const glm::vec3& p);

    Engine& engine_;
    std::vector<Record> records_;  // Transform::interpolationIndex_ points here
    float fraction_ = 0.f;
};

// Interpolates its object's transform (see TransformInterpolation) for
// objects without a rigid body that game code moves in FixedUpdate, such as a
// camera rig that follows a body each step.
class Interpolator final : public Component {
    PLATFORM_COMPONENT(Interpolator)
    Interpolator() = default;
    Interpolator(const Interpolator& o) : Component(o) {}
    void OnEnable() override;
    void OnDisable() override;

private:
    bool asking_ = false;
};

}  // namespace platform
