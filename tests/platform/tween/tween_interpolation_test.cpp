// Tweens on an interpolated transform (platform/engine/interpolation.hpp):
// they start from the physics pose, not from the pose shown between two
// steps, so the path does not depend on the display rate; and every write is
// a teleport, shown as written.
#include "tween_fixture.hpp"

#include "platform/engine/interpolation.hpp"

namespace tween_test {
namespace {

// Moves its object 1 along x and turns it 90 degrees about y in every FixedUpdate.
class Stepper : public Component {
    PLATFORM_COMPONENT(Stepper)
    void FixedUpdate() override {
        transform().SetLocalPosition(transform().localPosition() + glm::vec3(1.f, 0.f, 0.f));
        transform().SetLocalRotation(transform().localRotation() * glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
    }
};

struct StartCase {
    const char* name;
    tw::TweenRef (*start)(Transform& t);
    float (*read)(const Transform& t);
    float from;  // what the physics pose holds: x 2 and yaw 180 after two steps
};
class InterpolatedStart : public TweenTest, public ::testing::WithParamInterface<StartCase> {};

float Yaw(const Transform& t) {
    const glm::vec3 f = t.rotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

// Two steps (x 1 then 2, yaw 90 then 180) and more than half a step on:
// shown at x 1.625. A linear tween of 1 s started then moves in the next
// frame (no step either, shown at 1.75) for 0.0025 s from the physics pose.
TEST_P(InterpolatedStart, StartsFromThePhysicsPose) {
    go.AddComponent<Interpolator>();
    go.AddComponent<Stepper>();
    Frames(5, 0.01f);
    Frames(1, 0.0025f);
    ASSERT_NEAR(tr.position().x, 1.625f, 1e-4f);
    GetParam().start(tr).SetEase(tw::Ease::Linear);
    Frames(1, 0.0025f);
    const float target = GetParam().read == Yaw ? 0.f : 10.f;
    EXPECT_NEAR(GetParam().read(tr), GetParam().from + (target - GetParam().from) * 0.0025f, 1e-3f);
    EXPECT_FALSE(engine.GetModule<TransformInterpolation>().IsShowing(tr)) << "a tween's write is shown as written";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, InterpolatedStart,
    ::testing::Values(
        StartCase{"Move", [](Transform& t) { return tw::Move(t, {10.f, 0.f, 0.f}, 1.f); },
                  [](const Transform& t) { return t.position().x; }, 2.f},
        StartCase{"MoveX", [](Transform& t) { return tw::MoveX(t, 10.f, 1.f); },
                  [](const Transform& t) { return t.position().x; }, 2.f},
        StartCase{"LocalMove", [](Transform& t) { return tw::LocalMove(t, {10.f, 0.f, 0.f}, 1.f); },
                  [](const Transform& t) { return t.localPosition().x; }, 2.f},
        StartCase{"Rotate", [](Transform& t) { return tw::Rotate(t, {0.f, 0.f, 0.f}, 1.f); }, Yaw, 180.f}),
    [](const auto& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tween_test
