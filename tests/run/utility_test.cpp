// EX_GameManager's utility operations: haptics switch, first tap, clearing
// the stack, replacing the loose bills, and the ragdoll pair.
#include <gtest/gtest.h>

#include "platform/engine/method_registry.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/render/data/animator.hpp"
#include "run/ex_game_manager.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

using platform::HapticKind;

// Checks the manager's one-shot operations through the state they leave behind: stored settings,
// the game state, the scene's cash objects and the bodies of a character. Some are called directly
// and some by name through the method registry, so the registered names are part of what is
// tested. Where objects are destroyed, the tests hold weak references and step a frame before
// looking, while the manager's own list and score are read at once.
class UtilityTest : public support::GameTest {};

TEST_F(UtilityTest, SetHapticsStoresAndSwitches) {
    support::StackScene scene(engine);
    scene.gm.SetHaptics(false);
    // The fallback of -1 tells a stored 0 apart from a key that was never written.
    EXPECT_EQ(engine.settings().GetInt("HapticsActive", -1), 0);
    EXPECT_FALSE(platform::Services::haptics().active());
    // The pulse goes straight to the service, bypassing the manager, so the switch must act in the
    // service itself.
    platform::Services::haptics().Pulse(HapticKind::Success);
    EXPECT_EQ(haptics->total(), 0);
    scene.gm.SetHaptics(true);
    EXPECT_EQ(engine.settings().GetInt("HapticsActive", -1), 1);
    EXPECT_TRUE(platform::Services::haptics().active());
}

TEST_F(UtilityTest, FirstTapStartsPlayAndIsBindable) {
    support::StackScene scene(engine);
    Frames(1);
    EXPECT_EQ(scene.gm.state, EX_GameManager::STATE::Pause);
    // The string must match the registered name; renaming the method alone would leave this lookup
    // behind.
    EXPECT_TRUE(platform::MethodRegistry::Get().Call(scene.gm, "FirstTap"));
    EXPECT_EQ(scene.gm.state, EX_GameManager::STATE::Play);
}

TEST_F(UtilityTest, DestroyMoneysClearsTheStackAndTheScore) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(4);
    // References are taken before the call, because raw pointers could not be tested once their
    // objects are gone.
    std::vector<platform::Ref<platform::GameObject>> refs(notes.begin(), notes.end());
    scene.gm.DestroyMoneys();
    EXPECT_TRUE(scene.gm.moneys.empty());
    EXPECT_FLOAT_EQ(scene.gm.handScore, 0.f);
    Frames(1);
    for (auto& r : refs) EXPECT_FALSE(r);
}

TEST_F(UtilityTest, InitCurrencyReplacesEveryCashObject) {
    support::StackScene scene(engine);
    platform::GameObject& tpl = engine.CreateTemplate("NewNote");
    // The template carries the same tag as the notes it replaces, yet exactly three objects are
    // found below. So the template itself is not among the results, and no clone is left over.
    tpl.tag = "Cash";
    std::vector<platform::Ref<platform::GameObject>> old;
    std::vector<glm::vec3> places{{1.f, 0.f, 5.f}, {-1.f, 0.f, 9.f}, {0.f, 2.f, 13.f}};
    for (auto p : places) {
        platform::GameObject& n = support::MakeNote(engine, p, {.physics = false});
        n.transform().SetEulerAngles(glm::vec3(0.f, 90.f, 0.f));
        old.emplace_back(&n);
    }
    scene.gm.InitCurrency(tpl);
    Frames(1);
    for (auto& r : old) EXPECT_FALSE(r);
    auto found = engine.FindGameObjectsWithTag("Cash");
    ASSERT_EQ(found.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(found[i]->name, "NewNote (Clone)");
        // Comparing by index also fixes the order: the clones must be found in the order in which
        // the old notes were created.
        EXPECT_NEAR(glm::distance(found[i]->transform().position(), places[i]), 0.f, 1e-5f);
        // The yaw is carried over from the old note; the wider tolerance allows for the conversion
        // to angles and back.
        EXPECT_NEAR(found[i]->transform().eulerAngles().y, 90.f, 1e-3f);
    }
}

// Builds a character in its animated state: the root body is free and the children are kinematic.
// The objects below are initialized before the constructor body runs, so it can use them although
// they are declared after it.
class RagdollTest : public support::GameTest {
protected:
    RagdollTest() {
        root.AddComponent<platform::Animator>();
        rootBody = root.AddComponent<platform::Rigidbody>();
        rootBody->SetKinematic(false);
        for (auto* child : {&arm, &leg, &hidden}) {
            child->transform().SetParent(&root.transform(), false);
            child->AddComponent<platform::Rigidbody>()->SetKinematic(true);
        }
        // Deactivated last, once its body is in place, to give the tests a descendant that the
        // switch should pass over.
        hidden.SetActive(false);
    }
    platform::GameObject& root = engine.CreateGameObject("Character");
    platform::GameObject& arm = engine.CreateGameObject("Arm");
    platform::GameObject& leg = engine.CreateGameObject("Leg");
    platform::GameObject& hidden = engine.CreateGameObject("Hidden");
    platform::Rigidbody* rootBody = nullptr;
};

// The two calls mirror each other. Going limp stops the animator, frees the active children and
// makes the root kinematic; the return call reverses all three.
TEST_F(RagdollTest, FreesDescendantsAndHoldsTheRoot) {
    support::StackScene scene(engine);
    scene.gm.CharacterRagdoll(root.transform());
    EXPECT_TRUE(rootBody->isKinematic());
    EXPECT_FALSE(arm.GetComponent<platform::Rigidbody>()->isKinematic());
    EXPECT_FALSE(leg.GetComponent<platform::Rigidbody>()->isKinematic());
    EXPECT_TRUE(hidden.GetComponent<platform::Rigidbody>()->isKinematic());  // inactive: untouched
    EXPECT_FALSE(root.GetComponent<platform::Animator>()->enabled());

    scene.gm.CharacterUnRagdoll(root.transform());
    EXPECT_FALSE(rootBody->isKinematic());
    EXPECT_TRUE(arm.GetComponent<platform::Rigidbody>()->isKinematic());
    EXPECT_TRUE(leg.GetComponent<platform::Rigidbody>()->isKinematic());
    EXPECT_TRUE(root.GetComponent<platform::Animator>()->enabled());
}

// The same binding must accept the character as a game object or as its transform, so each call
// passes a different kind. The arm alone is enough to show that the call reached the method.
TEST_F(RagdollTest, BindableWithTheCharacterAsArgument) {
    support::StackScene scene(engine);
    EXPECT_TRUE(platform::MethodRegistry::Get().Call(scene.gm, "CharacterRagdoll", platform::MethodArg(&root)));
    EXPECT_FALSE(arm.GetComponent<platform::Rigidbody>()->isKinematic());
    EXPECT_TRUE(platform::MethodRegistry::Get().Call(scene.gm, "CharacterUnRagdoll",
                                                     platform::MethodArg(&root.transform())));
    EXPECT_TRUE(arm.GetComponent<platform::Rigidbody>()->isKinematic());
}

}  // namespace
