#pragma once
// Tween engine: every motion and every delay of the game.
//
//   tween::Scale(bill.transform(), 1.5f, 0.06f)
//       .SetDelay(delay)
//       .OnComplete([t = Ref<Transform>(bill.transform())] {
//           if (t) tween::Scale(*t, 1.f, 0.06f).SetEase(tween::Ease::InQuart);
//       });
//
// One manager per engine (an EngineModule, created by the first tween), advanced
// once per frame on scaled time after routines and before LateUpdate.
// Semantics:
//  - The start value is read when the tween starts, after its delay; a
//    relative end value is added to it then. Positions and rotations (world
//    and local) of an interpolated transform are read from its physics pose
//    (platform/engine/interpolation.hpp), and every write of a tween to one
//    is a teleport: the tween's path is the same at any display rate.
//  - Time left over past the delay is used in the same frame; a step past the
//    end completes the tween in that frame (the last update lands exactly on
//    the end value).
//  - A tween created from a callback that the tween stage runs (OnUpdate,
//    OnComplete, a value tween's getter or setter) first advances in the next
//    frame. One created before the tween stage (Update, routines, delayed
//    calls, module hooks, or callbacks run by a Complete called from there)
//    advances in the same frame with the whole frame delta.
//  - Tweens advance in creation order, so of two tweens started in one frame
//    the later one sees what the earlier one wrote (a 0 s fade to 0 followed by
//    a fade to 1 fades from 0) and wins when both write the same field.
//  - Zero duration completes on the tween's first advance.
//  - A frame with no scaled time (time scale 0) advances nothing: no delay
//    counts down, no zero-duration tween completes.
//  - A tween whose target (or value-tween owner) is destroyed is dropped at
//    once, with no callback (the manager hears of every removed component
//    through EngineModule::OnComponentDestroyed). Destroy() takes effect at the
//    end of the frame, so the frame it is called in still advances the tween.
//    Inactive targets keep tweening.
//  - Kill stops without callbacks. Complete jumps to the end (reading the
//    start first when the tween was still waiting), runs the final OnUpdate
//    and OnComplete exactly once. Kill or Complete of a tween that is already
//    completing (from its own OnComplete) does nothing, so OnComplete never
//    fires twice. Complete from inside the tween's own OnUpdate skips the
//    nested final OnUpdate (it would re-enter the running callback).
//  - Kill(id) / Complete(id) with a string match only string ids, with an
//    int only int ids. They act on the tweens alive when the call begins, in
//    creation order; tweens started by the callbacks they run are left alone.
//    An id that matches nothing returns 0 and is not an error. Live tweens
//    are indexed by id: a call costs one lookup plus its matches, however
//    many other tweens are alive, and starting a tween under an id that was
//    used before allocates nothing.
//
// Bad input (asset values reach here unfiltered):
//  - Negative or NaN duration: 0 (completes on its first advance), with a warning.
//  - Negative delay: 0. NaN delay: 0, with a warning.
//  - A NaN or infinite end component: that component keeps its start value
//    (the axis does not move; the tween still runs and completes), with a warning.
//    A non-finite start component (a transform already holding NaN, a getter
//    returning NaN) snaps to the end value.
//  - Jump with numJumps < 1 makes one jump, any larger int is taken as it is
//    (up to INT_MAX arcs); a NaN power jumps 0 high.
//  - Fill amounts are clamped to [0, 1] (relative ends after adding the start).
//  - No engine (Engine::Current() is null): nothing starts, an error is
//    logged and an empty TweenRef is returned; its calls do nothing.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include <glm/glm.hpp>

#include "platform/engine/engine_module.hpp"
#include "platform/engine/object.hpp"
#include "platform/tween/ease.hpp"
#include "platform/tween/small_function.hpp"

namespace platform {
class Engine;
class Transform;
namespace ui {
class Image;
}
}  // namespace platform

namespace platform::tween {

// Callables kept by a tween. Up to SmallFunction::kInline (48) bytes of
// captures are stored without a heap allocation.
using Callback = SmallFunction<void()>;
using Getter = SmallFunction<float()>;
using Setter = SmallFunction<void(float)>;

enum class RotateMode {
    Plain,        // each Euler angle goes from its start (read back in [0, 360)) to the end, no wrapping
    Fast,         // the shortest way: each axis's change wrapped into (-180, 180]
    WorldAxisAdd, // the given Euler angles are added about the world (parent, for local) axes;
                  // always an addition, so SetRelative changes nothing
};

class TweenManager;

// Weak, chainable handle to one tween. Every call is safe (and does nothing)
// once the tween ended or its manager is gone. Options that shape the start
// (delay, relative) only take effect before the tween's first advance, i.e.
// in the frame it was created; later calls are ignored. The ease and the
// callbacks can be changed while it runs.
class TweenRef {
public:
    TweenRef() = default;

    TweenRef& SetEase(Ease e);
    TweenRef& SetDelay(float seconds);
    TweenRef& SetId(std::string_view id);
    TweenRef& SetId(int id);
    TweenRef& SetRelative(bool relative = true);
    TweenRef& OnUpdate(Callback cb);    // after every applied step, the final one included
    TweenRef& OnComplete(Callback cb);  // once, when the tween reached its end

    // True from creation until the tween completed, was killed or dropped.
    // False inside its own OnComplete.
    bool IsActive() const;
    void Kill();      // no callbacks
    void Complete();  // end state, final OnUpdate, OnComplete

private:
    friend class TweenManager;
    TweenRef(TweenManager* m, uint32_t serial, uint32_t slot, uint32_t generation)
        : manager_(m), serial_(serial), slot_(slot), generation_(generation) {}
    TweenManager* Manager() const;  // null when the manager was destroyed

    TweenManager* manager_ = nullptr;
    uint32_t serial_ = 0;  // the manager's process-unique number, checked before use
    uint32_t slot_ = 0;
    uint32_t generation_ = 0;
};

class TweenManager final : public ::platform::EngineModule {
public:
    explicit TweenManager(::platform::Engine& engine);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    // ---- starting tweens (the free functions below forward here) ----
    TweenRef Move(Transform& t, glm::vec3 to, float duration, bool snapping = false);
    TweenRef LocalMove(Transform& t, glm::vec3 to, float duration, bool snapping = false);
    // axis: 0 = x, 1 = y, 2 = z.
    TweenRef MoveAxis(Transform& t, int axis, float to, float duration, bool snapping = false);
    TweenRef LocalMoveAxis(Transform& t, int axis, float to, float duration, bool snapping = false);
    TweenRef Rotate(Transform& t, glm::vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Plain);
    TweenRef LocalRotate(Transform& t, glm::vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Plain);
    TweenRef Scale(Transform& t, glm::vec3 to, float duration);
    TweenRef Jump(Transform& t, glm::vec3 endWorld, float power, int numJumps, float duration, bool snapping = false);
    TweenRef Value(const ::platform::Object& lifetimeOwner, Getter getter, Setter setter, float to, float duration);
    TweenRef Fade(ui::Image& image, float alpha, float duration);
    TweenRef FillAmount(ui::Image& image, float to, float duration);

    // ---- stopping ----
    // Each returns how many tweens it stopped.
    int Kill(std::string_view id);
    int Kill(int id);
    int Complete(std::string_view id);
    int Complete(int id);
    // Tweens whose target (or value-tween owner) is `target`; for a GameObject
    // also those of its components (its transform, its images). No callbacks.
    int KillTarget(const ::platform::Object& target);
    // The scale tweens of `target` alone (waiting ones included), no
    // callbacks; its moves, turns and jumps go on. Costs the target's own
    // tweens, not every live one.
    int KillScale(const Transform& target);
    int KillAll();

    // Tweens started and not yet completed, killed or dropped (waiting ones included).
    size_t activeCount() const;

    // ---- engine hooks ----
    void AdvanceTweens(float dt) override;
    void OnComponentDestroyed(::platform::Component& c) override;

    ::platform::Engine& engine() const { return *engine_; }

    struct Impl;

private:
    friend class TweenRef;
    ::platform::Engine* engine_;
    std::unique_ptr<Impl> impl_;
};

// ---- free functions on the current engine's manager (Engine::Current()) ----
TweenRef Move(Transform& t, glm::vec3 to, float duration, bool snapping = false);
TweenRef LocalMove(Transform& t, glm::vec3 to, float duration, bool snapping = false);
TweenRef MoveX(Transform& t, float to, float duration, bool snapping = false);
TweenRef MoveY(Transform& t, float to, float duration, bool snapping = false);
TweenRef MoveZ(Transform& t, float to, float duration, bool snapping = false);
TweenRef LocalMoveX(Transform& t, float to, float duration, bool snapping = false);
TweenRef LocalMoveY(Transform& t, float to, float duration, bool snapping = false);
TweenRef LocalMoveZ(Transform& t, float to, float duration, bool snapping = false);
TweenRef Rotate(Transform& t, glm::vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Plain);
TweenRef LocalRotate(Transform& t, glm::vec3 eulerDegrees, float duration, RotateMode mode = RotateMode::Plain);
TweenRef Scale(Transform& t, glm::vec3 to, float duration);
TweenRef Scale(Transform& t, float uniform, float duration);
// World-space end; y rises `power` above the straight line numJumps times.
TweenRef Jump(Transform& t, glm::vec3 endWorld, float power, int numJumps, float duration, bool snapping = false);
// A float read by `getter` at the start and written by `setter` each step;
// dropped when `lifetimeOwner` (the component whose field it is) is destroyed.
TweenRef Value(const ::platform::Object& lifetimeOwner, Getter getter, Setter setter, float to, float duration);
TweenRef Fade(ui::Image& image, float alpha, float duration);      // colour alpha only
TweenRef FillAmount(ui::Image& image, float to, float duration);  // end clamped to [0, 1]

int Kill(std::string_view id);
int Kill(int id);
int Complete(std::string_view id);
int Complete(int id);
int KillTarget(const ::platform::Object& target);
int KillScale(const Transform& target);

// The current engine's manager, or null when there is no engine.
TweenManager* CurrentManager();

}  // namespace platform::tween
