#pragma once
// EX_TimeManager: keeps the target frame rate at 60 and lends its object's
// transform to the game's timers. A timer of N s is a move tween of that
// transform (towards the origin, or along one axis to 0) whose only use is
// its completion or update callback; nothing reads the position.
#include "core/singleton.hpp"
#include "platform/tween/tween.hpp"

class EX_TimeManager : public Singleton<EX_TimeManager> {
    PLATFORM_COMPONENT(EX_TimeManager)

    static constexpr int kTargetFrameRate = 60;

    void Awake() override;
    void Update() override {}
};

// Timers on the time manager's transform. Each returns the tween (empty when
// there is no time manager, e.g. while quitting: then nothing will run).
namespace time_manager_timer {
// A move towards the world origin over `seconds`.
platform::tween::TweenRef ToOrigin(float seconds);
// A move along one world axis (0 = x, 1 = y, 2 = z) to 0 over `seconds`.
platform::tween::TweenRef AlongAxis(int axis, float seconds);
}  // namespace time_manager_timer
