// Starting tweens: the manager's creation calls and the free functions that
// reach the current engine's manager.
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/transform.hpp"
#include "platform/tween/tween_record.hpp"
#include "platform/ui/image.hpp"

namespace platform::tween {

using detail::Kind;
using detail::Tween;

namespace {

// Only reports: the bad value still goes into the record, and ResolveEnd swaps it for the start
// value when the tween starts. `components` is how many entries of v belong to the request; scalar
// callers pass 1 and a vector filled with their one value.
void WarnNonFinite(const char* what, glm::vec3 v, int components) {
    // Tests all three entries whatever `components` is. That holds for scalars because
    // glm::vec3(to) repeats the value, so y and z are finite exactly when x is.
    if (std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) return;
    for (int i = 0; i < components; ++i)
        if (!std::isfinite(v[i])) {
            if (components == 1)
                log::Warningf("tween: {} end value {} is not finite; the value keeps its start", what, v.x);
            else
                log::Warningf("tween: {} end value has a non-finite component ({}, {}, {}); that component keeps "
                              "its start",
                              what, v.x, v.y, v.z);
            // One warning per request: an end of (NaN, 1, inf) stops at x and logs once, with all
            // three values in the message.
            return;
        }
}

// Engine::GetModule hashes a type name; the free functions run for every
// tween started, so the last manager found is kept. ~TweenManager clears it.
// A plain namespace-scope value (constant-initialised), so reading it costs
// no guard of a function-local static.
struct CachedManager {
    // The key of the entry; it is compared with Engine::Current() on each lookup.
    Engine* engine = nullptr;
    // Not owned; valid only until that manager's destructor clears the entry.
    TweenManager* manager = nullptr;
};
// A single entry for the whole process: when two engines take turns as the current one, each
// switch replaces it and costs a full lookup again.
constinit CachedManager g_cache{};
CachedManager& Cache() { return g_cache; }

}  // namespace

namespace detail {
// Clears the entry only if it holds m, so destroying another engine's manager keeps a useful
// cache. Without the clear, a new engine allocated at the old address would match the key and be
// handed the dead manager.
void ForgetCachedManager(TweenManager* m) {
    if (Cache().manager == m) Cache() = {};
}
}  // namespace detail

namespace {
// The lookup, out of line: kept out of the fast path below, whose callers
// (every free function) then save no registers for it.
[[gnu::noinline]] TweenManager* FindCurrentManager(Engine* e) {
    // GetModule yields a reference, so a filled entry never holds a null manager. Engine and
    // manager are replaced together to keep the pair consistent.
    Cache() = {e, &e->GetModule<TweenManager>()};
    return Cache().manager;
}
// Null only when there is no current engine.
inline TweenManager* CurrentFast() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    const CachedManager& c = Cache();
    // e is non-null by now, so an empty entry, whose engine is null, cannot match. A change of
    // current engine fails the same test and falls through to the lookup.
    if (c.engine == e && c.manager) [[likely]]
        return c.manager;
    return FindCurrentManager(e);
}
}  // namespace

TweenManager* CurrentManager() { return CurrentFast(); }

// ---------------------------------------------------------------- manager

TweenRef TweenManager::Move(Transform& t, glm::vec3 to, float duration, bool snapping) {
    // The pattern of the creation calls: warn, take a record from Create, fill in the request,
    // turn the slot into a handle. The transform's position is not read here but in Startup, so
    // moves made during a delay count.
    WarnNonFinite("move", to, 3);
    uint32_t slot;
    // The record keeps the target's handle, not its address; it is resolved again whenever the
    // tween touches the target, so a destroyed transform shows up as null.
    Tween& tw = impl_->Create(Kind::Position, t.handle(), duration, slot);
    // The raw request: SetRelative may still follow, so whether this is an end or an offset is
    // settled in Startup.
    tw.to = to;
    tw.snapping = snapping;
    return impl_->RefTo(slot);
}

TweenRef TweenManager::LocalMove(Transform& t, glm::vec3 to, float duration, bool snapping) {
    WarnNonFinite("local move", to, 3);
    uint32_t slot;
    Tween& tw = impl_->Create(Kind::LocalPosition, t.handle(), duration, slot);
    tw.to = to;
    tw.snapping = snapping;
    return impl_->RefTo(slot);
}

// Only the chosen axis is tweened. Apply re-reads the other two at each step, so an x and a y
// tween can run together on one transform without undoing each other.
TweenRef TweenManager::MoveAxis(Transform& t, int axis, float to, float duration, bool snapping) {
    // Checked before Create, so a bad axis leaves no record behind. The value later indexes a
    // glm::vec3, and the cast to uint8_t below would turn 256 into a valid-looking 0.
    if (axis < 0 || axis > 2) {
        log::Errorf("tween: move axis {} does not exist (0 = x, 1 = y, 2 = z); nothing started", axis);
        return {};
    }
    WarnNonFinite("axis move", glm::vec3(to), 1);
    uint32_t slot;
    Tween& tw = impl_->Create(Kind::PositionAxis, t.handle(), duration, slot);
    tw.axis = static_cast<uint8_t>(axis);
    // Single-value kinds use component 0 whatever the axis: axis 1 with end 5 stores to.x = 5, and
    // Apply writes the result to p[1].
    tw.to.x = to;
    tw.snapping = snapping;
    return impl_->RefTo(slot);
}

TweenRef TweenManager::LocalMoveAxis(Transform& t, int axis, float to, float duration, bool snapping) {
    if (axis < 0 || axis > 2) {
        log::Errorf("tween: local move axis {} does not exist (0 = x, 1 = y, 2 = z); nothing started", axis);
        return {};
    }
    WarnNonFinite("local axis move", glm::vec3(to), 1);
    uint32_t slot;
    Tween& tw = impl_->Create(Kind::LocalPositionAxis, t.handle(), duration, slot);
    tw.axis = static_cast<uint8_t>(axis);
    tw.to.x = to;
    tw.snapping = snapping;
    return impl_->RefTo(slot);
}

// The mode is applied in Startup. From 350 to 10 degrees, Plain turns back through -340; Fast
// wraps that change to +20 and ends at 370, the same orientation.
TweenRef TweenManager::Rotate(Transform& t, glm::vec3 eulerDegrees, float duration, RotateMode mode) {
    WarnNonFinite("rotate", eulerDegrees, 3);
    uint32_t slot;
    Tween& tw = impl_->Create(Kind::Rotation, t.handle(), duration, slot);
    tw.to = eulerDegrees;
    tw.rotateMode = mode;
    return impl_->RefTo(slot);
}

TweenRef TweenManager::LocalRotate(Transform& t, glm::vec3 eulerDegrees, float duration, RotateMode mode) {
    WarnNonFinite("local rotate", eulerDegrees, 3);
    uint32_t slot;
    Tween& tw = impl_->Create(Kind::LocalRotation, t.handle(), duration, slot);
    tw.to = eulerDegrees;
    tw.rotateMode = mode;
    return impl_->RefTo(slot);
}

TweenRef TweenManager::Scale(Transform& t, glm::vec3 to, float duration) {
    WarnNonFinite("scale", to, 3);
    uint32_t slot;
    Tween& tw = impl_->Create(Kind::Scale, t.handle(), duration, slot);
    tw.to = to;
    return impl_->RefTo(slot);
}

TweenRef TweenManager::Jump(Transform& t, glm::vec3 endWorld, float power, int numJumps, float duration,
                            bool snapping) {
    WarnNonFinite("jump", endWorld, 3);
    // ResolveEnd guards the end point but not the power, so it is made finite here; a NaN would
    // otherwise reach y through JumpHeight.
    if (!std::isfinite(power)) {
        log::Warningf("tween: jump power {} is not finite; jumping 0 high", power);
        power = 0.f;
    }
    uint32_t slot;
    Tween& tw = impl_->Create(Kind::Jump, t.handle(), duration, slot);
    tw.to = endWorld;
    tw.power = power;
    // Each jump is two half arcs. With 3 jumps there are 6 halves: at eased time 0.25 the position
    // is 1.5, halfway down the first arc, at 0.75 of `power`.
    tw.numJumps = numJumps < 1 ? 1 : numJumps;
    tw.snapping = snapping;
    return impl_->RefTo(slot);
}

// The owner serves as the tween's target, purely for its lifetime. The getter runs once, in
// Startup, and the setter at each Apply.
TweenRef TweenManager::Value(const ::platform::Object& lifetimeOwner, Getter getter, Setter setter, float to,
                             float duration) {
    WarnNonFinite("value", glm::vec3(to), 1);
    uint32_t slot;
    Tween& tw = impl_->Create(Kind::Value, lifetimeOwner.handle(), duration, slot);
    tw.to.x = to;
    // SmallFunction cannot be copied, so both callables must be moved into the record.
    tw.getter = std::move(getter);
    tw.setter = std::move(setter);
    // Set even if the caller passed empty callables; Startup and Apply test the callables
    // themselves, starting from 0 without a getter and writing nothing without a setter.
    tw.callables |= detail::kHasGetter | detail::kHasSetter;
    return impl_->RefTo(slot);
}

TweenRef TweenManager::Fade(ui::Image& image, float alpha, float duration) {
    WarnNonFinite("fade", glm::vec3(alpha), 1);
    uint32_t slot;
    Tween& tw = impl_->Create(Kind::Fade, image.handle(), duration, slot);
    tw.to.x = alpha;
    return impl_->RefTo(slot);
}

// The end is not clamped here because a relative one is unknown until the start is read: 0.8 plus
// 0.5 gives 1.3, which Startup cuts to 1.
TweenRef TweenManager::FillAmount(ui::Image& image, float to, float duration) {
    WarnNonFinite("fill amount", glm::vec3(to), 1);
    uint32_t slot;
    Tween& tw = impl_->Create(Kind::Fill, image.handle(), duration, slot);
    tw.to.x = to;
    return impl_->RefTo(slot);
}

// ---------------------------------------------------------------- free functions

namespace {
// For the calls that start something, where a missing engine is worth an error. The stopping calls
// use CurrentFast directly and stay quiet.
TweenManager* Need(const char* what) {
    TweenManager* m = CurrentFast();
    if (!m) log::Errorf("tween: {} needs a running engine; nothing started", what);
    return m;
}
}  // namespace

TweenRef Move(Transform& t, glm::vec3 to, float duration, bool snapping) {
    auto* m = Need("Move");
    return m ? m->Move(t, to, duration, snapping) : TweenRef{};
}
TweenRef LocalMove(Transform& t, glm::vec3 to, float duration, bool snapping) {
    auto* m = Need("LocalMove");
    return m ? m->LocalMove(t, to, duration, snapping) : TweenRef{};
}
// The X, Y and Z forms pass fixed axes 0, 1 and 2, so the manager's axis check cannot fail from
// here.
TweenRef MoveX(Transform& t, float to, float duration, bool snapping) {
    auto* m = Need("MoveX");
    return m ? m->MoveAxis(t, 0, to, duration, snapping) : TweenRef{};
}
TweenRef MoveY(Transform& t, float to, float duration, bool snapping) {
    auto* m = Need("MoveY");
    return m ? m->MoveAxis(t, 1, to, duration, snapping) : TweenRef{};
}
TweenRef MoveZ(Transform& t, float to, float duration, bool snapping) {
    auto* m = Need("MoveZ");
    return m ? m->MoveAxis(t, 2, to, duration, snapping) : TweenRef{};
}
TweenRef LocalMoveX(Transform& t, float to, float duration, bool snapping) {
    auto* m = Need("LocalMoveX");
    return m ? m->LocalMoveAxis(t, 0, to, duration, snapping) : TweenRef{};
}
TweenRef LocalMoveY(Transform& t, float to, float duration, bool snapping) {
    auto* m = Need("LocalMoveY");
    return m ? m->LocalMoveAxis(t, 1, to, duration, snapping) : TweenRef{};
}
TweenRef LocalMoveZ(Transform& t, float to, float duration, bool snapping) {
    auto* m = Need("LocalMoveZ");
    return m ? m->LocalMoveAxis(t, 2, to, duration, snapping) : TweenRef{};
}
TweenRef Rotate(Transform& t, glm::vec3 eulerDegrees, float duration, RotateMode mode) {
    auto* m = Need("Rotate");
    return m ? m->Rotate(t, eulerDegrees, duration, mode) : TweenRef{};
}
TweenRef LocalRotate(Transform& t, glm::vec3 eulerDegrees, float duration, RotateMode mode) {
    auto* m = Need("LocalRotate");
    return m ? m->LocalRotate(t, eulerDegrees, duration, mode) : TweenRef{};
}
TweenRef Scale(Transform& t, glm::vec3 to, float duration) {
    auto* m = Need("Scale");
    return m ? m->Scale(t, to, duration) : TweenRef{};
}
// Repeats the factor on all three axes, so a non-finite one leaves the whole scale at its start.
TweenRef Scale(Transform& t, float uniform, float duration) {
    auto* m = Need("Scale");
    return m ? m->Scale(t, glm::vec3(uniform), duration) : TweenRef{};
}
TweenRef Jump(Transform& t, glm::vec3 endWorld, float power, int numJumps, float duration, bool snapping) {
    auto* m = Need("Jump");
    return m ? m->Jump(t, endWorld, power, numJumps, duration, snapping) : TweenRef{};
}
// The callables are moved on only if there is a manager; otherwise they are destroyed with the
// parameters and never called.
TweenRef Value(const ::platform::Object& lifetimeOwner, Getter getter, Setter setter, float to, float duration) {
    auto* m = Need("Value");
    return m ? m->Value(lifetimeOwner, std::move(getter), std::move(setter), to, duration) : TweenRef{};
}
TweenRef Fade(ui::Image& image, float alpha, float duration) {
    auto* m = Need("Fade");
    return m ? m->Fade(image, alpha, duration) : TweenRef{};
}
TweenRef FillAmount(ui::Image& image, float to, float duration) {
    auto* m = Need("FillAmount");
    return m ? m->FillAmount(image, to, duration) : TweenRef{};
}

// Stopping with no engine has nothing to stop: 0, silently.
int Kill(std::string_view id) {
    auto* m = CurrentFast();
    return m ? m->Kill(id) : 0;
}
// The overload carries the id's type through to the manager, which keeps the int 7 apart from the
// string "7".
int Kill(int id) {
    auto* m = CurrentFast();
    return m ? m->Kill(id) : 0;
}
int Complete(std::string_view id) {
    auto* m = CurrentFast();
    return m ? m->Complete(id) : 0;
}
int Complete(int id) {
    auto* m = CurrentFast();
    return m ? m->Complete(id) : 0;
}
// A result of 0 does not tell a missing engine from a target without tweens.
int KillTarget(const ::platform::Object& target) {
    auto* m = CurrentFast();
    return m ? m->KillTarget(target) : 0;
}
int KillScale(const Transform& target) {
    auto* m = CurrentFast();
    return m ? m->KillScale(target) : 0;
}

}  // namespace platform::tween
