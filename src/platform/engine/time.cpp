/*
 * Guards the two time settings that game code can write directly: scales pass through one check,
 * and the per-frame pass replays or resets bad fields.
 */
#include "platform/engine/time.hpp"

#include <cmath>

#include "platform/engine/log.hpp"

namespace platform {

namespace {
bool Refused(float s) { return !std::isfinite(s) || s > kMaxTimeScale; }
}  // namespace

bool Time::SetTimeScale(float s) {
    if (Refused(s)) {
        log::Errorf("engine: time scale {} refused (a time scale is a number from 0 to {}); keeping {}", s,
                    kMaxTimeScale, timeScale);
        return false;
    }
    timeScale = acceptedTimeScale_ = s > 0.f ? s : 0.f;
    return true;
}

void Time::CheckFields() {
    if (timeScale != acceptedTimeScale_) {
        // Restores the accepted scale first, so a refusal logs and keeps that one: 500 written
        // over 2 ends as 2.
        const float written = timeScale;
        timeScale = acceptedTimeScale_;
        SetTimeScale(written);
    }
    // The negated comparison catches NaN; infinity needs the second test.
    if (!(fixedDeltaTime >= kMinFixedDeltaTime) || !std::isfinite(fixedDeltaTime)) {
        log::Errorf("engine: fixedDeltaTime {} refused (a physics step is at least {} s); using {} s", fixedDeltaTime,
                    kMinFixedDeltaTime, kDefaultFixedDeltaTime);
        fixedDeltaTime = kDefaultFixedDeltaTime;
    }
}

}  // namespace platform
