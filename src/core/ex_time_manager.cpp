/*
 * Sets the engine's frame rate target and starts the timer tweens, which all share the one
 * transform of the manager that the accessor finds or creates.
 */
#include "core/ex_time_manager.hpp"

#include "platform/assets/component_registry.hpp"

PLATFORM_REGISTER_COMPONENT(EX_TimeManager);

void EX_TimeManager::Awake() { engine().time().targetFrameRate = kTargetFrameRate; }

namespace time_manager_timer {

platform::tween::TweenRef ToOrigin(float seconds) {
    EX_TimeManager* tm = EX_TimeManager::Instance();
    if (!tm) return {};
    return platform::tween::Move(tm->transform(), glm::vec3(0.f), seconds);
}

platform::tween::TweenRef AlongAxis(int axis, float seconds) {
    EX_TimeManager* tm = EX_TimeManager::Instance();
    if (!tm) return {};
    // Values other than 0 and 1 all land on z; the axis is not range-checked.
    switch (axis) {
        case 0: return platform::tween::MoveX(tm->transform(), 0.f, seconds);
        case 1: return platform::tween::MoveY(tm->transform(), 0.f, seconds);
        default: return platform::tween::MoveZ(tm->transform(), 0.f, seconds);
    }
}

}  // namespace time_manager_timer
