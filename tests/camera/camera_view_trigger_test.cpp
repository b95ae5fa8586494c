// CameraViewTrigger: the first contact of the stack (or, when set, of the
// rider) turns the main camera's rig to its view after the delay, once.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <ostream>
#include <string>

#include "camera/camera_follow.hpp"
#include "camera/camera_view_trigger.hpp"
#include "core/ex_time_manager.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/render/data/camera.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "run/player_runner_controller.hpp"
#include "support/camera_rig.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

// Hands colliders straight to a CameraViewTrigger's OnTriggerEnter, lets frames pass, and judges
// the result by fired() and the camera's local position, so no physics contact has to be staged.
// The fixture puts the camera and the play marker at (0, 9, -8) and the factory marker at (4, 12,
// -14), so a camera at rest shows by its position which view it is in. Tests that change the
// trigger's settings do so before the contact.
enum class Toucher { StackNote, LooseNote, Rider };

class CameraViewTriggerTest : public support::GameTest {
protected:
    // The time manager comes first, so that a lookup through its Instance() finds this one and
    // creates no other.
    CameraViewTriggerTest() {
        engine.CreateGameObject("time").AddComponent<EX_TimeManager>();
        scene = std::make_unique<support::StackScene>(engine);
        platform::GameObject& riderGo = engine.CreateGameObject("rider");
        riderGo.AddComponent<platform::BoxCollider>();
        riderGo.AddComponent<HitCheck>()->main = true;
        scene->gm.playerRunnerController = riderGo.AddComponent<PlayerRunnerController>();
        rider = &riderGo;

        const support::CameraRig built = support::BuildCameraRig(engine);
        rig = built.rig;
        platform::GameObject& rigGo = built.rigObject;
        platform::GameObject& camGo = built.camera;
        camGo.transform().SetLocalPosition({0, 9, -8});
        platform::GameObject& play = engine.CreateGameObject("playPos");
        play.transform().SetParent(&rigGo.transform());
        // Same local position as the camera's, so the untouched camera already stands in the play
        // view and "not moved" can be tested with exact equality.
        play.transform().SetLocalPosition({0, 9, -8});
        platform::GameObject& fac = engine.CreateGameObject("facPos");
        fac.transform().SetParent(&rigGo.transform());
        fac.transform().SetLocalPosition({4, 12, -14});
        fac.transform().SetLocalEulerAngles({35, -18, 0});
        rig->cam = &camGo.transform();
        rig->playPos = &play.transform();
        rig->facPos = &fac.transform();

        platform::GameObject& zone = engine.CreateGameObject("zone");
        zone.AddComponent<platform::BoxCollider>()->isTrigger = true;
        trigger = zone.AddComponent<CameraViewTrigger>();
        // This frame has already passed when a test body begins, so whatever a test sets on the
        // trigger is set after it.
        Frames(1);
    }
    // Gives the collider of the chosen object, which must carry one because the pointer is
    // dereferenced unchecked. StackNote comes out of the scene's stack, while LooseNote is newly
    // made and never handed to the stack.
    platform::Collider& Touch(Toucher who) {
        platform::GameObject* go = rider;
        if (who == Toucher::StackNote) go = scene->TakeNotes(1)[0];
        if (who == Toucher::LooseNote) go = &support::MakeNote(engine, glm::vec3(0.f, 1.f, 30.f));
        return *go->GetComponent<platform::Collider>();
    }
    glm::vec3 CamAt() const { return rig->cam->localPosition(); }

    // Being a member of the derived fixture, the scene is destroyed before the base fixture and
    // what that holds. The raw pointers below own nothing.
    std::unique_ptr<support::StackScene> scene;
    platform::GameObject* rider = nullptr;
    CameraFollow* rig = nullptr;
    CameraViewTrigger* trigger = nullptr;
};

// riderFlag is copied to the trigger's rider field and who is what touches it; the trigger fires
// only when the two agree.
struct WhoCase {
    const char* name;
    bool riderFlag;
    Toucher who;
    bool fires;
};
// GoogleTest finds this by argument lookup and prints the case name instead of the struct's raw
// bytes.
void PrintTo(const WhoCase& c, std::ostream* os) { *os << c.name; }
class CameraViewTriggerWho : public CameraViewTriggerTest, public ::testing::WithParamInterface<WhoCase> {};

TEST_P(CameraViewTriggerWho, FiresOnlyForWhatItWaitsFor) {
    trigger->rider = GetParam().riderFlag;
    trigger->OnTriggerEnter(Touch(GetParam().who));
    // 70 frames of 1/60 s are about 1.17 s, so the transition has ended before the position is
    // read.
    Frames(70);  // the factory transition takes 1 s
    EXPECT_EQ(trigger->fired(), GetParam().fires);
    if (GetParam().fires) {
        // An animated move ends within float error of its target, hence the tolerance; the other
        // branch compares exactly because nothing moved.
        EXPECT_NEAR(glm::distance(CamAt(), glm::vec3(4, 12, -14)), 0.f, 1e-4f);
    } else {
        EXPECT_EQ(CamAt(), glm::vec3(0, 9, -8));
    }
}

INSTANTIATE_TEST_SUITE_P(Touchers, CameraViewTriggerWho,
                         ::testing::Values(WhoCase{"StackNote", false, Toucher::StackNote, true},
                                           WhoCase{"LooseNoteIgnored", false, Toucher::LooseNote, false},
                                           WhoCase{"RiderIgnored", false, Toucher::Rider, false},
                                           WhoCase{"RiderWhenAsked", true, Toucher::Rider, true},
                                           WhoCase{"StackNoteIgnoredWhenRiderAsked", true, Toucher::StackNote, false}),
                         [](const ::testing::TestParamInfo<WhoCase>& info) { return std::string(info.param.name); });

TEST_F(CameraViewTriggerTest, WaitsItsDelayOfGameTime) {
    trigger->delay = 0.5f;
    trigger->OnTriggerEnter(Touch(Toucher::StackNote));
    // 29 frames are 0.483 s, just short of the delay.
    Frames(29);
    EXPECT_FALSE(trigger->fired());
    EXPECT_EQ(CamAt(), glm::vec3(0, 9, -8));
    Frames(2);  // 0.5 s reached (within a frame of float sums)
    EXPECT_TRUE(trigger->fired());
    // The turn began at frame 30 or 31, and 61 more frames (1.017 s) cover its full second.
    Frames(61);
    EXPECT_NEAR(glm::distance(CamAt(), glm::vec3(4, 12, -14)), 0.f, 1e-4f);
}

TEST_F(CameraViewTriggerTest, ThePlayViewAnimatesTheWayBack) {
    // Starts from the factory view, since from the play view there would be no way back to
    // animate.
    rig->FactoryCamInstant();
    trigger->view = CameraView::Play;
    trigger->OnTriggerEnter(Touch(Toucher::StackNote));
    Frames(10);
    EXPECT_LT(CamAt().x, 4.f) << "leg 1 of the play transition under way";
    Frames(70);
    EXPECT_NEAR(glm::distance(CamAt(), glm::vec3(0, 9, -8)), 0.f, 1e-4f);
}

TEST_F(CameraViewTriggerTest, FiresOnce) {
    trigger->OnTriggerEnter(Touch(Toucher::StackNote));
    Frames(70);
    // Puts the camera back by hand: a second firing would carry it to (4, 12, -14) again within
    // the next 70 frames.
    rig->PlayCamInstant();
    trigger->OnTriggerEnter(Touch(Toucher::StackNote));
    Frames(70);
    EXPECT_EQ(CamAt(), glm::vec3(0, 9, -8));
}

TEST_F(CameraViewTriggerTest, ADisabledTriggerTurnsNothing) {
    trigger->SetEnabled(false);
    // The direct call bypasses any filtering of contacts by the engine, so the refusal has to come
    // from the trigger itself.
    trigger->OnTriggerEnter(Touch(Toucher::StackNote));
    Frames(70);
    EXPECT_FALSE(trigger->fired());
    EXPECT_EQ(CamAt(), glm::vec3(0, 9, -8));
}

TEST_F(CameraViewTriggerTest, NegativeOrNaNDelaySwitchesAtOnce) {
    // Comparisons with NaN are false, so a plain "elapsed >= delay" test would wait for ever. Each
    // value gets a fresh trigger because one fires only once, and no frame runs before the check.
    for (float d : {-1.f, std::numeric_limits<float>::quiet_NaN()}) {
        SCOPED_TRACE(d);
        CameraViewTrigger* t = engine.CreateGameObject("zone").AddComponent<CameraViewTrigger>();
        t->delay = d;
        t->OnTriggerEnter(Touch(Toucher::StackNote));
        EXPECT_TRUE(t->fired());
    }
}

TEST_F(CameraViewTriggerTest, WithoutARigItWarnsAndGoesOn) {
    // Without its tag the camera no longer leads the trigger to the rig. The contact still counts
    // as fired, so the missing rig costs a warning and nothing more.
    rig->cam->gameObject().tag = "Untagged";
    trigger->OnTriggerEnter(Touch(Toucher::StackNote));
    Frames(2);
    EXPECT_TRUE(trigger->fired());
    bool warned = false;
    for (const std::string& l : LogLines()) warned = warned || l.find("found no camera rig") != std::string::npos;
    EXPECT_TRUE(warned);
}

}  // namespace
