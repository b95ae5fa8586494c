// CameraFollow: smooth and rigid follow, the play-view legs with their
// look-at, the factory view, the instant views and the kill-before-start rule
// (every part of a running transition stops at a new request).
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include <glm/gtc/constants.hpp>

#include "camera/camera_follow.hpp"
#include "core/ex_time_manager.hpp"
#include "core/singleton.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/tween/tween.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"
#include "support/camera_rig.hpp"
#include "support/case_name.hpp"

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr float kStep = 0.02f;  // one frame of exactly one physics step

void ExpectVecNear(glm::vec3 a, glm::vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Angles compared as rotations, so 360 and 0 are the same.
void ExpectSameRotation(glm::vec3 eulerA, glm::vec3 eulerB) {
    const float d = std::abs(glm::dot(platform::QuatFromEuler(eulerA), platform::QuatFromEuler(eulerB)));
    EXPECT_NEAR(d, 1.f, 1e-5f) << "angles differ";
}

class CameraFollowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTests();
        engine.CreateGameObject("time").AddComponent<EX_TimeManager>();
        gm = engine.CreateGameObject("gm").AddComponent<EX_GameManager>();
        platform::GameObject& riderGo = engine.CreateGameObject("rider");
        riderGo.SetActive(false);
        rider = riderGo.AddComponent<PlayerRunnerController>();
        riderGo.transform().SetPosition({0, 0, 0});
        riderGo.SetActive(true);
        gm->playerRunnerController = rider;

        const support::CameraRig built = support::BuildCameraRig(engine);
        rig = built.rig;
        platform::GameObject& rigGo = built.rigObject;
        platform::GameObject& camGo = built.camera;
        camGo.transform().SetLocalPosition({6, 4, 8});
        camGo.transform().LookAt(glm::vec3(0.f));
        platform::GameObject& play = engine.CreateGameObject("playPos");
        play.transform().SetParent(&rigGo.transform());
        play.transform().SetLocalPosition({0, 9, -8});
        play.transform().SetLocalEulerAngles({35, 0, 0});
        platform::GameObject& fac = engine.CreateGameObject("facPos");
        fac.transform().SetParent(&rigGo.transform());
        fac.transform().SetLocalPosition({-9, 6, 2});
        fac.transform().SetLocalEulerAngles({25, 80, 0});
        rig->cam = &camGo.transform();
        rig->playPos = &play.transform();
        rig->facPos = &fac.transform();

        platform::GameObject& targetGo = engine.CreateGameObject("target");
        target = &targetGo.transform();
        rig->target = target;
        engine.Frame(0.f);  // Start passes
    }
    void TearDown() override { ResetSingletonsForTests(); }

    platform::Transform& cam() { return *rig->cam; }

    platform::Engine engine;
    EX_GameManager* gm = nullptr;
    PlayerRunnerController* rider = nullptr;
    CameraFollow* rig = nullptr;
    platform::Transform* target = nullptr;
};

TEST_F(CameraFollowTest, TheRigIsFoundThroughTheMainCamera) { EXPECT_EQ(CameraFollow::OfMainCamera(), rig); }

struct SmoothCase {
    const char* name;
    float smoothedSpeed;
    float xAfterOneStep;  // rig from 0 towards a target at x = 10
};
class CameraSmoothFollow : public CameraFollowTest, public ::testing::WithParamInterface<SmoothCase> {};

TEST_P(CameraSmoothFollow, CoversTheClampedFractionPerPhysicsStep) {
    rig->follow = true;
    rig->smoothedSpeed = GetParam().smoothedSpeed;
    target->SetPosition({10, 0, 0});
    engine.Frame(kStep);
    EXPECT_NEAR(rig->transform().position().x, GetParam().xAfterOneStep, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Speeds, CameraSmoothFollow,
                         ::testing::Values(SmoothCase{"AnEighth", 0.125f, 1.25f}, SmoothCase{"Half", 0.5f, 5.f},
                                           SmoothCase{"Whole", 1.f, 10.f},
                                           SmoothCase{"AboveOne", 3.f, 10.f},  // above 1: on the target in one step
                                           SmoothCase{"Negative", -0.5f, 0.f},  // negative: stands still
                                           SmoothCase{"Zero", 0.f, 0.f}),
                         support::CaseName());

TEST_F(CameraFollowTest, SmoothFollowRunsPerPhysicsStepNotPerFrame) {
    rig->follow = true;
    target->SetPosition({0, 0, 8});
    // 0.06 s: three physics steps in one frame, each 1/8 of the remaining way.
    engine.Frame(0.06f);
    const float expected = 8.f * (1.f - 0.875f * 0.875f * 0.875f);
    EXPECT_NEAR(rig->transform().position().z, expected, 1e-4f);
}

TEST_F(CameraFollowTest, BeforeTheFirstTapTheRigStandsStill) {
    target->SetPosition({3, 0, 40});
    engine.StepFrames(120);
    EXPECT_EQ(rig->transform().position(), glm::vec3(0.f));
}

TEST_F(CameraFollowTest, FirstTapStartsFollowAndThePlayViewInTheSameFrame) {
    gm->FirstTap();
    EXPECT_TRUE(rig->follow);
    EXPECT_EQ(gm->state, EX_GameManager::STATE::Play);
    engine.Frame(kFrame);
    EXPECT_LT(cam().localPosition().x, 6.f);  // leg 1 under way
}

TEST_F(CameraFollowTest, RigidFollowSitsOnTheTargetAfterEveryUpdate) {
    rig->follow = true;
    gm->finishLine = true;
    rig->smoothedSpeed = 0.f;  // has no effect once the finish line is set
    target->SetPosition({0, 1, 50});
    // A tween moving the target during the frame: the rig lands where it ends up.
    platform::tween::MoveY(*target, 11.f, 0.5f).SetEase(platform::tween::Ease::Linear);
    for (int i = 0; i < 20; ++i) {
        engine.Frame(kFrame);
        EXPECT_EQ(rig->transform().position(), target->position());
    }
    EXPECT_GT(target->position().y, 1.f);
}

TEST_F(CameraFollowTest, RigidFollowNeedsFollow) {
    gm->finishLine = true;
    target->SetPosition({0, 1, 50});
    engine.StepFrames(10);
    EXPECT_EQ(rig->transform().position(), glm::vec3(0.f));
}

// The play view's timeline at 1/60 s frames: leg 1 runs frames 1-24, leg 2
// (started from leg 1's completion) 25-48, leg 3 49-72; the look-at timer
// frames 1-48. Each leg is sampled a quarter of the way in, where a linear
// leg is at 0.25 and any other ease or length is visibly elsewhere.
TEST_F(CameraFollowTest, PlayCamRunsItsThreeLinearLegsWithTheLookAtOverTheFirstTwo) {
    rider->transform().SetPosition({3, 1, 3});  // off the view's axis, so the look-at has a yaw
    // Read back as (35, 340, 0): the turn from the look-at's yaw (about 15)
    // is 35 degrees the short way and 325 the long way.
    rig->playPos->SetLocalEulerAngles({35, -20, 0});
    const glm::vec3 start = cam().localPosition();  // (6, 4, 8)
    const glm::vec3 aside(-7.f, start.y, start.z);  // the play position's x minus 7
    const glm::vec3 play(0, 9, -8);
    const auto facesTheRider = [&](float minDot, int frame) {
        const glm::vec3 toRider = glm::normalize(rider->transform().position() - cam().position());
        EXPECT_GT(glm::dot(cam().forward(), toRider), minDot) << "frame " << frame;
    };
    rig->PlayCam();
    int frame = 0;
    const auto stepTo = [&](int f) {
        for (; frame < f; ++frame) {
            engine.Frame(kFrame);
            // Leg 1 turns the camera after moving it; leg 2 starts later than
            // the timer, so its look-at lags a frame behind the move.
            if (frame + 1 <= 24) facesTheRider(0.99999f, frame + 1);
            else if (frame + 1 <= 48) facesTheRider(0.99f, frame + 1);
        }
    };

    stepTo(6);
    ExpectVecNear(cam().localPosition(), start + (aside - start) * 0.25f);
    stepTo(24);
    ExpectVecNear(cam().localPosition(), aside);
    stepTo(30);
    ExpectVecNear(cam().localPosition(), aside + (play - aside) * 0.25f);
    stepTo(48);
    ExpectVecNear(cam().localPosition(), play);
    const glm::vec3 turnFrom = cam().localEulerAngles();
    ASSERT_GT(turnFrom.y, 10.f);
    ASSERT_LT(turnFrom.y, 20.f);
    stepTo(54);
    const glm::vec3 shortWay(35.f - turnFrom.x, -20.f - turnFrom.y, -turnFrom.z);
    ExpectSameRotation(cam().localEulerAngles(), turnFrom + shortWay * 0.25f);
    ExpectVecNear(cam().localPosition(), play);
    stepTo(72);
    ExpectSameRotation(cam().localEulerAngles(), {35, 340, 0});
    // Nothing runs on: the look-at is over and no leg follows.
    stepTo(120);
    ExpectVecNear(cam().localPosition(), play);
    ExpectSameRotation(cam().localEulerAngles(), {35, 340, 0});
}

// Position and angles together over 1 s with InOutSine (0.1464 at a
// quarter), the angles the short way: yaw 216.87 (facing the origin from
// (6, 4, 8)) to 10 is +153.13, not -206.87.
TEST_F(CameraFollowTest, FactoryCamMovesAndTurnsTogetherInOneSecondWithSineInOut) {
    rig->facPos->SetLocalEulerAngles({25, 10, 0});
    const glm::vec3 start = cam().localPosition();
    const glm::vec3 angles = cam().localEulerAngles();
    ASSERT_NEAR(angles.x, glm::degrees(std::atan(4.f / 10.f)), 1e-3f);
    ASSERT_NEAR(angles.y, 180.f + glm::degrees(std::atan(6.f / 8.f)), 1e-3f);
    rig->FactoryCam();
    engine.StepFrames(15);  // 0.25 s
    const float e = 0.5f * (1.f - std::cos(glm::pi<float>() * 0.25f));
    const glm::vec3 fac(-9, 6, 2);
    ExpectVecNear(cam().localPosition(), start + (fac - start) * e);
    const glm::vec3 shortWay(25.f - angles.x, 10.f + 360.f - angles.y, 0.f);
    ExpectSameRotation(cam().localEulerAngles(), angles + shortWay * e);
    engine.StepFrames(45);  // 1 s
    ExpectVecNear(cam().localPosition(), fac);
    ExpectSameRotation(cam().localEulerAngles(), {25, 10, 0});
}

TEST_F(CameraFollowTest, InstantViewsJumpAndStopARunningTransition) {
    rig->PlayCam();
    engine.StepFrames(10);
    rig->FactoryCamInstant();
    ExpectVecNear(cam().localPosition(), {-9, 6, 2});
    const glm::vec3 angles = cam().localEulerAngles();
    // No leg goes on and the look-at is gone: the pose stays put.
    engine.StepFrames(120);
    ExpectVecNear(cam().localPosition(), {-9, 6, 2});
    ExpectSameRotation(cam().localEulerAngles(), angles);
    ExpectSameRotation(angles, {25, 80, 0});

    rig->PlayCamInstant();
    ExpectVecNear(cam().localPosition(), {0, 9, -8});
    ExpectSameRotation(cam().localEulerAngles(), {35, 0, 0});
}

TEST_F(CameraFollowTest, FactoryCamDuringPlayCamWins) {
    rig->PlayCam();
    engine.StepFrames(30);  // inside leg 2
    rig->FactoryCam();
    engine.StepFrames(120);
    ExpectVecNear(cam().localPosition(), {-9, 6, 2});
    ExpectSameRotation(cam().localEulerAngles(), {25, 80, 0});
}

TEST_F(CameraFollowTest, PlayCamTwiceRestartsFromTheCurrentPose) {
    rig->PlayCam();
    engine.StepFrames(32);  // leg 2 has changed y and z
    const glm::vec3 now = cam().localPosition();
    ASSERT_NE(now.y, 4.f);
    rig->PlayCam();
    float minX = 1e9f;
    float yAtMin = 0.f, zAtMin = 0.f;
    for (int i = 0; i < 30; ++i) {
        engine.Frame(kFrame);
        if (cam().localPosition().x < minX) {
            minX = cam().localPosition().x;
            yAtMin = cam().localPosition().y;
            zAtMin = cam().localPosition().z;
        }
    }
    EXPECT_NEAR(minX, -7.f, 1e-4f);
    EXPECT_FLOAT_EQ(yAtMin, now.y);
    EXPECT_FLOAT_EQ(zAtMin, now.z);
}

TEST_F(CameraFollowTest, ViewChangesLeaveTweensWithoutTheirIdAlone) {
    // The finish moves the camera's local z with no id; view operations keep it.
    platform::tween::LocalMoveZ(cam(), -9.f, 0.5f);
    rig->PlayCamInstant();
    engine.StepFrames(40);
    EXPECT_NEAR(cam().localPosition().z, -9.f, 1e-5f);
}

// A view request while another transition runs: the running one stops at
// once (its legs, its turn and its look-at), so from the request on the
// camera does exactly what the new request alone would do from the pose it
// found. Each row stops a different part of a transition.
enum class View { Play, Factory, PlayInstant, FactoryInstant };

struct InterruptCase {
    const char* name;
    View first;
    int framesIn;  // 1/60 s frames of the first transition before the request
    View second;
};
void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class CameraInterrupt : public CameraFollowTest, public ::testing::WithParamInterface<InterruptCase> {
protected:
    void Request(View v) {
        switch (v) {
        case View::Play: rig->PlayCam(); break;
        case View::Factory: rig->FactoryCam(); break;
        case View::PlayInstant: rig->PlayCamInstant(); break;
        case View::FactoryInstant: rig->FactoryCamInstant(); break;
        }
    }
};

// Each axis's change the short way, wrapped into (-180, 180].
glm::vec3 ShortWay(glm::vec3 from, glm::vec3 to) {
    glm::vec3 d = to - from;
    for (int i = 0; i < 3; ++i) {
        d[i] = std::fmod(d[i], 360.f);
        if (d[i] > 180.f) d[i] -= 360.f;
        if (d[i] <= -180.f) d[i] += 360.f;
    }
    return d;
}

TEST_P(CameraInterrupt, TheNewRequestAloneMovesTheCamera) {
    const InterruptCase c = GetParam();
    rider->transform().SetPosition({3, 1, 3});
    Request(c.first);
    engine.StepFrames(c.framesIn);
    const glm::vec3 p0 = cam().localPosition();
    const glm::vec3 r0 = cam().localEulerAngles();
    Request(c.second);
    const float pi = glm::pi<float>();
    for (int f = 1; f <= 90; ++f) {
        engine.Frame(kFrame);
        SCOPED_TRACE("frame " + std::to_string(f) + " after the request");
        switch (c.second) {
        case View::PlayInstant:
            ExpectVecNear(cam().localPosition(), {0, 9, -8});
            ExpectSameRotation(cam().localEulerAngles(), {35, 0, 0});
            break;
        case View::FactoryInstant:
            ExpectVecNear(cam().localPosition(), {-9, 6, 2});
            ExpectSameRotation(cam().localEulerAngles(), {25, 80, 0});
            break;
        case View::Factory: {
            const float e = f >= 60 ? 1.f : 0.5f * (1.f - std::cos(pi * static_cast<float>(f) / 60.f));
            ExpectVecNear(cam().localPosition(), p0 + (glm::vec3(-9, 6, 2) - p0) * e);
            ExpectSameRotation(cam().localEulerAngles(), r0 + ShortWay(r0, {25, 80, 0}) * e);
            break;
        }
        case View::Play: {
            // Leg 1 from the pose found, facing the rider; then leg 2 still
            // facing it (a frame behind the move); no stray turn.
            const glm::vec3 aside(-7.f, p0.y, p0.z);
            if (f <= 24) ExpectVecNear(cam().localPosition(), p0 + (aside - p0) * (static_cast<float>(f) / 24.f));
            else if (f <= 48)
                ExpectVecNear(cam().localPosition(),
                              aside + (glm::vec3(0, 9, -8) - aside) * (static_cast<float>(f - 24) / 24.f));
            if (f <= 48) {
                const glm::vec3 toRider = glm::normalize(rider->transform().position() - cam().position());
                EXPECT_GT(glm::dot(cam().forward(), toRider), f <= 24 ? 0.99999f : 0.99f);
            }
            break;
        }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Requests, CameraInterrupt,
    ::testing::Values(InterruptCase{"PlayInstantDuringLeg1", View::Play, 10, View::PlayInstant},
                      InterruptCase{"PlayInstantDuringLeg2", View::Play, 30, View::PlayInstant},
                      InterruptCase{"PlayInstantDuringTheTurn", View::Play, 54, View::PlayInstant},
                      InterruptCase{"FactoryInstantDuringLeg2", View::Play, 30, View::FactoryInstant},
                      InterruptCase{"PlayInstantDuringFactory", View::Factory, 20, View::PlayInstant},
                      InterruptCase{"FactoryInstantDuringFactory", View::Factory, 20, View::FactoryInstant},
                      InterruptCase{"FactoryDuringLeg1", View::Play, 10, View::Factory},
                      InterruptCase{"FactoryDuringLeg2", View::Play, 30, View::Factory},
                      InterruptCase{"FactoryDuringTheTurn", View::Play, 54, View::Factory},
                      InterruptCase{"PlayDuringLeg2", View::Play, 32, View::Play},
                      InterruptCase{"PlayDuringFactory", View::Factory, 20, View::Play}),
    [](const ::testing::TestParamInfo<InterruptCase>& info) { return std::string(info.param.name); });

}  // namespace
