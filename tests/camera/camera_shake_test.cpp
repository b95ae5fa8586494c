// CameraShake: the decaying offset of the picture, and that it moves nothing
// but the picture: a rig that follows its target lands on the same poses,
// bit for bit, with and without a shake.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "camera/camera_shake.hpp"
#include "core/singleton.hpp"
#include "platform/render/data/camera.hpp"
#include "support/camera_rig.hpp"
#include "support/game_test.hpp"

namespace {

struct OffsetCase {
    const char* name;
    float elapsed, duration, amplitude;
    bool zero;
};

class CameraShakeOffset : public ::testing::TestWithParam<OffsetCase> {};

TEST_P(CameraShakeOffset, IsZeroOutsideTheShakeAndBoundedInside) {
    const OffsetCase& c = GetParam();
    const glm::vec3 o = camera_shake::Offset(c.elapsed, c.duration, c.amplitude);
    if (c.zero) {
        EXPECT_EQ(o, glm::vec3(0.f));
    } else {
        EXPECT_GT(glm::length(o), 0.f);
        EXPECT_LE(glm::length(o), c.amplitude * 1.23f);  // (1, 0.7) at most, times the amplitude
        EXPECT_EQ(o.z, 0.f);
    }
}

const float kNaN = std::numeric_limits<float>::quiet_NaN();
INSTANTIATE_TEST_SUITE_P(Cases, CameraShakeOffset,
                         ::testing::Values(OffsetCase{"AtTheStart", 0.f, 0.25f, 0.2f, false},
                                           OffsetCase{"Midway", 0.1f, 0.25f, 0.2f, false},
                                           OffsetCase{"AtTheEnd", 0.25f, 0.25f, 0.2f, true},
                                           OffsetCase{"AfterTheEnd", 1.f, 0.25f, 0.2f, true},
                                           OffsetCase{"BeforeTheStart", -0.1f, 0.25f, 0.2f, true},
                                           OffsetCase{"NoDuration", 0.f, 0.f, 0.2f, true},
                                           OffsetCase{"NoAmplitude", 0.1f, 0.25f, 0.f, true},
                                           OffsetCase{"NaNDuration", 0.1f, kNaN, 0.2f, true},
                                           OffsetCase{"NaNAmplitude", 0.1f, 0.25f, kNaN, true}),
                         [](const ::testing::TestParamInfo<OffsetCase>& info) { return std::string(info.param.name); });

// It decays: the widest swing of the last quarter is within a sixteenth of
// the amplitude, the first quarter's well above it.
TEST(CameraShakeOffsetDecay, DiesAwayTowardsTheEnd) {
    float early = 0.f, late = 0.f;
    for (int i = 0; i < 1000; ++i) {
        const float t = 0.25f * static_cast<float>(i) / 1000.f;
        const float len = glm::length(camera_shake::Offset(t, 0.25f, 1.f));
        if (t < 0.0625f) early = std::max(early, len);
        if (t >= 0.1875f) late = std::max(late, len);
    }
    EXPECT_GT(early, 0.5f);
    EXPECT_LE(late, 1.23f / 16.f);
}

class CameraShakeTest : public support::GameTest {};

// Two engines with the same rig and target path, one shaken mid-way: while
// the shake runs only the picture's offset differs, and the rig and camera
// poses are the same at every frame, then and after.
TEST_F(CameraShakeTest, MovesOnlyThePictureAndEndsAtZero) {
    platform::Engine other;  // the unshaken twin
    support::CameraRig a = support::BuildCameraRig(engine);
    support::CameraRig b = support::BuildCameraRig(other);
    platform::GameObject& targetA = engine.CreateGameObject("target");
    platform::GameObject& targetB = other.CreateGameObject("target");
    for (support::CameraRig* r : {&a, &b}) {
        r->rig->follow = true;
        r->camera.transform().SetLocalPosition(glm::vec3(0.f, 9.f, -9.5f));
    }
    a.rig->target = &targetA.transform();
    b.rig->target = &targetB.transform();
    CameraShake* shake = CameraShake::OnMainCamera(engine);
    ASSERT_NE(shake, nullptr);
    EXPECT_EQ(CameraShake::OnMainCamera(engine), shake) << "one per camera";
    auto* camA = a.camera.GetComponent<platform::Camera>();
    int shakenFrames = 0;
    for (int f = 0; f < 90; ++f) {
        const glm::vec3 to(0.3f * std::sin(0.1f * static_cast<float>(f)), 0.f, 0.2f * static_cast<float>(f));
        targetA.transform().SetPosition(to);
        targetB.transform().SetPosition(to);
        if (f == 30) shake->Shake(0.2f, 0.25f);
        engine.StepFrames(1);
        other.StepFrames(1);
        ASSERT_EQ(a.rigObject.transform().position(), b.rigObject.transform().position()) << "frame " << f;
        ASSERT_EQ(a.camera.transform().position(), b.camera.transform().position()) << "frame " << f;
        ASSERT_EQ(a.camera.transform().rotation(), b.camera.transform().rotation()) << "frame " << f;
        if (glm::length(camA->viewOffset) > 0.f) ++shakenFrames;
    }
    EXPECT_GE(shakenFrames, 13);  // 0.25 s of 1/60 s frames, less the zero crossings
    EXPECT_LE(shakenFrames, 16);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(camA->viewOffset, glm::vec3(0.f));
    EXPECT_EQ(shake->shakes(), 1);
}

// A pause holds the shake where it is; it ends once time runs again.
TEST_F(CameraShakeTest, APauseHoldsIt) {
    support::CameraRig r = support::BuildCameraRig(engine);
    CameraShake* shake = CameraShake::OnMainCamera(engine);
    ASSERT_NE(shake, nullptr);
    shake->Shake(0.2f, 0.25f);
    Frames(5);
    auto* cam = r.camera.GetComponent<platform::Camera>();
    const glm::vec3 held = cam->viewOffset;
    engine.time().SetTimeScale(0.f);
    Frames(60);
    EXPECT_EQ(cam->viewOffset, held);
    EXPECT_TRUE(shake->shaking());
    engine.time().SetTimeScale(1.f);
    Frames(20);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(cam->viewOffset, glm::vec3(0.f));
}

TEST_F(CameraShakeTest, NoMainCameraNoShake) {
    platform::GameObject& go = engine.CreateGameObject("Side Camera");
    go.AddComponent<platform::Camera>();
    EXPECT_EQ(CameraShake::OnMainCamera(engine), nullptr);
}

}  // namespace
