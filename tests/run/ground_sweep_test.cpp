// DestroyGroundMoney and the DestroyGroundMoneys remover at the finish.
#include <gtest/gtest.h>

#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "run/destroy_ground_moneys.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

// The remover is placed by each test that wants one, so its absence can be tested as well.
class GroundSweepTest : public support::GameTest {
protected:
    // Builds a trigger box of 10 x 4 x 10 around z = 30, switched off. DestroyGroundMoney has to
    // switch it on before it may remove anything.
    platform::BoxCollider& MakeRemover() {
        platform::GameObject& go = engine.CreateGameObject("Remover");
        go.transform().SetPosition(glm::vec3(0.f, 0.f, 30.f));
        go.AddComponent<DestroyGroundMoneys>();
        auto* box = go.AddComponent<platform::BoxCollider>();
        box->isTrigger = true;
        box->size = glm::vec3(10.f, 4.f, 10.f);
        box->SetEnabled(false);
        return *box;
    }
};

TEST_F(GroundSweepTest, ArmedRemoverDestroysLooseBillsOnly) {
    support::StackScene scene(engine, glm::vec3(0.f, 0.f, 25.f));
    platform::BoxCollider& remover = MakeRemover();
    // A Ref turns false once its object is destroyed, so the test can ask about the bill
    // afterwards; a plain pointer would dangle.
    const platform::Ref<platform::GameObject> loose(&support::MakeNote(engine, glm::vec3(1.f, 0.f, 30.f)));
    auto stack = scene.TakeNotes(2);
    const platform::Ref<platform::GameObject> stacked(stack[0]);
    // Inside the volume already; unarmed, nothing happens.
    Frames(10);
    ASSERT_TRUE(loose);
    ASSERT_TRUE(stacked);

    // The bill already lies inside the box when it is enabled, so an overlap that exists at that
    // moment has to count as a contact, without the bill moving.
    scene.gm.DestroyGroundMoney();
    EXPECT_TRUE(remover.enabled());
    Frames(10);
    EXPECT_FALSE(loose);
    EXPECT_TRUE(stacked);
}

TEST_F(GroundSweepTest, OtherTagsPass) {
    support::StackScene scene(engine);
    MakeRemover();
    platform::GameObject& other = support::MakeNote(engine, glm::vec3(0.f, 0.f, 30.f));
    // The note sits in the middle of the box and only its tag is changed, so the tag alone is what
    // spares it.
    other.tag = "Untagged";
    const platform::Ref<platform::GameObject> ref(&other);
    scene.gm.DestroyGroundMoney();
    Frames(10);
    EXPECT_TRUE(ref);
}

// The empty log shows that a missing remover is passed over without a message, not just without a
// crash.
TEST_F(GroundSweepTest, NoRemoverInTheSceneIsHarmless) {
    support::StackScene scene(engine);
    scene.gm.DestroyGroundMoney();
    Frames(2);
    EXPECT_TRUE(LogLines().empty());
}

}  // namespace
