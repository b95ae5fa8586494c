// PlayerRunnerController: tunables at creation, the per-frame guard, press,
// steering clamp and gain, keep-walking, coasting, the track clamp, release,
// push-back, the blink and the skin hook.
#include <gtest/gtest.h>

#include <cmath>

#include "camera/camera_follow.hpp"
#include "core/ex_time_manager.hpp"
#include "core/singleton.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/physics.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/services/services.hpp"
#include "platform/services/simulated_ads.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "run/player_runner_controller.hpp"
#include "services/ads_manager.hpp"
#include "support/camera_rig.hpp"
#include "support/case_name.hpp"

namespace {

// The exact step matters, because steering and coasting change the velocity by a fixed share per
// frame and not per second.
constexpr float kFrame = 1.f / 60.f;
// Pointer positions in the tests are fractions of this size; a move of 0.01 is 10.8 pixels across.
constexpr float kWidth = 1080.f, kHeight = 1920.f;

using Kind = platform::Input::EventKind;

class RunnerTest : public ::testing::Test {
protected:
    // The singletons and services outlive a single test, so they are cleared on both sides: here
    // against leftovers from other tests, and in TearDown so that nothing still points into this
    // test's engine.
    void SetUp() override {
        ResetSingletonsForTests();
        platform::Services::Reset();
        engine.input().SetScreenSize(static_cast<int>(kWidth), static_cast<int>(kHeight));
    }
    void TearDown() override {
        ResetSingletonsForTests();
        platform::Services::Reset();
    }

    // Managers, a camera rig, and the rider built inactive so that its
    // creation step sees the finished object (as a scene load does).
    void Build() {
        // The managers come first, so they already exist when the rider's creation step runs.
        engine.CreateGameObject("time").AddComponent<EX_TimeManager>();
        gm = engine.CreateGameObject("gm").AddComponent<EX_GameManager>();

        const support::CameraRig built = support::BuildCameraRig(engine);
        rig = built.rig;

        platform::GameObject& r = engine.CreateGameObject("rider");
        r.SetActive(false);
        body = r.AddComponent<platform::Rigidbody>();
        // Gravity would add a downward speed and break the checks that compare the whole velocity
        // with zero.
        body->SetUseGravity(false);
        body->freezeRotation = true;
        auto* box = r.AddComponent<platform::BoxCollider>();
        box->isTrigger = true;
        own = r.AddComponent<HitCheck>();
        // Marks this HitCheck as the rider's own, which ignores tier gates.
        own->main = true;
        platform::GameObject& skin = engine.CreateGameObject("skin");
        // The skin hangs below the rider with its renderer and animator on it; the creation step
        // has to pick up both, as RunnerTunables checks.
        skin.transform().SetParent(&r.transform());
        skinRenderer = skin.AddComponent<platform::MeshRenderer>();
        skin.AddComponent<platform::Animator>();
        platform::GameObject& wheel = engine.CreateGameObject("wheel");
        wheel.transform().SetParent(&r.transform());
        wheelRenderer = wheel.AddComponent<platform::MeshRenderer>();
        runner = r.AddComponent<PlayerRunnerController>();
        // Half the track width: x is held between -3 and 3.
        runner->xPosClamp = 3.f;
        runner->currentCharacterSkin = &skin;
        runner->wheelRenderer = wheelRenderer;
        runner->orginal = orginal;
        runner->transparent = transparent;
        // The creation step runs here, so the fields above must be filled in before this line.
        // Values set later would come too late for it.
        r.SetActive(true);
        gm->playerRunnerController = runner;
        // A frame of zero length lets the start step run without moving anything or using up any
        // time.
        engine.Frame(0.f);  // Start passes
    }
    void Play() { gm->state = EX_GameManager::STATE::Play; }

    // One frame with pointer events at x (screen fraction) queued first.
    void FrameWith(Kind kind, float xFraction) {
        // The event is queued before the frame, so the rider sees it in that same frame. y stays
        // at mid-height, which leaves sideways travel as the one thing that changes.
        engine.input().Queue(kind, {xFraction * kWidth, kHeight * 0.5f});
        engine.Frame(kFrame);
    }
    glm::vec3 Velocity() const { return body->velocity(); }

    // The raw pointers below refer to objects inside this engine and stay null until Build, so a
    // test must call Build before it uses them.
    platform::Engine engine;
    EX_GameManager* gm = nullptr;
    CameraFollow* rig = nullptr;
    platform::Rigidbody* body = nullptr;
    HitCheck* own = nullptr;
    PlayerRunnerController* runner = nullptr;
    platform::MeshRenderer* skinRenderer = nullptr;
    platform::MeshRenderer* wheelRenderer = nullptr;
    // Two separate objects, because the blink test compares the pointers and not the contents.
    platform::MaterialPtr orginal = std::make_shared<platform::Material>();
    platform::MaterialPtr transparent = std::make_shared<platform::Material>();
};

// stored lists the settings written before the rider is built; the other fields are what it must
// hold afterwards. An empty list tests the defaults.
struct TunableCase {
    const char* name;
    std::vector<std::pair<std::string, int>> stored;
    bool keepWalking;
    float speedSideways;
    float speed;
};
class RunnerTunables : public RunnerTest, public ::testing::WithParamInterface<TunableCase> {};

TEST_P(RunnerTunables, AreReadAtCreation) {
    // This has to come before Build, since the rider reads the values once, in its creation step.
    for (const auto& [k, v] : GetParam().stored) engine.settings().SetInt(k, v);
    Build();
    EXPECT_EQ(runner->keepWalking, GetParam().keepWalking);
    EXPECT_EQ(runner->speedSideways, GetParam().speedSideways);
    EXPECT_EQ(runner->speed, GetParam().speed);
    ASSERT_TRUE(runner->anim);
    EXPECT_TRUE(runner->anim->GetBool("Idle"));
    EXPECT_EQ(runner->characterRendererNow(), skinRenderer);
    EXPECT_TRUE(own->hit);  // joined the stack logic before the first frame
}

// Without stored values the rider keeps walking with a gain of 800 and a speed of 8. KeepWalking
// counts as on for 1 alone, so 2 turns it off.
INSTANTIATE_TEST_SUITE_P(
    Stored, RunnerTunables,
    ::testing::Values(TunableCase{"NothingStored", {}, true, 800.f, 8.f},
                      TunableCase{"AllStored", {{"KeepWalking", 0}, {"PlayerSensivity", 500}, {"PlayerSpeed", 12}}, false, 500.f, 12.f},
                      TunableCase{"KeepWalkingOtherThanOne", {{"KeepWalking", 2}}, false, 800.f, 8.f}),
    support::CaseName());

// The guard has to skip the whole update, not just the steering: with x at 7, beyond the edge at
// 3, even the track clamp would give it away.
TEST_F(RunnerTest, OutsidePlayNothingIsWrittenAndPressesAreNotSeen) {
    Build();
    runner->transform().SetPosition({7, 0, 0});  // off the track: not clamped outside Play
    FrameWith(Kind::Down, 0.5f);
    FrameWith(Kind::Move, 0.4f);
    EXPECT_FALSE(runner->isHolding());
    EXPECT_FALSE(runner->hasInitWalk());
    EXPECT_EQ(Velocity(), glm::vec3(0.f));
    EXPECT_FLOAT_EQ(runner->transform().position().x, 7.f);
    // A press that was not seen does not count once play begins.
    Play();
    // The pointer is still down here, but the rider reacts to the press event itself, and that one
    // passed outside Play.
    engine.Frame(kFrame);
    EXPECT_FALSE(runner->isHolding());
}

// keepWalking alone must not start the ride; the first press does. A full second of frames would
// move a walking rider 8 units.
TEST_F(RunnerTest, BeforeTheFirstPressTheRiderStaysWhereItIsEvenWithKeepWalking) {
    Build();
    ASSERT_TRUE(runner->keepWalking);
    Play();
    runner->transform().SetPosition({1, 0, 5});
    engine.StepFrames(60);
    EXPECT_EQ(runner->transform().position(), glm::vec3(1, 0, 5));
    EXPECT_EQ(Velocity(), glm::vec3(0.f));
}

struct SteerCase {
    const char* name;
    float travel;    // screen widths the pointer moves right in one frame
    float velocityX;  // after that one frame, from rest
};
class RunnerSteering : public RunnerTest, public ::testing::WithParamInterface<SteerCase> {};

// Travel in screen widths is clamped to 0.05 and multiplied by 800 to give a target speed, and the
// velocity closes 20 % of the gap to it. For 0.01 the target is 8 and the first frame reaches 1.6;
// at the clamp it is 40 and gives 8.
TEST_P(RunnerSteering, TravelIsClampedAndCloses20PercentOfTheGap) {
    Build();
    Play();
    FrameWith(Kind::Down, 0.5f);
    EXPECT_TRUE(runner->anim->GetBool("Run"));
    EXPECT_FALSE(runner->anim->GetBool("Idle"));
    EXPECT_NEAR(Velocity().x, 0.f, 1e-6f);  // a press measures no travel
    FrameWith(Kind::Move, 0.5f + GetParam().travel);
    EXPECT_NEAR(Velocity().x, GetParam().velocityX, 1e-3f);
    // Forward speed is not eased in: it is at its full 8 in the steering frame.
    EXPECT_FLOAT_EQ(Velocity().z, 8.f);
}

// Dragging right steers right; gain 800, clamp 0.05 of the width, 20 % a frame.
INSTANTIATE_TEST_SUITE_P(Drags, RunnerSteering,
                         ::testing::Values(SteerCase{"Still", 0.f, 0.f}, SteerCase{"SmallRight", 0.01f, 1.6f},
                                           SteerCase{"SmallLeft", -0.01f, -1.6f}, SteerCase{"AtTheClamp", 0.05f, 8.f},
                                           SteerCase{"ClampedRight", 0.1f, 8.f},  // same as 0.05
                                           SteerCase{"ClampedLeft", -0.3f, -8.f}),
                         support::CaseName());

TEST_F(RunnerTest, HoldingStillRidesStraightAtFullSpeed) {
    Build();
    Play();
    FrameWith(Kind::Down, 0.5f);
    FrameWith(Kind::Move, 0.55f);  // some sideways speed first
    const float vx = Velocity().x;
    ASSERT_GT(vx, 0.f);
    engine.Frame(kFrame);  // held, no travel: the target is 0
    // The same 20 % rule with a target of 0 leaves 80 % of the sideways speed.
    EXPECT_NEAR(Velocity().x, vx * 0.8f, 1e-4f);
    EXPECT_FLOAT_EQ(Velocity().z, 8.f);
    const float z0 = runner->transform().position().z;
    engine.StepFrames(60);
    // 60 frames at 8 units per second. The margin of 0.2 is a little more than one frame's travel
    // of 0.13.
    EXPECT_NEAR(runner->transform().position().z - z0, 8.f, 0.2f);
}

TEST_F(RunnerTest, AfterReleaseWithoutKeepWalkingTheVelocityShrinksBy08PerFrame) {
    engine.settings().SetInt("KeepWalking", 0);
    Build();
    Play();
    FrameWith(Kind::Down, 0.5f);
    FrameWith(Kind::Move, 0.53f);
    // Taken while still held, so it is the base of the decay: 4.8 sideways and 8 forward.
    const glm::vec3 v0 = Velocity();
    FrameWith(Kind::Up, 0.53f);  // the release frame already coasts
    EXPECT_TRUE(runner->anim->GetBool("Idle"));
    EXPECT_FALSE(runner->anim->GetBool("Run"));
    EXPECT_FALSE(runner->isHolding());
    // Starts at 2 because the release frame has already applied the first factor. Forward speed is
    // 6.4 after that frame and 5.12 at n = 2.
    for (int n = 2; n <= 6; ++n) {
        engine.Frame(kFrame);
        const glm::vec3 expected = v0 * std::pow(0.8f, static_cast<float>(n));
        EXPECT_NEAR(Velocity().x, expected.x, 1e-4f) << n;
        EXPECT_NEAR(Velocity().z, expected.z, 1e-4f) << n;
    }
}

TEST_F(RunnerTest, AfterReleaseWithKeepWalkingTheRiderFollowsItsFacing) {
    Build();
    Play();
    FrameWith(Kind::Down, 0.5f);
    FrameWith(Kind::Up, 0.5f);
    EXPECT_TRUE(runner->anim->GetBool("Run"));  // stays
    // Turned after the release, so the velocity has to come from the current facing and not from
    // the last steering direction.
    runner->transform().SetEulerAngles({0, 90, 0});  // facing +x
    engine.Frame(kFrame);
    EXPECT_NEAR(Velocity().x, 8.f, 1e-4f);
    EXPECT_NEAR(Velocity().z, 0.f, 1e-4f);
    // A new press steers again.
    FrameWith(Kind::Down, 0.5f);
    EXPECT_TRUE(runner->isHolding());
    // The press takes over in its own frame: forward is the track's z again, although the rider
    // has been turned.
    EXPECT_FLOAT_EQ(Velocity().z, 8.f);
}

TEST_F(RunnerTest, TheTrackClampPutsTheRiderBackOnTheEdgeInTheSameFrame) {
    Build();
    Play();
    // No press has been made yet, so the clamp must work in Play even before the ride starts. 5
    // and -9 go to the edges, while 2.5 lies inside and is left alone.
    for (float x : {5.f, -9.f, 2.5f}) {
        runner->transform().SetPosition({x, 0, 0});
        engine.Frame(kFrame);
        EXPECT_FLOAT_EQ(runner->transform().position().x, std::clamp(x, -3.f, 3.f));
    }
    // Hard right: the rider reaches the edge and stays on it exactly.
    FrameWith(Kind::Down, 0.1f);
    // Sixteen moves of 0.05, each at the travel clamp, take the pointer from 0.1 to 0.9 of the
    // width and keep the steering target at its highest all the way.
    for (int i = 1; i <= 16; ++i) FrameWith(Kind::Move, 0.1f + 0.05f * static_cast<float>(i));
    // Held still, the sideways speed left over fades but goes on pushing outwards, so the edge has
    // to hold in each of these frames.
    engine.StepFrames(30);
    EXPECT_FLOAT_EQ(runner->transform().position().x, 3.f);
}

TEST_F(RunnerTest, PushBackEndsTenUnitsBeforeTheObstacleAndRestoresTheCamera) {
    Build();
    Play();
    runner->transform().SetPosition({1.5f, 0.25f, 20});
    platform::GameObject& obstacle = engine.CreateGameObject("card");
    // Set off from the rider in x and y as well, to show that only its z is used: the end point is
    // 26 - 10 = 16, at the rider's own 1.5 and 0.25.
    obstacle.transform().SetPosition({-2, 1, 26});
    runner->PushBack(obstacle.transform());
    EXPECT_EQ(Velocity(), glm::vec3(0.f));
    // While the rider is thrown back the camera follows without smoothing; the usual 0.125 must
    // return when the movement ends, or the camera would stay stiff for the rest of the run.
    EXPECT_FLOAT_EQ(rig->smoothedSpeed, 1.f);
    engine.StepFrames(45);  // under way: camera still keeps up at once
    EXPECT_FLOAT_EQ(rig->smoothedSpeed, 1.f);
    // Half of the 1.5 s: OutCubic has covered 1 - 0.5^3 of the 4 units back.
    EXPECT_NEAR(runner->transform().position().z, 20.f - 4.f * 0.875f, 1e-3f);
    // 95 frames in all, about 1.58 s, which is just past the end of the 1.5 s movement.
    engine.StepFrames(50);
    EXPECT_FLOAT_EQ(rig->smoothedSpeed, 0.125f);
    const glm::vec3 p = runner->transform().position();
    EXPECT_NEAR(p.x, 1.5f, 1e-4f);
    EXPECT_NEAR(p.y, 0.25f, 1e-4f);
    EXPECT_NEAR(p.z, 16.f, 1e-4f);
}

TEST_F(RunnerTest, FadeBlinksFiveStepsAndEndsOnTheNormalMaterial) {
    Build();
    runner->Fade();
    // The first switch happens inside the call, before a frame has run.
    EXPECT_EQ(skinRenderer->sharedMaterial(), transparent);
    EXPECT_EQ(wheelRenderer->sharedMaterial(), transparent);
    // Sampled in the middle of each 0.2 s step (each timer starts a frame
    // after the one before, so the switches drift by a frame per step).
    const platform::MaterialPtr expected[] = {transparent, orginal, transparent, orginal, transparent, orginal};
    float t = 0.f;
    for (int step = 0; step < 6; ++step) {
        // Samples fall at 0.1, 0.3, 0.5, 0.7 and 0.9 s. The last is moved from 1.1 to 1.2 s,
        // because by then the fifth switch can be several frames later than its nominal 1.0 s.
        const float sampleAt = 0.2f * static_cast<float>(step) + 0.1f + (step == 5 ? 0.1f : 0.f);
        // The small margin keeps rounding in the summed frame times from adding one frame too
        // many.
        while (t + 1e-4f < sampleAt) {
            engine.Frame(kFrame);
            t += kFrame;
        }
        EXPECT_EQ(skinRenderer->sharedMaterial(), expected[step]) << "step " << step;
        EXPECT_EQ(wheelRenderer->sharedMaterial(), expected[step]) << "step " << step;
    }
    // Two more seconds show that the blink has stopped on the normal material and not merely
    // passed through it.
    engine.StepFrames(120);
    EXPECT_EQ(skinRenderer->sharedMaterial(), orginal);
    EXPECT_EQ(wheelRenderer->sharedMaterial(), orginal);
}

// The new skin is put in place between the two calls, so the old one must already be gone after
// the first, and the renderer may be looked up only in the second.
TEST_F(RunnerTest, ChangeSkinDestroysTheSkinAtOnceAndCompleteReadsTheNewOne) {
    Build();
    platform::GameObject* old = runner->currentCharacterSkin.Get();
    ASSERT_NE(old, nullptr);
    runner->ChangeSkin();
    EXPECT_FALSE(runner->currentCharacterSkin);  // gone now, not at the end of the frame
    EXPECT_EQ(runner->characterRendererNow(), nullptr);
    platform::GameObject& fresh = engine.CreateGameObject("skin2");
    platform::GameObject& part = engine.CreateGameObject("part");
    // The renderer sits on a child, so the lookup must search below the skin and not just on it.
    part.transform().SetParent(&fresh.transform());
    auto* r = part.AddComponent<platform::MeshRenderer>();
    runner->currentCharacterSkin = &fresh;
    runner->ChangeSkinComplete();
    EXPECT_EQ(runner->characterRendererNow(), r);
}



// ---------------------------------------------------------------- full-screen ads

class RunnerAdsTest : public RunnerTest {
protected:
    void SetUp() override {
        // The base clears the services, so it has to run before the SDK is installed; the other
        // way round would throw the SDK away again.
        RunnerTest::SetUp();
        platform::SimulatedAdsOptions o;
        // No loading delay, and an ad that stays open for one second, which sets the frame counts
        // in the tests.
        o.latency = 0.;
        o.show = 1.;
        sdk = &platform::Services::Install(std::make_unique<platform::SimulatedAdsSdk>(o));
        ads = engine.CreateGameObject("ads").AddComponent<AdsManager>();
        engine.StepFrames(2);  // start-up, then the loads
        // A fatal failure here makes googletest skip the test body, so no test runs without a
        // loaded ad.
        ASSERT_TRUE(ads->interstitial && ads->interstitial->IsLoaded());
    }
    platform::SimulatedAdsSdk* sdk = nullptr;
    AdsManager* ads = nullptr;
};

TEST_F(RunnerAdsTest, WhileAnAdIsOpenTheRiderStandsAndAReleaseIsNotSeen) {
    Build();
    Play();
    FrameWith(Kind::Down, 0.5f);
    FrameWith(Kind::Move, 0.52f);
    ASSERT_TRUE(runner->isHolding());
    // Remembered to show later that the pointer moves made during the ad did not reach the rider.
    const glm::vec3 sample = runner->lastPointerSample();
    ads->ShowIntersititialAD();
    engine.Frame(kFrame);  // the opening event
    ASSERT_TRUE(ads->IsShowingAd());
    const glm::vec3 at = runner->transform().position();
    FrameWith(Kind::Move, 0.6f);
    FrameWith(Kind::Up, 0.6f);
    // Still well within the ad's one second: about 23 frames, or 0.4 s, since it was asked for.
    engine.StepFrames(20);
    EXPECT_EQ(runner->transform().position(), at);
    EXPECT_TRUE(runner->isHolding());  // the release went unseen
    EXPECT_EQ(runner->lastPointerSample(), sample);
    engine.StepFrames(60);  // the ad's show time: it closes
    EXPECT_FALSE(ads->IsShowingAd());
    // The release was lost for good, so the rider still counts as held after the ad until a new
    // pointer event says otherwise.
    EXPECT_TRUE(runner->isHolding());
}

TEST_F(RunnerAdsTest, TheGuardAloneHidesPressesWhileTheGameRuns) {
    // Without the SDK's pause: the guard is what keeps the rider from seeing input.
    Build();
    Play();
    // Set by hand with no ad opened, so the engine keeps running and delivers the input; the flag
    // alone has to hold the rider back.
    ads->showingAds = true;
    FrameWith(Kind::Down, 0.5f);
    FrameWith(Kind::Move, 0.55f);
    EXPECT_FALSE(runner->isHolding());
    EXPECT_FALSE(runner->hasInitWalk());
    EXPECT_EQ(Velocity(), glm::vec3(0.f));
    ads->showingAds = false;
    // Ends the press that went unseen, so that the next Down is a fresh one and shows that input
    // is taken again.
    FrameWith(Kind::Up, 0.55f);
    FrameWith(Kind::Down, 0.5f);
    EXPECT_TRUE(runner->isHolding());
}

}  // namespace
