// What a player sees through a ride of the first level, loaded in-process as
// the simulator runs it (the default ride straight down the middle lane: 24
// in the hand at the finish): the money counter's text and pop, the rider
// framed low in the play view with the track ahead, the belt and the finish
// machine in the factory view while the notes ride in, the column in the play
// view again, and every gate's arrow.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "camera/camera_follow.hpp"
#include "camera/camera_shake.hpp"
#include "camera/camera_view_trigger.hpp"
#include "core/pretty_currency.hpp"
#include "core/singleton.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/settings_store.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/services/services.hpp"
#include "platform/ui/text.hpp"
#include "run/ex_game_manager.hpp"
#include "run/player_runner_controller.hpp"
#include "ui/hand_score_counter.hpp"
#include "ui/stack_feedback.hpp"

namespace {

using Kind = platform::Input::EventKind;
constexpr float kAspect = 1080.f / 1920.f;  // the portrait reference screen

class RidePicture : public ::testing::Test {
protected:
    void SetUp() override {
        ResetSingletonsForTests();
        platform::Services::Reset();
        engine.input().SetScreenSize(1080, 1920);
        const int index = platform::assets::AddSceneFile(engine, "scenes/game.json");
        ASSERT_TRUE(engine.scenes().LoadScene(index))
            << platform::assets::JoinErrors(engine.GetModule<platform::assets::AssetLibrary>().lastSceneErrors());
        engine.StepFrames(1);
        gm = engine.FindObjectOfType<EX_GameManager>();
        ASSERT_NE(gm, nullptr);
        counter = engine.FindObjectOfType<HandScoreCounter>();
        ASSERT_NE(counter, nullptr);
        ASSERT_TRUE(counter->label);
    }
    void TearDown() override {
        ResetSingletonsForTests();
        platform::Services::Reset();
    }
    // The simulator's default ride: the first tap, then the pointer held
    // still in the middle of the screen.
    void StartRide() {
        engine.input().Queue(Kind::Down, {540, 960});
        engine.Frame(1.f / 60.f);
        engine.input().Queue(Kind::Up, {540, 960});
        engine.Frame(1.f / 60.f);
        engine.input().Queue(Kind::Down, {540, 960});
    }
    // Where a world point lands on the screen: (0, 0) bottom left, (1, 1)
    // top right; z is the depth in front of the camera (negative: behind).
    static glm::vec3 Viewport(glm::vec3 world) {
        platform::Camera* cam = platform::Camera::main();
        const platform::Transform& t = cam->transform();
        const glm::vec3 v = glm::inverse(t.rotation()) * (world - t.position());
        const float tanHalf = std::tan(glm::radians(cam->fieldOfView) * 0.5f);
        return {0.5f + 0.5f * v.x / (v.z * tanHalf * kAspect), 0.5f + 0.5f * v.y / (v.z * tanHalf), v.z};
    }
    static bool OnScreen(glm::vec3 vp, float margin = 0.02f) {
        return vp.z > 0.f && vp.x > margin && vp.x < 1.f - margin && vp.y > margin && vp.y < 1.f - margin;
    }
    std::string Money() const { return EX_GameManager::prettyCurrency(WholeUnits(gm->handScore), "$"); }
    platform::Transform& Rider() { return gm->playerRunnerController->transform(); }

    platform::Engine engine;
    EX_GameManager* gm = nullptr;
    HandScoreCounter* counter = nullptr;
};

// Every frame of the ride the counter shows money text on its way to the hand
// score: a new score is counted to in the counter's countTime, never past it
// and never back, and once the score has stood that long the label reads it
// exactly, from the first frame ("0") to the finish ("24"). Each new text
// pops the counter (it swells above scale 1 within its first frames and is
// back at 1 once the counting is over), and frames with the same text never
// pop.
TEST_F(RidePicture, TheCounterCountsToTheHandScoreAndPopsOnEveryChange) {
    EXPECT_EQ(counter->label->text, "0");
    StartRide();
    platform::Transform& pill = counter->transform();
    std::string last = counter->label->text;
    int changes = 0, popsBefore = counter->pops();
    float peakSinceChange = 1.f;
    std::vector<std::string> landed{last};  // the scores the counter came to rest on
    const int countFrames = static_cast<int>(std::ceil(counter->countTime * 60.f)) + 1;
    int framesSinceScore = 0;
    long long score = WholeUnits(gm->handScore), before = counter->shown();
    for (int f = 0; f < 60 * 24 && gm->state == EX_GameManager::STATE::Play; ++f) {
        engine.Frame(1.f / 60.f);
        const long long now = WholeUnits(gm->handScore);
        if (now != score) {
            score = now;
            framesSinceScore = 0;
        } else {
            ++framesSinceScore;
        }
        const long long shown = counter->shown();
        ASSERT_EQ(counter->label->text, EX_GameManager::prettyCurrency(shown, "$")) << "frame " << f;
        ASSERT_EQ(counter->target(), score) << "frame " << f;
        if (framesSinceScore == 0) before = shown;
        // Between where the count began and the score, whichever way it runs.
        EXPECT_LE(std::abs(score - shown), std::abs(score - before)) << "frame " << f;
        before = shown;
        if (framesSinceScore >= countFrames) {
            ASSERT_EQ(counter->label->text, Money()) << "frame " << f;
        }
        if (shown == score && landed.back() != counter->label->text) landed.push_back(counter->label->text);
        peakSinceChange = std::max(peakSinceChange, pill.localScale().x);
        if (counter->label->text != last) {
            ++changes;
            last = counter->label->text;
            EXPECT_EQ(counter->pops(), popsBefore + changes) << "one pop per new text, frame " << f;
            peakSinceChange = pill.localScale().x;
        } else {
            EXPECT_EQ(counter->pops(), popsBefore + changes) << "a pop without a change, frame " << f;
        }
        if (counter->pops() > popsBefore) {
            EXPECT_LE(pill.localScale().x, 1.2f + 1e-4f);
        }
    }
    EXPECT_GE(changes, 10) << "notes taken along the middle lane";
    EXPECT_EQ(last, "24");
    EXPECT_EQ(landed.back(), "24");
    EXPECT_GT(peakSinceChange, 1.1f) << "the last change popped";
    engine.StepFrames(30);
    // At its own size, or at the smaller one the column's rise gives it
    // (the ride of 24 s reaches the finish).
    EXPECT_FLOAT_EQ(pill.localScale().x, counter->restScale) << "settled after the pop";
    // The first notes, one by one.
    ASSERT_GE(landed.size(), 4u);
    EXPECT_EQ(landed[1], "1");
    EXPECT_EQ(landed[2], "2");
}

// With a large income unit the counter reads in thousands, as the game's
// money text does ("1K", "1.5K", ...), on its way and where it lands.
TEST_F(RidePicture, TheCounterUsesTheMoneyTextsSuffixes) {
    engine.settings().SetFloat("IncomeValue", 750.f);
    StartRide();
    bool countedThrough = false, decimalThousands = false;
    for (int f = 0; f < 60 * 6; ++f) {
        engine.Frame(1.f / 60.f);
        const std::string& text = counter->label->text;
        ASSERT_EQ(text, EX_GameManager::prettyCurrency(counter->shown(), "$")) << "frame " << f;
        countedThrough = countedThrough || counter->shown() % 750 != 0;
        decimalThousands = decimalThousands || (text.back() == 'K' && text.find('.') != std::string::npos);
    }
    EXPECT_TRUE(countedThrough) << "amounts between the notes' values were shown";
    EXPECT_TRUE(decimalThousands);
    for (int f = 0; f < 60 && counter->shown() != counter->target(); ++f) engine.Frame(1.f / 60.f);
    EXPECT_EQ(counter->label->text, Money());
    EXPECT_EQ(counter->label->text.back(), 'K');
}

// The level's screens carry the ride's feedback: each frame the hand score
// changes, the newest floater over the stack shows a change of that sign,
// all of them together the whole gain; a cut by the level's own obstacle
// flashes and shakes the main camera's picture, and both are over 0.3 s
// later with the camera's pose as the rig left it.
TEST_F(RidePicture, TheFeedbackFloatsEveryChangeAndMarksACut) {
    auto* feedback = engine.FindObjectOfType<StackFeedback>();
    ASSERT_NE(feedback, nullptr);
    ASSERT_TRUE(feedback->flash);
    StartRide();
    long long score = WholeUnits(gm->handScore);
    // Ride until a few notes have come and gone and the stack holds three.
    for (int f = 0; f < 60 * 8 && !(f > 60 * 3 && gm->moneys.size() >= 3); ++f) {
        engine.Frame(1.f / 60.f);
        const long long now = WholeUnits(gm->handScore);
        if (now == score) continue;
        const long long newest = [&] {
            long long amount = 0;
            float youngest = 1e9f;
            for (const auto& fl : feedback->floaters())
                if (fl.shown && fl.age < youngest) {
                    youngest = fl.age;
                    amount = fl.amount;
                }
            return amount;
        }();
        EXPECT_EQ(newest > 0, now > score) << "frame " << f;
        EXPECT_NE(newest, 0) << "frame " << f;
        score = now;
    }
    ASSERT_GE(feedback->floatersStarted(), 3);
    ASSERT_GE(gm->moneys.size(), 3u);
    platform::GameObject* card = engine.FindWithTag("CreditCard");
    ASSERT_NE(card, nullptr);
    gm->CashCollision(*gm->moneys[1], *card, true);
    engine.Frame(1.f / 60.f);
    EXPECT_EQ(feedback->cuts(), 1);
    EXPECT_TRUE(feedback->flash->gameObject().activeInHierarchy());
    platform::Camera* cam = platform::Camera::main();
    ASSERT_NE(cam, nullptr);
    auto* shake = cam->gameObject().GetComponent<CameraShake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_TRUE(shake->shaking());
    engine.StepFrames(18);
    EXPECT_FALSE(feedback->flash->gameObject().activeInHierarchy());
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(cam->viewOffset, glm::vec3(0.f));
}

// Every gate of the level says what it does beyond its colour: a white arrow
// on the side the rider comes from, pointing up on an upgrade gate and down
// on a downgrade gate.
TEST_F(RidePicture, EveryGateShowsItsArrow) {
    int gates = 0;
    for (const char* tag : {"Change", "ChangeLow"}) {
        const bool up = std::string(tag) == "Change";
        for (platform::GameObject* gate : engine.FindGameObjectsWithTag(tag)) {
            SCOPED_TRACE(gate->name);
            platform::Transform* sign = gate->transform().Find("Sign");
            ASSERT_NE(sign, nullptr);
            auto* r = sign->gameObject().GetComponent<platform::MeshRenderer>();
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->model, "models/gate_sign.glb");
            EXPECT_GT(sign->up().y * (up ? 1.f : -1.f), 0.99f) << "the arrow points " << (up ? "up" : "down");
            EXPECT_LT(sign->position().z, gate->transform().position().z) << "on the rider's side";
            ++gates;
        }
    }
    EXPECT_EQ(gates, 6);
}

// The play view once its transition has ended: the rider stands in the lower
// part of the screen, centred, with the track ahead up the screen; notes on
// the track 30 units ahead are still in view.
TEST_F(RidePicture, ThePlayViewFramesTheRiderLowWithTheTrackAhead) {
    StartRide();
    engine.StepFrames(90);
    for (int i = 0; i < 4; ++i) {
        engine.StepFrames(30);
        const glm::vec3 rider = Viewport(Rider().position());
        EXPECT_GT(rider.y, 0.12f) << "rider's feet above the bottom edge";
        EXPECT_LT(rider.y, 0.40f) << "rider in the lower part of the screen";
        EXPECT_NEAR(rider.x, 0.5f, 0.05f);
        const glm::vec3 head = Viewport(Rider().position() + glm::vec3(0, 2.6f, 0));
        EXPECT_LT(head.y, 0.5f);
        const glm::vec3 ahead = Viewport(Rider().position() + glm::vec3(0, 0, 30));
        EXPECT_TRUE(OnScreen(ahead)) << "track 30 ahead at " << ahead.x << ", " << ahead.y;
        EXPECT_GT(ahead.y, rider.y + 0.3f);
        // Both outer lanes, 6 ahead of the rider, are in view.
        EXPECT_TRUE(OnScreen(Viewport(Rider().position() + glm::vec3(-3, 0, 6))));
        EXPECT_TRUE(OnScreen(Viewport(Rider().position() + glm::vec3(3, 0, 6))));
    }
}

// The factory view: from the end of its 1 s transition (started when the
// stack nears the belt) until the last note has been paid in, the finish
// machine, the belt's middle and every note still riding are on the screen.
// Once the column of notes is built the camera is back in the play view, the
// rider on the screen.
TEST_F(RidePicture, TheFactoryViewShowsTheBeltAndTheMachineWhileTheNotesRideIn) {
    CameraViewTrigger* toFactory = nullptr;
    for (CameraViewTrigger* t : engine.FindObjectsOfType<CameraViewTrigger>())
        if (t->view == CameraView::Factory) toFactory = t;
    ASSERT_NE(toFactory, nullptr);
    StartRide();
    int frames = 0;
    while (!toFactory->fired() && frames++ < 60 * 30) engine.Frame(1.f / 60.f);
    ASSERT_TRUE(toFactory->fired());
    EXPECT_FALSE(gm->conveyer) << "the view turns before the notes reach the belt";
    ASSERT_TRUE(gm->finishAtm);
    const platform::GameObject* belt = engine.FindWithTag("Conveyer");
    ASSERT_NE(belt, nullptr);
    const glm::vec3 machine = gm->finishAtm->position();
    engine.StepFrames(60);
    const size_t riding = gm->moneys.size();
    ASSERT_GT(riding, 0u) << "notes still to ride in once the view has turned";
    int checked = 0;
    while (!gm->moneys.empty() && checked < 200) {
        EXPECT_TRUE(OnScreen(Viewport(machine + glm::vec3(0, 1.5f, 0)))) << "machine, check " << checked;
        EXPECT_TRUE(OnScreen(Viewport(machine + glm::vec3(0, 3.2f, 0)))) << "machine top, check " << checked;
        EXPECT_TRUE(OnScreen(Viewport(belt->transform().position() + glm::vec3(-1, 0, 0)))) << "belt, check " << checked;
        for (const auto& note : gm->moneys) {
            if (note) {
                EXPECT_TRUE(OnScreen(Viewport(note->transform().position()), 0.f)) << "note, check " << checked;
            }
        }
        ++checked;
        engine.StepFrames(3);
    }
    EXPECT_TRUE(gm->moneys.empty());
    EXPECT_GE(checked, 10) << "the notes ride in for a while in view";
    // The column: built 1.6 s after the finish line, then it rises.
    while (!gm->finishLine && frames++ < 60 * 40) engine.Frame(1.f / 60.f);
    ASSERT_TRUE(gm->finishLine);
    engine.StepFrames(90);
    // Back in the play view (the rise moves the camera's local z on its own).
    CameraFollow* rig = CameraFollow::OfMainCamera();
    ASSERT_NE(rig, nullptr);
    EXPECT_NEAR(rig->cam->localPosition().x, rig->playPos->localPosition().x, 1e-3f);
    EXPECT_NEAR(rig->cam->localPosition().y, rig->playPos->localPosition().y, 1e-3f);
    EXPECT_GT(std::abs(glm::dot(rig->cam->localRotation(), rig->playPos->localRotation())), 0.99999f);
    const glm::vec3 rider = Viewport(Rider().position());
    EXPECT_TRUE(OnScreen(rider)) << rider.x << ", " << rider.y;
    EXPECT_LT(rider.y, 0.5f) << "rider low on the screen above the column";
}

}  // namespace
