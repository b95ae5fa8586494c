#pragma once
// A small engine with one object to tween, and counters for callbacks.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "platform/engine/engine.hpp"
#include "platform/tween/tween.hpp"
#include "platform/ui/image.hpp"

namespace tween_test {

using namespace platform;
namespace tw = platform::tween;

// A component with a float field for value tweens, and an Update hook.
class Holder : public Component {
    PLATFORM_COMPONENT(Holder)
    float value = 0.f;
    std::function<void()> onUpdate;
    void Update() override {
        if (onUpdate) onUpdate();
    }
};

class TweenTest : public ::testing::Test {
protected:
    Engine engine;
    GameObject& go = engine.CreateGameObject("target");
    Transform& tr = go.transform();
    int updates = 0;
    int completes = 0;

    tw::TweenManager& tweens() { return engine.GetModule<tw::TweenManager>(); }
    // Counting callbacks for a tween.
    tw::TweenRef& Count(tw::TweenRef& r) {
        return r.OnUpdate([this] { ++updates; }).OnComplete([this] { ++completes; });
    }
    tw::TweenRef Counted(tw::TweenRef r) {
        Count(r);
        return r;
    }
    void Frames(int n, float dt) { engine.StepFrames(n, dt); }
};

// Smallest difference between two angles in degrees, in [0, 180].
inline float AngleGap(float a, float b) {
    float d = std::fmod(std::fabs(a - b), 360.f);
    return d > 180.f ? 360.f - d : d;
}

}  // namespace tween_test
