// Interpolated motion (platform/engine/interpolation.hpp): what each stage
// of the frame sees of a body moving at 10 units/s along x, teleports that
// must not smear, and objects that lose their body or go away mid-step.
#include "physics_fixture.hpp"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/interpolation.hpp"

using namespace platform;
using namespace physics_test;

namespace {

constexpr float kSpeed = 10.f;  // units/s: 0.2 units per 0.02 s step

// Keeps what its transform read in each stage of every frame.
class PoseLog : public Component {
    PLATFORM_COMPONENT(PoseLog)
    std::vector<float> fixedX, updateX, lateX;
    void FixedUpdate() override { fixedX.push_back(transform().position().x); }
    void Update() override { updateX.push_back(transform().position().x); }
    void LateUpdate() override { lateX.push_back(transform().position().x); }
};

// Turns its object 90 degrees about y in every FixedUpdate.
class Spinner : public Component {
    PLATFORM_COMPONENT(Spinner)
    void FixedUpdate() override {
        transform().SetRotation(transform().rotation() * glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0)));
    }
};

// Moves its object 0.2 along x in every FixedUpdate (a follow done in the step).
class Stepper : public Component {
    PLATFORM_COMPONENT(Stepper)
    void FixedUpdate() override { transform().Translate({0.2f, 0.f, 0.f}); }
};

float YawDegrees(const glm::quat& q) {
    const glm::vec3 f = q * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

class InterpolationTest : public PhysicsTest {
protected:
    // A dynamic body at the origin riding +x, interpolated unless told otherwise.
    GameObject& Mover(RigidbodyInterpolation mode = RigidbodyInterpolation::Interpolate) {
        GameObject& go = Box("mover", Kind::Dynamic, true, glm::vec3(0.f));
        auto* rb = go.GetComponent<Rigidbody>();
        rb->SetInterpolation(mode);
        rb->SetVelocity({kSpeed, 0.f, 0.f});
        go.AddComponent<PoseLog>();
        return go;
    }
    static Rigidbody& Body(GameObject& go) { return *go.GetComponent<Rigidbody>(); }
    static PoseLog& Log(GameObject& go) { return *go.GetComponent<PoseLog>(); }
    static float X(GameObject& go) { return go.transform().position().x; }
    static float PhysicsX(GameObject& go) { return go.transform().physicsPosition().x; }
    // Frames of `dt` s, `n` of them.
    void Frames(int n, float dt) {
        for (int i = 0; i < n; ++i) engine.Frame(dt);
    }
};

// ---------------------------------------------------------------- the mix

// Frames of a quarter step: the body is shown between the poses of the last
// two steps by the part of a step elapsed since the last one, while the
// physics pose moves 0.2 a step.
TEST_F(InterpolationTest, ShownBetweenTheLastTwoStepsByTheElapsedFraction) {
    GameObject& m = Mover();
    Frames(4, 0.005f);  // the first step: physics at 0.2, shown at the pose before it
    EXPECT_NEAR(PhysicsX(m), 0.2f, 1e-5f);
    EXPECT_NEAR(X(m), 0.f, 1e-5f);
    const float expected[] = {0.05f, 0.1f, 0.15f, 0.2f, 0.25f, 0.3f};
    for (float want : expected) {
        engine.Frame(0.005f);
        EXPECT_NEAR(X(m), want, 1e-4f) << "frame " << engine.time().frameCount;
    }
}

struct FractionCase {
    const char* name;
    float fraction;
    float shownX;  // between the steps' poses 0.2 and 0.4
};
class InterpolationFraction : public InterpolationTest, public ::testing::WithParamInterface<FractionCase> {};

TEST_P(InterpolationFraction, MixesTheTwoPoses) {
    GameObject& m = Mover();
    Step(2);  // poses 0.2 and 0.4
    ASSERT_NEAR(PhysicsX(m), 0.4f, 1e-5f);
    engine.GetModule<TransformInterpolation>().AfterFixedSteps(GetParam().fraction);
    EXPECT_NEAR(X(m), GetParam().shownX, 1e-5f);
    EXPECT_NEAR(PhysicsX(m), 0.4f, 1e-5f);  // physics keeps its own pose
}

INSTANTIATE_TEST_SUITE_P(Fractions, InterpolationFraction,
                         ::testing::Values(FractionCase{"Zero", 0.f, 0.2f}, FractionCase{"Half", 0.5f, 0.3f},
                                           FractionCase{"One", 1.f, 0.4f}),
                         [](const auto& info) { return std::string(info.param.name); });

// FixedUpdate and the contacts see the physics pose; Update and LateUpdate the shown one.
TEST_F(InterpolationTest, TheStepSeesThePhysicsPoseAndTheFrameTheShownOne) {
    GameObject& m = Mover();
    float contactX = -1.f;
    long contactFrame = 0;
    GameObject& gate = Box("gate", Kind::Static, true, {1.5f, 0.f, 0.f}, {0.1f, 1.f, 1.f});
    Rec(m).onEnter = [&](Recorder& r, Collider&) {
        contactX = r.transform().position().x;
        contactFrame = r.engine().time().frameCount;
    };
    Frames(12, 0.01f);  // six steps
    const PoseLog& log = Log(m);
    ASSERT_EQ(log.fixedX.size(), 6u);
    for (size_t i = 0; i < log.fixedX.size(); ++i) EXPECT_NEAR(log.fixedX[i], 0.2f * static_cast<float>(i), 1e-5f) << i;
    // Update of frame k (0.01 s each) shows the mix at 0.01 k - 0.02: a step behind.
    ASSERT_EQ(log.updateX.size(), 12u);
    for (size_t k = 2; k < log.updateX.size(); ++k) {
        EXPECT_NEAR(log.updateX[k], kSpeed * (0.01f * static_cast<float>(k + 1) - 0.02f), 1e-4f) << k;
        EXPECT_FLOAT_EQ(log.lateX[k], log.updateX[k]) << k;
    }
    // The contact saw the pose of its step; that frame's Update was shown a step behind it.
    ASSERT_EQ(Rec(gate).enters, 1);
    ASSERT_GE(contactFrame, 2);
    EXPECT_NEAR(contactX, 0.2f * std::round(contactX / 0.2f), 1e-4f);
    EXPECT_NEAR(log.updateX[static_cast<size_t>(contactFrame - 1)], contactX - 0.2f, 1e-4f);
}

// Without interpolation the transform holds the pose of the last step.
TEST_F(InterpolationTest, OffMeansTheLastStepsPose) {
    GameObject& m = Mover(RigidbodyInterpolation::None);
    Frames(3, 0.01f);
    EXPECT_NEAR(X(m), 0.2f, 1e-5f);
    EXPECT_FLOAT_EQ(PhysicsX(m), X(m));
    EXPECT_FALSE(engine.GetModule<TransformInterpolation>().IsInterpolated(m.transform()));
}

// Rotation is mixed by slerp: a quarter of the way from 0 to 90 degrees is 22.5
// (a normalised linear mix would give 21.6), and children turn with it.
TEST_F(InterpolationTest, RotationIsMixedBySlerp) {
    GameObject& spin = engine.CreateGameObject("spin");
    spin.AddComponent<Interpolator>();
    spin.AddComponent<Spinner>();
    GameObject& child = engine.CreateGameObject("arm");
    child.transform().SetParent(&spin.transform(), false);
    child.transform().SetLocalPosition({0, 0, 1});
    Frames(4, 0.005f);  // one step: 0 to 90 degrees, shown at 0
    EXPECT_NEAR(YawDegrees(spin.transform().rotation()), 0.f, 1e-3f);
    EXPECT_NEAR(YawDegrees(spin.transform().physicsRotation()), 90.f, 1e-3f);
    engine.Frame(0.005f);
    EXPECT_NEAR(YawDegrees(spin.transform().rotation()), 22.5f, 0.01f);
    const glm::vec3 arm = child.transform().position();
    EXPECT_NEAR(glm::degrees(std::atan2(arm.x, arm.z)), 22.5f, 0.01f);
    // The child's physics pose is with its parent at the step's pose.
    EXPECT_NEAR(child.transform().physicsPosition().x, 1.f, 1e-5f);
}

// A transform moved in FixedUpdate without any body (a follow rig) glides too.
TEST_F(InterpolationTest, AnInterpolatorWithoutABodyMixesWhatFixedUpdateWrote) {
    GameObject& rig = engine.CreateGameObject("rig");
    rig.AddComponent<Interpolator>();
    rig.AddComponent<Stepper>();
    std::vector<float> shown;
    for (int i = 0; i < 30; ++i) {
        engine.Frame(1.f / 60.f);
        shown.push_back(rig.transform().position().x);
    }
    // 0.2 per 0.02 s is 1/6 per frame of 1/60 s, every frame, from the first step on.
    for (size_t i = 3; i < shown.size(); ++i) EXPECT_NEAR(shown[i] - shown[i - 1], 0.2f / 1.2f, 1e-4f) << i;
}

// ---------------------------------------------------------------- teleports

struct TeleportCase {
    const char* name;
    void (*act)(GameObject& mover);  // run between two frames, outside the step
    // Frames of 0.01 s before it: after 7 the next frame runs a step, after 8
    // it runs none and shows a mix of the last two poses.
    int framesBefore = 7;
};
class InterpolationTeleport : public InterpolationTest, public ::testing::WithParamInterface<TeleportCase> {};

// Far ahead at x 100: every frame after it is shown at 100 or beyond, never
// on the way there, and the body rides on from there at its speed.
TEST_P(InterpolationTeleport, ShowsNoPoseOnTheWay) {
    GameObject& m = Mover();
    Frames(GetParam().framesBefore, 0.01f);
    GetParam().act(m);
    for (int i = 0; i < 8; ++i) {
        engine.Frame(0.01f);
        EXPECT_GE(X(m), 100.f - 1e-4f) << "frame " << i;
        EXPECT_LT(X(m), 101.f) << "frame " << i;
    }
    EXPECT_GT(PhysicsX(m), 100.5f);  // still riding
}

INSTANTIATE_TEST_SUITE_P(
    Teleports, InterpolationTeleport,
    ::testing::Values(
        TeleportCase{"SetPosition", [](GameObject& m) { m.transform().SetPosition({100.f, 0.f, 0.f}); }},
        TeleportCase{"SetPositionBeforeAFrameWithoutAStep",
                     [](GameObject& m) { m.transform().SetPosition({100.f, 0.f, 0.f}); }, 8},
        TeleportCase{"BodyReenabled",
                     [](GameObject& m) {
                         m.GetComponent<Rigidbody>()->SetEnabled(false);
                         m.transform().SetPosition({100.f, 0.f, 0.f});
                         m.GetComponent<Rigidbody>()->SetEnabled(true);
                         m.GetComponent<Rigidbody>()->SetVelocity({kSpeed, 0.f, 0.f});
                     }},
        TeleportCase{"ObjectReactivated",
                     [](GameObject& m) {
                         m.SetActive(false);
                         m.transform().SetPosition({100.f, 0.f, 0.f});
                         m.SetActive(true);
                         m.GetComponent<Rigidbody>()->SetVelocity({kSpeed, 0.f, 0.f});
                     }},
        TeleportCase{"Reparented",
                     [](GameObject& m) {
                         GameObject& far = m.engine().CreateGameObject("far");
                         far.transform().SetPosition({100.f, 0.f, 0.f});
                         m.transform().SetParent(&far.transform(), false);
                         m.transform().SetLocalPosition(glm::vec3(0.f));
                     }}),
    [](const auto& info) { return std::string(info.param.name); });

// Switched to kinematic: physics stops moving it, and it is shown where
// physics left it at once, not still gliding from the step before.
TEST_F(InterpolationTest, SwitchedToKinematicStopsWhereThePhysicsPoseIs) {
    GameObject& m = Mover();
    Frames(7, 0.01f);
    const float at = PhysicsX(m);
    ASSERT_GT(at, X(m));  // shown behind the physics pose
    Body(m).SetKinematic(true);
    EXPECT_FLOAT_EQ(X(m), at);
    for (int i = 0; i < 6; ++i) {
        engine.Frame(0.01f);
        EXPECT_FLOAT_EQ(X(m), at) << i;
    }
    // And back to dynamic: it rides on from there without a jump back.
    Body(m).SetKinematic(false);
    Body(m).SetVelocity({kSpeed, 0.f, 0.f});
    float last = X(m);
    for (int i = 0; i < 6; ++i) {
        engine.Frame(0.01f);
        EXPECT_GE(X(m), last - 1e-5f) << i;
        EXPECT_LE(X(m) - last, 0.2f + 1e-4f) << i;
        last = X(m);
    }
}

// SetPhysicsPosition moves the physics pose without a teleport: the body
// glides on from the last step's pose and physics takes the new one.
TEST_F(InterpolationTest, SetPhysicsPositionIsNoTeleport) {
    GameObject& m = Mover();
    Frames(5, 0.01f);  // steps at 0.2 and 0.4 (second step done), half a step on
    const float shown = X(m);
    m.transform().SetPhysicsPosition({PhysicsX(m), 1.f, 0.f});
    EXPECT_FLOAT_EQ(X(m), shown);
    EXPECT_NEAR(m.transform().position().y, 0.5f, 1e-5f);  // half way up to the new pose
    EXPECT_NEAR(m.transform().physicsPosition().y, 1.f, 1e-6f);
    engine.Frame(0.01f);  // a step from the new pose
    EXPECT_NEAR(m.transform().physicsPosition().y, 1.f, 1e-5f);
    EXPECT_NEAR(PhysicsX(m), 0.6f, 1e-5f);
}

// ---------------------------------------------------------------- bad cases

// The body goes in the middle of a step (its contact handler removes it): no
// crash, and the object stays where physics had it, with nothing mixed in.
TEST_F(InterpolationTest, ABodyRemovedMidStepLeavesTheObjectOnItsPhysicsPose) {
    GameObject& m = Mover();
    Box("wall", Kind::Static, true, {0.9f, 0.f, 0.f}, {0.1f, 1.f, 1.f});
    float removedAt = 0.f;
    Rec(m).onEnter = [&](Recorder& r, Collider&) {
        removedAt = r.transform().position().x;
        r.engine().DestroyImmediate(r.GetComponent<Rigidbody>());
    };
    Frames(20, 0.01f);
    ASSERT_GT(removedAt, 0.f);
    EXPECT_EQ(m.GetComponent<Rigidbody>(), nullptr);
    EXPECT_FALSE(engine.GetModule<TransformInterpolation>().IsInterpolated(m.transform()));
    EXPECT_FLOAT_EQ(X(m), removedAt);
}

// The whole object goes mid-step, or at the end of the frame: the record goes with it.
TEST_F(InterpolationTest, AnObjectDestroyedMidStepIsForgotten) {
    GameObject& a = Mover();
    GameObject& b = Mover();
    b.name = "other";
    b.transform().SetPosition({0.f, 5.f, 0.f});
    Box("wall", Kind::Static, true, {0.9f, 0.f, 0.f}, {0.1f, 1.f, 1.f});
    Rec(a).onEnter = [](Recorder& r, Collider&) { r.engine().DestroyImmediate(&r.gameObject()); };
    auto& interpolation = engine.GetModule<TransformInterpolation>();
    ASSERT_EQ(interpolation.count(), 2u);
    Frames(20, 0.01f);
    EXPECT_EQ(interpolation.count(), 1u);
    EXPECT_TRUE(interpolation.IsInterpolated(b.transform()));
    engine.Destroy(b);
    Frames(2, 0.01f);
    EXPECT_EQ(interpolation.count(), 0u);
}

// An Interpolator on an object nothing moves: shown exactly where it is.
TEST_F(InterpolationTest, AnInterpolatorOnAStillObjectChangesNothing) {
    GameObject& still = engine.CreateGameObject("still");
    still.transform().SetPosition({1.25f, 2.5f, -3.75f});
    still.transform().SetEulerAngles({10.f, 20.f, 30.f});
    const glm::mat4 before = still.transform().localToWorldMatrix();
    still.AddComponent<Interpolator>();
    Frames(9, 0.007f);
    EXPECT_EQ(still.transform().localToWorldMatrix(), before);
    EXPECT_FALSE(engine.GetModule<TransformInterpolation>().IsShowing(still.transform()));
}

}  // namespace
