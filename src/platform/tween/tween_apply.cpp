// What each kind of tween reads at its start and writes at each step.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/engine/transform.hpp"
#include "platform/tween/tween_record.hpp"
#include "platform/ui/image.hpp"

namespace platform::tween {

using detail::Kind;
using detail::Tween;

namespace {

Transform& TransformOf(const Tween& t) { return *static_cast<Transform*>(::platform::detail::Objects().Resolve(t.target)); }
ui::Image& ImageOf(const Tween& t) { return *static_cast<ui::Image*>(::platform::detail::Objects().Resolve(t.target)); }

// Wraps a change of angle into (-180, 180] degrees.
float ShortestDegrees(float d) {
    d = std::fmod(d, 360.f);
    if (d > 180.f) d -= 360.f;
    else if (d <= -180.f) d += 360.f;
    return d;
}

// Resolves the end from the request, and guards both ends against
// non-finite values: a NaN end keeps the start, a NaN start snaps to the end.
void ResolveEnd(Tween& t, int components) {
    for (int i = 0; i < components; ++i) {
        float& from = t.from[i];
        float end = t.relative ? from + t.to[i] : t.to[i];
        if (!std::isfinite(end)) end = from;
        if (!std::isfinite(from)) from = end;
        if (!std::isfinite(from)) from = end = 0.f;  // nothing sane on either side
        t.end[i] = end;
    }
    for (int i = components; i < 3; ++i) t.from[i] = t.end[i] = 0.f;
    t.change = t.end - t.from;
}

glm::vec3 Lerp(const Tween& t, float e) { return e >= 1.f ? t.end : t.from + t.change * e; }
float Lerp1(const Tween& t, float e) { return e >= 1.f ? t.end.x : t.from.x + t.change.x * e; }

glm::vec3 Snap(glm::vec3 v, bool snapping) { return snapping ? glm::round(v) : v; }
float Snap(float v, bool snapping) { return snapping ? std::round(v) : v; }

// Height above the straight line of a jump at eased time u: numJumps arcs,
// each rising with OutQuad and falling back along the mirrored curve.
// Any int count is valid input (asset files): the half-arc index is worked
// out in 64 bits and double, where 2 * INT_MAX halves fit exactly.
float JumpHeight(const Tween& t, float u) {
    if (!(u > 0.f)) u = 0.f;  // NaN too
    if (u > 1.f) u = 1.f;
    const int64_t halves = 2 * static_cast<int64_t>(std::max(t.numJumps, 1));
    const double p = static_cast<double>(u) * static_cast<double>(halves);
    const int64_t i = std::min(static_cast<int64_t>(p), halves - 1);
    const float f = static_cast<float>(p - static_cast<double>(i));
    return t.power * Evaluate(Ease::OutQuad, (i % 2 == 0) ? f : 1.f - f);
}

}  // namespace

bool TweenManager::Impl::TargetAlive(const Tween& t) const { return ::platform::detail::Objects().Resolve(t.target) != nullptr; }

// Positions and rotations are read from the physics pose
// (Transform::physicsPosition, platform/engine/interpolation.hpp): a tween
// that starts on an interpolated transform starts where the game plays it,
// not where the picture shows it between two steps, so its path does not
// depend on the display rate. For any other transform that is position().
bool TweenManager::Impl::Startup(Tween& t) {
    if (!TargetAlive(t)) return false;
    switch (t.kind) {
        case Kind::Position:
        case Kind::Jump:
            t.from = TransformOf(t).physicsPosition();
            ResolveEnd(t, 3);
            break;
        case Kind::LocalPosition:
            t.from = TransformOf(t).physicsLocalPosition();
            ResolveEnd(t, 3);
            break;
        case Kind::PositionAxis:
            t.from.x = TransformOf(t).physicsPosition()[t.axis];
            ResolveEnd(t, 1);
            break;
        case Kind::LocalPositionAxis:
            t.from.x = TransformOf(t).physicsLocalPosition()[t.axis];
            ResolveEnd(t, 1);
            break;
        case Kind::Rotation:
        case Kind::LocalRotation: {
            Transform& tr = TransformOf(t);
            const glm::quat q = t.kind == Kind::Rotation ? tr.physicsRotation() : tr.physicsLocalRotation();
            if (t.rotateMode == RotateMode::WorldAxisAdd) {
                // Always an addition: `to` is the rotation to add.
                t.fromRotation = q;
                t.from = glm::vec3(0.f);
                const bool relative = t.relative;
                t.relative = false;
                ResolveEnd(t, 3);
                t.relative = relative;
            } else {
                t.from = EulerFromQuat(q);  // each in [0, 360)
                ResolveEnd(t, 3);
                if (t.rotateMode == RotateMode::Fast && !t.relative) {
                    for (int i = 0; i < 3; ++i) t.change[i] = ShortestDegrees(t.change[i]);
                    t.end = t.from + t.change;
                }
            }
            break;
        }
        case Kind::Scale:
            t.from = TransformOf(t).localScale();
            ResolveEnd(t, 3);
            break;
        case Kind::Value: {
            const uint32_t generation = t.generation;
            t.from.x = t.getter ? t.getter() : 0.f;
            // The getter is game code: it may have ended this tween or destroyed its owner.
            if (t.generation != generation || !TargetAlive(t)) return false;
            ResolveEnd(t, 1);
            break;
        }
        case Kind::Fade:
            t.from.x = ImageOf(t).color.a;
            ResolveEnd(t, 1);
            break;
        case Kind::Fill:
            t.from.x = ImageOf(t).fillAmount;
            ResolveEnd(t, 1);
            t.end.x = std::clamp(t.end.x, 0.f, 1.f);
            t.change.x = t.end.x - t.from.x;
            break;
    }
    return true;
}

void TweenManager::Impl::Apply(Tween& t, float progress) {
    const float e = Evaluate(t.ease, progress);
    switch (t.kind) {
        case Kind::Position:
            TransformOf(t).SetPosition(Snap(Lerp(t, e), t.snapping));
            break;
        case Kind::LocalPosition:
            TransformOf(t).SetLocalPosition(Snap(Lerp(t, e), t.snapping));
            break;
        case Kind::PositionAxis: {
            Transform& tr = TransformOf(t);
            glm::vec3 p = tr.physicsPosition();  // the other axes as the game has them
            p[t.axis] = Snap(Lerp1(t, e), t.snapping);
            tr.SetPosition(p);
            break;
        }
        case Kind::LocalPositionAxis: {
            Transform& tr = TransformOf(t);
            glm::vec3 p = tr.physicsLocalPosition();
            p[t.axis] = Snap(Lerp1(t, e), t.snapping);
            tr.SetLocalPosition(p);
            break;
        }
        case Kind::Rotation:
        case Kind::LocalRotation: {
            glm::quat q;
            if (t.rotateMode == RotateMode::WorldAxisAdd) q = QuatFromEuler(Lerp(t, e)) * t.fromRotation;
            else q = QuatFromEuler(Lerp(t, e));
            if (t.kind == Kind::Rotation) TransformOf(t).SetRotation(q);
            else TransformOf(t).SetLocalRotation(q);
            break;
        }
        case Kind::Scale:
            TransformOf(t).SetLocalScale(Lerp(t, e));
            break;
        case Kind::Jump: {
            glm::vec3 p = Lerp(t, e);
            if (e < 1.f) p.y = t.from.y + t.change.y * Evaluate(Ease::OutQuad, e) + JumpHeight(t, e);
            TransformOf(t).SetPosition(Snap(p, t.snapping));
            break;
        }
        case Kind::Value:
            if (t.setter) t.setter(Lerp1(t, e));
            break;
        case Kind::Fade:
            ImageOf(t).color.a = Lerp1(t, e);
            break;
        case Kind::Fill:
            ImageOf(t).fillAmount = std::clamp(Lerp1(t, e), 0.f, 1.f);
            break;
    }
}

}  // namespace platform::tween
