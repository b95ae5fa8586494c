// Motion of the shipped game scene at display rates other than the physics
// rate (50 steps a second): the rider and the camera rig are shown
// interpolated, so at constant speed they move the same distance every frame,
// and what the run collects does not depend on the interpolation.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "camera/camera_follow.hpp"
#include "core/singleton.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/interpolation.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/services/services.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"

namespace {

using Kind = platform::Input::EventKind;

// The shipped game scene, loaded in-process; one engine per game.
struct Game {
    Game() {
        ResetSingletonsForTests();
        platform::Services::Reset();
        engine = std::make_unique<platform::Engine>();
    }
    ~Game() {
        engine.reset();
        ResetSingletonsForTests();
        platform::Services::Reset();
    }
    void Load() {
        const int index = platform::assets::AddSceneFile(*engine, "scenes/game.json");
        ASSERT_TRUE(engine->scenes().LoadScene(index))
            << platform::assets::JoinErrors(engine->GetModule<platform::assets::AssetLibrary>().lastSceneErrors());
        engine->StepFrames(1);
        gm = engine->FindObjectOfType<EX_GameManager>();
        ASSERT_NE(gm, nullptr);
        ASSERT_TRUE(gm->playerRunnerController);
        rig = CameraFollow::OfMainCamera();
        ASSERT_NE(rig, nullptr);
    }
    // Every interpolation of the shipped scene switched off: the pictures of before.
    void SwitchInterpolationOff() {
        for (auto* b : engine->FindObjectsOfType<platform::Rigidbody>())
            b->SetInterpolation(platform::RigidbodyInterpolation::None);
        for (auto* i : engine->FindObjectsOfType<platform::Interpolator>()) i->SetEnabled(false);
        ASSERT_EQ(engine->GetModule<platform::TransformInterpolation>().count(), 0u);
    }
    // The first tap (the play control), then a press held where it is: the
    // rider rides straight on at its speed.
    void StartRide(float dt) {
        engine->input().Queue(Kind::Down, {540, 960});
        engine->Frame(dt);
        engine->input().Queue(Kind::Up, {540, 960});
        engine->Frame(dt);
        ASSERT_EQ(gm->state, GameState::Play);
        engine->input().Queue(Kind::Down, {540, 960});
        engine->Frame(dt);
    }
    platform::Transform& rider() { return gm->playerRunnerController->transform(); }

    // z moved by the rider and the rig in each of `frames` frames of `dt` s.
    void Measure(float dt, int frames, std::vector<float>& riderSteps, std::vector<float>& rigSteps) {
        float riderZ = rider().position().z, rigZ = rig->transform().position().z;
        for (int i = 0; i < frames; ++i) {
            engine->Frame(dt);
            ASSERT_EQ(gm->state, GameState::Play) << "frame " << i;
            riderSteps.push_back(rider().position().z - riderZ);
            rigSteps.push_back(rig->transform().position().z - rigZ);
            riderZ = rider().position().z;
            rigZ = rig->transform().position().z;
        }
    }

    std::unique_ptr<platform::Engine> engine;
    EX_GameManager* gm = nullptr;
    CameraFollow* rig = nullptr;
};

struct RateCase {
    const char* name;
    int hz;
};
class MotionAtRate : public ::testing::TestWithParam<RateCase> {};

// 8 units/s: every frame moves 8 / hz, the rig (which closes 1/8 of its lag
// each step) as much once it has caught up, 2 s into the ride.
TEST_P(MotionAtRate, RiderAndRigMoveAlikeEveryFrame) {
    Game g;
    ASSERT_NO_FATAL_FAILURE(g.Load());
    const float dt = 1.f / static_cast<float>(GetParam().hz);
    ASSERT_NO_FATAL_FAILURE(g.StartRide(dt));
    g.engine->StepFrames(2 * GetParam().hz, dt);
    std::vector<float> riderSteps, rigSteps;
    ASSERT_NO_FATAL_FAILURE(g.Measure(dt, GetParam().hz, riderSteps, rigSteps));
    const float expected = 8.f * dt;
    for (const auto* steps : {&riderSteps, &rigSteps}) {
        const auto [lo, hi] = std::minmax_element(steps->begin(), steps->end());
        EXPECT_GT(*lo, 0.98f * expected) << (steps == &riderSteps ? "rider" : "rig");
        EXPECT_LT(*hi, 1.02f * expected) << (steps == &riderSteps ? "rider" : "rig");
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, MotionAtRate,
                         ::testing::Values(RateCase{"Hz30", 30}, RateCase{"Hz60", 60}, RateCase{"Hz120", 120},
                                           RateCase{"Hz144", 144}),
                         [](const auto& info) { return std::string(info.param.name); });

// What the measure above catches: without interpolation the transforms move
// only in frames that run a step, so at 60 Hz one frame in six stands still.
TEST(Motion, WithoutInterpolationOneFrameInSixStandsStill) {
    Game g;
    ASSERT_NO_FATAL_FAILURE(g.Load());
    ASSERT_NO_FATAL_FAILURE(g.SwitchInterpolationOff());
    ASSERT_NO_FATAL_FAILURE(g.StartRide(1.f / 60.f));
    g.engine->StepFrames(120);
    std::vector<float> riderSteps, rigSteps;
    ASSERT_NO_FATAL_FAILURE(g.Measure(1.f / 60.f, 60, riderSteps, rigSteps));
    EXPECT_EQ(std::count(riderSteps.begin(), riderSteps.end(), 0.f), 10);
    EXPECT_EQ(std::count(rigSteps.begin(), rigSteps.end(), 0.f), 10);
}

// ---------------------------------------------------------------- outcomes

// One ride of the first level, and what it left: the rider's physics pose
// after every frame (bit for bit) and the run's totals.
struct Ride {
    std::vector<glm::vec3> poses;
    float handScore = 0.f, atmCollectedMoney = 0.f;
    size_t moneys = 0;
    GameState state = GameState::Pause;
    float leftmost = 0.f;  // least x of the physics pose
};

struct OutcomeCase {
    const char* name;
    float steerPixels;  // pointer travel per frame over the first second, held; 0: no steering
};
class MotionOutcome : public ::testing::TestWithParam<OutcomeCase> {
protected:
    static Ride RideIt(bool interpolated) {
        Ride r;
        Game g;
        g.Load();
        if (!interpolated) g.SwitchInterpolationOff();
        g.StartRide(1.f / 60.f);
        const float steer = GetParam().steerPixels;
        glm::vec2 pointer(540, 960);
        for (int i = 0; i < 1800; ++i) {
            if (i < 60 && steer != 0.f) {
                pointer.x += steer;
                g.engine->input().Queue(Kind::Move, pointer);
            }
            g.engine->Frame(1.f / 60.f);
            r.poses.push_back(g.rider().physicsPosition());
            r.leftmost = std::min(r.leftmost, r.poses.back().x);
        }
        r.handScore = g.gm->handScore;
        r.atmCollectedMoney = g.gm->atmCollectedMoney;
        r.moneys = g.gm->moneys.size();
        r.state = g.gm->state;
        return r;
    }
};

// The interpolation changes the picture only: the same notes, deposits and
// result, and the rider's physics on the same path to the last bit, whether
// it rides the centre to the finish or is steered into the left lane (held at
// the edge and pushed back by the card again and again).
TEST_P(MotionOutcome, TheSameWithAndWithoutInterpolation) {
    const Ride on = RideIt(true);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    const Ride off = RideIt(false);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    if (GetParam().steerPixels != 0.f) {
        EXPECT_EQ(on.leftmost, -3.f) << "steered to the edge";
    }
    EXPECT_EQ(on.state, off.state);
    EXPECT_EQ(on.handScore, off.handScore);
    EXPECT_EQ(on.atmCollectedMoney, off.atmCollectedMoney);
    EXPECT_EQ(on.moneys, off.moneys);
    ASSERT_EQ(on.poses.size(), off.poses.size());
    for (size_t i = 0; i < on.poses.size(); ++i)
        ASSERT_EQ(std::memcmp(&on.poses[i], &off.poses[i], sizeof(glm::vec3)), 0)
            << "frame " << i << ": " << on.poses[i].x << " " << on.poses[i].z << " against " << off.poses[i].x << " "
            << off.poses[i].z;
}

INSTANTIATE_TEST_SUITE_P(Rides, MotionOutcome,
                         ::testing::Values(OutcomeCase{"Centre", 0.f}, OutcomeCase{"SteeredLeft", -30.f}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
