// The game scene and the first level, loaded in-process: what the scene wires
// together before and after the first tap. The level comes with the first
// frame: the catalogue copies it into the scene before anything starts.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "camera/camera_follow.hpp"
#include "camera/conveyer_belt.hpp"
#include "core/dp_manager.hpp"
#include "core/ex_time_manager.hpp"
#include "core/singleton.hpp"
#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/data/renderer.hpp"
#include "platform/services/services.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "platform/ui/rect_transform.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "run/player_runner_controller.hpp"
#include "run/traps.hpp"
#include "ui/ex_ui_manager.hpp"
#include "ui/tap_hint.hpp"

namespace {

using Kind = platform::Input::EventKind;

class GameSceneTest : public ::testing::Test {
protected:
    // The stored level number the scene loads with (0: level 1).
    virtual int StoredLevel() const { return 0; }
    void SetUp() override {
        ResetSingletonsForTests();
        platform::Services::Reset();
        if (StoredLevel() > 0) engine.settings().SetInt("level", StoredLevel());
        const int index = platform::assets::AddSceneFile(engine, "scenes/game.json");
        ASSERT_TRUE(engine.scenes().LoadScene(index))
            << platform::assets::JoinErrors(engine.GetModule<platform::assets::AssetLibrary>().lastSceneErrors());
        engine.StepFrames(1);
        gm = engine.FindObjectOfType<EX_GameManager>();
        ASSERT_NE(gm, nullptr);
    }
    void TearDown() override {
        ResetSingletonsForTests();
        platform::Services::Reset();
    }
    void Tap(long frames = 1) {
        engine.input().Queue(Kind::Down, {540, 960});
        engine.Frame(1.f / 60.f);
        engine.input().Queue(Kind::Up, {540, 960});
        engine.StepFrames(static_cast<int>(frames));
    }

    platform::Engine engine;
    EX_GameManager* gm = nullptr;
};

TEST_F(GameSceneTest, TheScenesManagersAreTheOnesInUse) {
    engine.StepFrames(2);
    // The rider reads its tunables when it wakes: the scene's DPManager must
    // already be findable then, or a surviving stand-in would be created.
    for (auto* go : engine.AllGameObjects())
        EXPECT_EQ(go->name.find("(Singleton)"), std::string::npos) << go->name;
    EXPECT_EQ(DPManager::Instance()->gameObject().name, "DPManager");
    EXPECT_EQ(EX_TimeManager::Instance()->gameObject().name, "TimeManager");
    EXPECT_EQ(engine.time().targetFrameRate, 60);
}

TEST_F(GameSceneTest, EverythingIsWiredForTheRun) {
    CameraFollow* rig = CameraFollow::OfMainCamera();
    ASSERT_NE(rig, nullptr);
    ASSERT_TRUE(gm->playerRunnerController);
    EXPECT_EQ(rig->target.Get(), &gm->playerRunnerController->transform());
    EXPECT_FALSE(rig->follow);
    EXPECT_EQ(gm->cashBase->transform().parent(), &gm->playerRunnerController->transform());
    // Never moves sideways: it hangs off the level's root, which stays at the origin.
    const platform::Transform* levelRoot = gm->cashParent->transform().parent();
    ASSERT_NE(levelRoot, nullptr);
    EXPECT_EQ(levelRoot->parent(), nullptr);
    EXPECT_EQ(levelRoot->position(), glm::vec3(0.f));
    EXPECT_EQ(gm->cashParent->transform().position().x, 0.f);
    ASSERT_TRUE(gm->finishAtm);
    EXPECT_GT(gm->finishAtm->childCount(), 0);  // the deposit point
    EXPECT_TRUE(gm->finishAtm->gameObject().CompareTag("FinishAtm"));
    EXPECT_TRUE(gm->playerFinishPlace);
    // The rider's own note check and its third child, hidden on the finish pile.
    auto* own = gm->playerRunnerController->GetComponent<HitCheck>();
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(own->main);
    EXPECT_GE(gm->playerRunnerController->transform().childCount(), 3);
    EXPECT_FLOAT_EQ(gm->playerRunnerController->xPosClamp, 3.f);
    EXPECT_FLOAT_EQ(gm->playerRunnerController->speed, 8.f);
}

TEST_F(GameSceneTest, EveryLooseNoteShowsExactlyItsTiersModel) {
    int notes = 0;
    for (auto* go : engine.FindGameObjectsWithTag("Cash")) {
        auto* hc = go->GetComponent<HitCheck>();
        ASSERT_NE(hc, nullptr) << go->name;
        ASSERT_TRUE(hc->cash && hc->gold && hc->gem) << go->name;
        EXPECT_FALSE(hc->hit);
        EXPECT_EQ(hc->cash->activeSelf(), !hc->goldCheck && !hc->gemCheck) << go->name;
        EXPECT_EQ(hc->gold->activeSelf(), hc->goldCheck) << go->name;
        EXPECT_EQ(hc->gem->activeSelf(), hc->gemCheck) << go->name;
        EXPECT_FLOAT_EQ(hc->cash->transform().localScale().x, 10.f);
        EXPECT_FLOAT_EQ(go->transform().position().y, 1.f);  // where cut notes land
        ++notes;
    }
    EXPECT_EQ(notes, 33);
}

TEST_F(GameSceneTest, TheFirstTapStartsTheRunAndClearsTheScreenForTheRider) {
    engine.StepFrames(3);
    EXPECT_EQ(gm->state, EX_GameManager::STATE::Pause);
    Tap();
    EXPECT_EQ(gm->state, EX_GameManager::STATE::Play);
    EXPECT_TRUE(CameraFollow::OfMainCamera()->follow);
    EX_UIManager* screens = EX_UIManager::Instance();
    ASSERT_NE(screens, nullptr);
    EXPECT_FALSE(screens->playButton->activeSelf());  // hidden
    // The next press reaches the rider.
    engine.input().Queue(Kind::Down, {540, 960});
    engine.StepFrames(30);
    EXPECT_TRUE(gm->playerRunnerController->hasInitWalk());
    EXPECT_GT(gm->playerRunnerController->transform().position().z, 2.f);
    // The camera reached the play view after its 1.2 s transition.
    engine.StepFrames(60);
    CameraFollow* rig = CameraFollow::OfMainCamera();
    EXPECT_NEAR(glm::distance(rig->cam->localPosition(), rig->playPos->localPosition()), 0.f, 1e-3f);
}

// PLAY sets the run going but the rider moves only while held and turns only
// while dragged. On the first level the screen says so with the line "hold
// and drag" on the start screen and, from PLAY, a hand that drags from side
// to side under its caption HOLD AND DRAG (in the line's place): the first
// press rides and leaves the hand up, the first sideways drag takes it down
// for the rest of the ride.
TEST_F(GameSceneTest, OnTheFirstLevelTheHandShowsUntilTheFirstSteer) {
    auto* hint = engine.FindObjectOfType<TapHint>();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->hint && hint->hand && hint->caption);
    auto* caption = hint->caption->GetComponent<platform::ui::Text>();
    ASSERT_NE(caption, nullptr);
    EXPECT_EQ(caption->text, "HOLD AND DRAG");
    engine.StepFrames(3);
    EXPECT_TRUE(hint->hint->activeInHierarchy()) << "on the start screen";
    EXPECT_FALSE(hint->hand->activeInHierarchy());

    Tap();  // PLAY
    ASSERT_EQ(gm->state, EX_GameManager::STATE::Play);
    EXPECT_FALSE(EX_UIManager::Instance()->playButton->activeSelf());
    EXPECT_FALSE(hint->hint->activeInHierarchy()) << "the hand and its caption take the line's place";
    ASSERT_TRUE(hint->hand->activeInHierarchy());
    EXPECT_TRUE(hint->caption->activeInHierarchy());
    auto* hand = hint->hand->GetComponent<platform::ui::RectTransform>();
    const float x0 = hand->anchoredPosition.x;
    engine.StepFrames(20);
    EXPECT_NE(hand->anchoredPosition.x, x0) << "the hand drags";
    EXPECT_EQ(gm->playerRunnerController->transform().position().z, 0.f) << "nothing else moved the rider";

    // The first press rides; held still it is no steer, so the hand stays.
    engine.input().Queue(Kind::Down, {540, 960});
    engine.StepFrames(30);
    EXPECT_GT(gm->playerRunnerController->transform().position().z, 2.f);
    EXPECT_TRUE(hint->hand->activeInHierarchy()) << "riding straight: not steered yet";
    EXPECT_FALSE(hint->hint->activeInHierarchy());
    EXPECT_FALSE(hint->steered());

    // A sideways drag of a few pixels is not yet a steer (3 % of 1080 is 32).
    engine.input().Queue(Kind::Move, {560, 960});
    engine.StepFrames(2);
    EXPECT_TRUE(hint->hand->activeInHierarchy());
    // The first steer: gone in that frame, and for the rest of the ride.
    engine.input().Queue(Kind::Move, {640, 960});
    engine.Frame(1.f / 60.f);
    EXPECT_TRUE(hint->steered());
    EXPECT_FALSE(hint->hand->activeInHierarchy());
    EXPECT_FALSE(hint->caption->activeInHierarchy());
    engine.input().Queue(Kind::Up, {640, 960});
    engine.StepFrames(10);
    engine.input().Queue(Kind::Down, {540, 960});
    engine.StepFrames(30);
    EXPECT_FALSE(hint->hand->activeInHierarchy()) << "never again in this ride";
    EXPECT_FALSE(hint->hint->activeInHierarchy());
}

class SecondLevelSceneTest : public GameSceneTest {
protected:
    int StoredLevel() const override { return 1; }
};

// From the second level on there is no hand: the line alone says what to do,
// until the first press.
TEST_F(SecondLevelSceneTest, TheLineShowsUntilTheFirstPressAndTheHandNever) {
    auto* hint = engine.FindObjectOfType<TapHint>();
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->hint && hint->hand && hint->caption);
    engine.StepFrames(3);
    EXPECT_TRUE(hint->hint->activeInHierarchy()) << "on the start screen";
    Tap();  // PLAY
    ASSERT_EQ(gm->state, EX_GameManager::STATE::Play);
    engine.StepFrames(20);
    EXPECT_TRUE(hint->hint->activeInHierarchy()) << "the rider stands: the line stays";
    EXPECT_FALSE(hint->hand->activeInHierarchy());
    EXPECT_FALSE(hint->caption->activeInHierarchy());
    engine.input().Queue(Kind::Down, {540, 960});
    engine.Frame(1.f / 60.f);
    EXPECT_FALSE(hint->hint->activeInHierarchy()) << "the first press takes it down";
    engine.StepFrames(30);
    EXPECT_GT(gm->playerRunnerController->transform().position().z, 2.f);
    EXPECT_FALSE(hint->hand->activeInHierarchy());
    EXPECT_FALSE(hint->hint->activeInHierarchy());
}

TEST_F(GameSceneTest, TrapsMoveAndTheBeltRuns) {
    std::vector<glm::quat> before;
    std::vector<Traps*> traps = engine.FindObjectsOfType<Traps>();
    ASSERT_GE(traps.size(), 2u);
    for (Traps* t : traps) before.push_back(t->transform().rotation());
    std::vector<glm::vec3> positions;
    for (Traps* t : traps) positions.push_back(t->transform().position());
    auto belts = engine.FindObjectsOfType<ConveyerBelt>();
    ASSERT_EQ(belts.size(), 1u);
    const float beltBefore = belts[0]->offset.x;  // the level's first frame has run
    engine.StepFrames(90);
    for (size_t i = 0; i < traps.size(); ++i) {
        const bool turned = std::abs(glm::dot(before[i], traps[i]->transform().rotation())) < 0.999f;
        const bool moved = glm::distance(positions[i], traps[i]->transform().position()) > 0.1f;
        EXPECT_TRUE(turned || moved) << traps[i]->name();
    }
    EXPECT_NEAR(belts[0]->offset.x - beltBefore, -1.5f, 1e-3f);
}

TEST_F(GameSceneTest, TheBeltIsSeenToRunTheWayTheNotesGo) {
    // With the default finish the belt carries notes towards world x -5, into
    // the finish machine beside it. A decreasing offset moves the texture
    // towards +u, and a box's top face maps +u to the belt's own +x, so the
    // surface runs along the belt's right(): that must point the same way.
    auto belts = engine.FindObjectsOfType<ConveyerBelt>();
    ASSERT_EQ(belts.size(), 1u);
    const glm::vec3 runs = belts[0]->transform().right();
    EXPECT_LT(runs.x, -0.99f);
    ASSERT_TRUE(gm->finishAtm);
    EXPECT_LT(gm->finishAtm->position().x, belts[0]->transform().position().x);
}

}  // namespace

namespace {

// The progress slider follows the rider every frame of the run: 0 where it
// stood before the first tap, 1 at the finish line.
TEST_F(GameSceneTest, TheProgressSliderFollowsTheRideToTheFinishLine) {
    engine.StepFrames(3);
    EX_UIManager* screens = EX_UIManager::Instance();
    ASSERT_NE(screens, nullptr);
    platform::ui::Slider& slider = *screens->progressionSlider;
    EXPECT_FLOAT_EQ(slider.clampedValue(), 0.f);
    const float start = gm->playerRunnerController->transform().position().z;
    const platform::GameObject* finish = engine.FindWithTag("Finish");
    ASSERT_NE(finish, nullptr);
    const float length = finish->transform().position().z - start;
    Tap();
    engine.input().Queue(Kind::Down, {540, 960});
    engine.StepFrames(120);
    const float z = gm->playerRunnerController->transform().position().z;
    ASSERT_GT(z, start + 5.f);
    EXPECT_NEAR(slider.clampedValue(), (z - start) / length, 0.01f);
    EXPECT_NEAR(screens->progressStart(), start, 1e-4f);
}

}  // namespace
