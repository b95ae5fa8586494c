// StackFeedback: the floating "+N" / "-N" of the hand score's changes (merged
// within a short window, from a bounded pool), and the flash and camera shake
// of a cut, in a small scene: a game manager riding a stack, a main camera
// behind it, and the feedback object with its flash image.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "camera/camera_shake.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/ui/image.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/text.hpp"
#include "run/ex_game_manager.hpp"
#include "run/run_seams.hpp"
#include "support/camera_rig.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"
#include "ui/stack_feedback.hpp"

namespace {

class StackFeedbackTest : public support::GameTest {
protected:
    StackFeedbackTest() : scene(engine, glm::vec3(0.f, 1.f, 1.f)), rig(support::BuildCameraRig(engine)) {
        rig.camera.transform().SetPosition(glm::vec3(0.f, 9.f, -9.5f));
        rig.camera.transform().SetEulerAngles(glm::vec3(26.f, 0.f, 0.f));
        camera = rig.camera.GetComponent<platform::Camera>();
        platform::GameObject& ui = engine.CreateGameObject("Feedback");
        ui.AddComponent<platform::ui::RectTransform>()->Stretch();
        platform::GameObject& flashGo = engine.CreateGameObject("Flash");
        flashGo.transform().SetParent(&ui.transform());
        flashGo.AddComponent<platform::ui::RectTransform>()->Stretch();
        flashImage = flashGo.AddComponent<platform::ui::Image>();
        flashImage->color = glm::vec4(1.f, 0.2f, 0.1f, 0.45f);
        feedback = ui.AddComponent<StackFeedback>();
        feedback->flash = flashImage;
        Frames(1);  // the feedback starts and sees the run's score as it is
        scene.gm.state = EX_GameManager::STATE::Play;
    }
    std::vector<StackFeedback::FloaterView> Shown() const {
        std::vector<StackFeedback::FloaterView> out;
        for (const auto& f : feedback->floaters())
            if (f.shown) out.push_back(f);
        return out;
    }
    // The labels of the floaters on the screen.
    std::vector<std::string> Texts() const {
        std::vector<std::string> out;
        for (platform::Transform* c : feedback->transform().children()) {
            platform::GameObject& go = c->gameObject();
            if (go.name != "Floater" || !go.activeSelf()) continue;
            if (auto* t = go.GetComponent<platform::ui::Text>()) out.push_back(t->text);
        }
        return out;
    }
    int FloaterObjects() const {
        int n = 0;
        for (platform::Transform* c : feedback->transform().children()) n += c->gameObject().name == "Floater";
        return n;
    }

    support::StackScene scene;
    support::CameraRig rig;
    platform::Camera* camera = nullptr;
    platform::ui::Image* flashImage = nullptr;
    StackFeedback* feedback = nullptr;
};

// Notes taken in one frame show one "+3" over the stack, in the gain colour;
// it rises, fades at the end and is gone after its life.
TEST_F(StackFeedbackTest, ACollectShowsOnePlusFloaterThatRisesAndFades) {
    scene.TakeNotes(3);
    Frames(1);
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Shown()[0].amount, 3);
    ASSERT_EQ(Texts(), std::vector<std::string>{"+3"});
    platform::ui::Text* label = nullptr;
    platform::ui::RectTransform* rect = nullptr;
    for (platform::Transform* c : feedback->transform().children())
        if (c->gameObject().activeSelf() && c->gameObject().name == "Floater") {
            label = c->gameObject().GetComponent<platform::ui::Text>();
            rect = c->gameObject().GetComponent<platform::ui::RectTransform>();
        }
    ASSERT_TRUE(label && rect);
    EXPECT_EQ(glm::vec3(label->color), glm::vec3(feedback->gainColor));
    // Over the stack: in the middle of the screen across, in its lower part.
    EXPECT_NEAR(rect->anchorMin.x, 0.5f, 0.05f);
    EXPECT_GT(rect->anchorMin.y, 0.1f);
    EXPECT_LT(rect->anchorMin.y, 0.6f);
    const float y0 = rect->anchoredPosition.y;
    Seconds(0.3f);
    EXPECT_GT(rect->anchoredPosition.y, y0 + 50.f) << "rises";
    EXPECT_FLOAT_EQ(label->color.a, 1.f);
    Seconds(0.35f);
    EXPECT_LT(label->color.a, 0.9f) << "fades near its end";
    Seconds(0.2f);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(Texts().empty());
}

// A quick run of notes is one floater counting up; once its window has
// passed, the next note starts a new one. A loss never joins a gain.
TEST_F(StackFeedbackTest, ChangesWithinTheWindowMergeIntoOneFloater) {
    for (int i = 0; i < 4; ++i) {
        scene.TakeNotes(1);
        Frames(3);  // 0.05 s apart
    }
    ASSERT_EQ(Shown().size(), 1u);
    EXPECT_EQ(Texts(), std::vector<std::string>{"+4"});
    Seconds(0.3f);
    scene.TakeNotes(1);
    Frames(1);
    EXPECT_EQ(Shown().size(), 2u);
    EXPECT_EQ(feedback->floatersStarted(), 2);
    // The front note lost to an obstacle: "-1", a floater of its own.
    platform::GameObject& card = scene.MakeObstacle(glm::vec3(0.f, 1.f, 5.f));
    scene.gm.CashCollision(*scene.gm.moneys.back(), card, true);
    Frames(1);
    EXPECT_EQ(feedback->floatersStarted(), 3);
    EXPECT_EQ(Shown().back().amount, -1);
    EXPECT_EQ(feedback->cuts(), 0) << "the front note alone is no cut";
    EXPECT_FALSE(feedback->flashing());
}

// A 300-note stack taken note by note makes no more floaters than the pool:
// the oldest is reused when all are up.
TEST_F(StackFeedbackTest, AHugeStackStaysInThePool) {
    const int before = static_cast<int>(engine.AllGameObjects().size());
    scene.TakeNotes(1);
    Frames(1);  // the pool's floaters are made before this test began: only the note is new
    const int perNote = static_cast<int>(engine.AllGameObjects().size()) - before;
    for (int i = 1; i < 300; ++i) {
        scene.TakeNotes(1);
        Frames(i % 3 == 0 ? 20 : 1);
        ASSERT_LE(static_cast<int>(Shown().size()), feedback->floaterCount);
    }
    EXPECT_EQ(FloaterObjects(), feedback->floaterCount);
    EXPECT_EQ(static_cast<int>(engine.AllGameObjects().size()), before + 300 * perNote) << "the notes and nothing else";
    long long sum = 0;
    for (const auto& f : feedback->floaters()) sum += f.shown ? f.amount : 0;
    EXPECT_GT(sum, 0);
}

// A cut by an obstacle: one "-N" for the notes cut (their value), in the loss
// colour; the flash comes up at once and fades out in 0.2 s; the camera's
// picture shakes for 0.25 s and is back exactly where the camera is, which
// the shake never moved.
TEST_F(StackFeedbackTest, ACutShowsMinusAndFlashesAndShakesThenEnds) {
    scene.TakeNotes(10);
    Seconds(1.f);
    const glm::vec3 camAt = rig.camera.transform().position();
    const glm::quat camTurn = rig.camera.transform().rotation();
    const float before = scene.gm.handScore;
    platform::GameObject& card = scene.MakeObstacle(glm::vec3(0.f, 1.f, 3.f));
    scene.gm.CashCollision(*scene.gm.moneys[4], card, true);  // behind the front: a cut
    const long long lost = static_cast<long long>(before - scene.gm.handScore);
    ASSERT_GE(lost, 2);
    Frames(1);
    ASSERT_FALSE(Shown().empty());
    EXPECT_EQ(Shown().back().amount, -lost);
    EXPECT_EQ(Texts().back(), "-" + std::to_string(lost));
    EXPECT_EQ(feedback->cuts(), 1);
    EXPECT_TRUE(feedback->flashing());
    EXPECT_TRUE(flashImage->gameObject().activeSelf());
    EXPECT_GT(flashImage->color.a, 0.3f);
    CameraShake* shake = rig.camera.GetComponent<CameraShake>();
    ASSERT_NE(shake, nullptr);
    EXPECT_TRUE(shake->shaking());
    float widest = 0.f;
    for (int f = 0; f < 9; ++f) {  // to 0.15 s
        Frames(1);
        widest = std::max(widest, glm::length(camera->viewOffset));
        EXPECT_EQ(rig.camera.transform().position(), camAt);
        EXPECT_EQ(rig.camera.transform().rotation(), camTurn);
    }
    EXPECT_GT(widest, 0.02f) << "the picture moved";
    EXPECT_LE(widest, feedback->shakeAmplitude + 1e-5f);
    EXPECT_LT(flashImage->color.a, 0.3f) << "fading";
    Seconds(0.1f);  // 0.25 s
    EXPECT_FALSE(feedback->flashing());
    EXPECT_FALSE(flashImage->gameObject().activeSelf());
    Frames(2);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(camera->viewOffset, glm::vec3(0.f));
    EXPECT_EQ(rig.camera.transform().position(), camAt);
}

// A cash machine meeting a note behind the front also cuts: the floater
// says what was lost, but the flash and shake are the obstacles' alone.
TEST_F(StackFeedbackTest, AMachinesCutShowsTheLossWithoutFlash) {
    scene.TakeNotes(6);
    Seconds(1.f);
    platform::GameObject& atm = scene.MakeCashMachine(glm::vec3(0.f, 1.f, 3.f));
    scene.gm.CashCollision(*scene.gm.moneys[2], atm, false);
    Frames(1);
    ASSERT_FALSE(Shown().empty());
    EXPECT_LT(Shown().back().amount, 0);
    EXPECT_EQ(feedback->cuts(), 0);
    EXPECT_FALSE(feedback->flashing());
    EXPECT_EQ(rig.camera.GetComponent<CameraShake>(), nullptr);
}

// Before the ride (and after it) the score's changes show nothing: the
// floaters are the ride's.
TEST_F(StackFeedbackTest, NothingFloatsOutsideTheRide) {
    scene.gm.state = EX_GameManager::STATE::Pause;
    scene.TakeNotes(2);
    Frames(2);
    EXPECT_TRUE(Shown().empty());
    scene.gm.state = EX_GameManager::STATE::Play;
    Frames(2);
    EXPECT_TRUE(Shown().empty()) << "an old change is not shown late";
}

}  // namespace
