// PlayerRunnerController::FixedUpdate: the multiplier steps that the rising
// column carries the rider past between two physics steps.
//
// Trigger contacts are found at the poses of the physics steps. A large pile
// lifts the rider by 0.3 units a note in 3 s (755 notes: about 150 units a
// second at the start of the rise), so between two steps it may travel
// several units, further than the physics world sweeps a collider (longer
// jumps count as teleports there), and pass a step it touches at neither
// step. Every step the rider passes must light and count, whatever the
// speed: after the finish line the rider's box is swept here from its pose
// at the last fixed step to the present one, and a step not yet hit whose
// box lies in that sweep, yet touches the rider at neither end, is met and
// left at once, as a contact of the rider would have done. A step touching
// the rider at either end is the physics step's (its enter or exit comes as
// usual). Boxes are compared as world-aligned bounds of the colliders. In
// FixedUpdate every transform stands on its physics pose, so the cached
// world poses are read (the rider sits atop a chain of up to 832 notes).
#include <algorithm>
#include <array>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/physics/box_collider.hpp"
#include "run/multiplier.hpp"
#include "run/player_runner_controller.hpp"

namespace {

struct Bounds {
    glm::vec3 lo{0.f}, hi{0.f};
    bool Overlaps(const Bounds& o) const {
        return lo.x <= o.hi.x && o.lo.x <= hi.x && lo.y <= o.hi.y && o.lo.y <= hi.y && lo.z <= o.hi.z && o.lo.z <= hi.z;
    }
    Bounds Union(const Bounds& o) const { return {glm::min(lo, o.lo), glm::max(hi, o.hi)}; }
};

// The world-aligned bounds of a box collider whose object stands at `origin`
// (world), turned and scaled as its transform is now.
Bounds BoundsAt(const platform::BoxCollider& box, glm::vec3 origin) {
    const platform::Transform& t = box.transform();
    const glm::vec3 scale = glm::abs(t.lossyScale());
    const glm::quat turn = t.rotation();
    const glm::vec3 mid = origin + turn * (box.center * scale);
    const glm::vec3 half = box.size * scale * 0.5f;
    Bounds b{mid, mid};
    for (int corner = 0; corner < 8; ++corner) {
        const glm::vec3 c((corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                          (corner & 4) ? half.z : -half.z);
        const glm::vec3 p = mid + turn * c;
        b.lo = glm::min(b.lo, p);
        b.hi = glm::max(b.hi, p);
    }
    return b;
}

}  // namespace

void PlayerRunnerController::FixedUpdate() {
    if (!finishLine) return;
    const glm::vec3 now = transform().position();
    const glm::vec3 from = sweeping_ ? sweepFrom_ : now;
    sweepFrom_ = now;
    if (!sweeping_) {
        // The tower stands still: found once, at the first step after the line.
        for (Multiplier* step : engine().FindObjectsOfType<Multiplier>()) sweepSteps_.emplace_back(step);
        sweeping_ = true;
    }
    if (from == now) return;
    const auto* own = GetComponent<platform::BoxCollider>();
    if (!own) return;
    const Bounds atFrom = BoundsAt(*own, from), atNow = BoundsAt(*own, now);
    const Bounds swept = atFrom.Union(atNow);

    // Passed steps in the order the rider met them.
    std::vector<std::pair<float, platform::GameObject*>> passed;
    for (const auto& ref : sweepSteps_) {
        auto* step = static_cast<Multiplier*>(ref.Get());
        if (!step || step->hit || !step->gameObject().activeInHierarchy()) continue;
        const auto* box = step->GetComponent<platform::BoxCollider>();
        if (!box || !box->enabled()) continue;
        const Bounds b = BoundsAt(*box, step->transform().position());
        if (!swept.Overlaps(b) || atFrom.Overlaps(b) || atNow.Overlaps(b)) continue;
        passed.emplace_back(glm::length(step->transform().position() - from), &step->gameObject());
    }
    std::stable_sort(passed.begin(), passed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [distance, go] : passed) {
        StepEntered(*go);
        StepLeft(*go);
    }
}
