// Whole stack scenes stepped frame by frame through the physics: the stack
// rides forward into a cash machine or an obstacle and the notes' own trigger
// contacts do the rest.
#include <gtest/gtest.h>

#include "platform/physics/box_collider.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

// Drives the stack only by moving its anchor and stepping frames, so deposits and losses come from
// contacts rather than direct calls. Each test takes its notes, calls FirstTap, then rides one
// frame at a time until the first note leaves, which lets it check that moment before riding on
// for the rest.
class StackScenarioTest : public support::GameTest {
protected:
    // Rides the anchor forward by `speed` units per frame for `frames` frames.
    void Ride(support::StackScene& scene, int frames, float speed = 0.1f) {
        for (int i = 0; i < frames; ++i) {
            platform::Transform& a = scene.anchor.transform();
            // The default step of 0.1 is smaller than the depth of either target, 0.5 and 0.3, so
            // a note cannot skip over one between frames.
            a.SetPosition(a.position() + glm::vec3(0.f, 0.f, speed));
            Frames(1);
        }
    }
};

TEST_F(StackScenarioTest, RidingThroughACashMachineDepositsEveryNoteFrontFirst) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(3, {.tier = support::Tier::Gold});
    scene.gm.FirstTap();
    platform::GameObject& machine = scene.MakeCashMachine(glm::vec3(0.f, 0.f, 6.f));
    machine.GetComponent<platform::BoxCollider>()->size = glm::vec3(3.f, 2.f, 0.5f);
    // A Ref turns false once its object is destroyed, which the raw pointers in notes cannot show.
    std::vector<platform::Ref<platform::GameObject>> refs(notes.begin(), notes.end());

    int frame = 0;
    // The cap ends the loop after 12 units if no contact happens, and the assertion below then
    // fails instead of the test hanging.
    while (scene.gm.moneys.size() == 3 && frame < 120) {
        Ride(scene, 1);
        ++frame;
    }
    ASSERT_EQ(scene.gm.moneys.size(), 2u) << "the front note reached the machine";
    // Later notes sit further ahead, so notes[2] goes first and notes[1] becomes the last entry.
    EXPECT_EQ(scene.gm.moneys.back().Get(), notes[1]);
    EXPECT_FLOAT_EQ(scene.gm.atmCollectedMoney, 2.f);

    Ride(scene, 40);
    EXPECT_TRUE(scene.gm.moneys.empty());
    EXPECT_FLOAT_EQ(scene.gm.atmCollectedMoney, 6.f);
    // A deposit leaves the hand score at 3 * 2 = 6, whereas a loss lowers it.
    EXPECT_FLOAT_EQ(scene.gm.handScore, 6.f);
    EXPECT_EQ(machine.GetComponent<HitCheck>()->scoreText->text, "6");
    // Notes leave moneys before their objects are destroyed, so the last ones need these further
    // frames.
    Ride(scene, 40);
    for (auto& r : refs) EXPECT_FALSE(r);
}

TEST_F(StackScenarioTest, RidingIntoAnObstacleLosesTheFrontNotes) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(4);
    scene.gm.FirstTap();
    platform::GameObject& card = scene.MakeObstacle(glm::vec3(0.f, 0.f, 8.f));
    card.GetComponent<platform::BoxCollider>()->size = glm::vec3(3.f, 2.f, 0.3f);

    int frame = 0;
    while (scene.gm.moneys.size() == 4 && frame < 120) {
        Ride(scene, 1);
        ++frame;
    }
    ASSERT_EQ(scene.gm.moneys.size(), 3u);
    EXPECT_FLOAT_EQ(scene.gm.handScore, 3.f);
    EXPECT_FLOAT_EQ(scene.gm.atmCollectedMoney, 0.f);
    Ride(scene, 40);
    EXPECT_TRUE(scene.gm.moneys.empty());
    EXPECT_FLOAT_EQ(scene.gm.handScore, 0.f);
}

}  // namespace
