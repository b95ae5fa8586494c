#include "bot/policy.hpp"

#include <algorithm>

#include "bot/choice_names.hpp"

namespace bot {

const std::vector<std::string>& PolicyNames() {
    static const std::vector<std::string> names{"careful", "greedy"};
    return names;
}

std::string_view PolicyName(Policy p) { return PolicyNames()[static_cast<size_t>(p)]; }

bool ParsePolicy(std::string_view name, Policy& out) { return ParseChoice(PolicyNames(), name, out); }

std::string PolicyList() { return ChoiceList(PolicyNames()); }

PolicyWorths WorthsOf(Policy p) {
    PolicyWorths w;
    switch (p) {
        case Policy::careful:
            w.downGatePerNote = -1.f;
            w.obstacleFixed = -4.f;
            w.obstaclePerNote = -1.5f;
            // A deposit keeps the hand score but takes the notes out of reach
            // of later upgrade gates: worth it once the stack has grown.
            w.depositFrom = 12;
            w.atmPerNote = 0.3f;
            w.atmKeepPerNote = -0.4f;
            w.dangerMargin = 0.3f;
            w.lateralSpeed = 6.f;
            w.trailLimit = 4.0f;
            break;
        case Policy::greedy:
            // Danger is nothing to it, but riding into a wall for no gain is
            // not playing: the least worth settles ties away from obstacles.
            w.obstacleFixed = -0.05f;
            w.lateralSpeed = 9.f;
            break;
    }
    return w;
}

float LateralSpeed(const PolicyWorths& w, int notes) {
    if (w.trailLimit <= 0.f || notes <= 0) return w.lateralSpeed;
    const float trailFree = w.trailLimit * 60.f / (kTrailFramesPerNote * static_cast<float>(notes));
    return std::clamp(trailFree, kSlowestLateral, w.lateralSpeed);
}

}  // namespace bot
