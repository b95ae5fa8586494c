// Good files: a scene with nested templates, a template variant, a level,
// cross references and a field of every kind loads to the right objects.
#include <cstdlib>
#include <glm/gtc/epsilon.hpp>

#include "asset_test_fixture.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/assets/component_registry.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/camera.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/renderer.hpp"
#include "probe_component.hpp"

namespace probe {
namespace {

using platform::GameObject;
using platform::TextMesh;

// Compares each axis within 0.0001, for transforms whose values pick up rounding on the way:
// 90.00001 matches 90, while 90.001 does not.
bool Near(glm::vec3 a, glm::vec3 b) { return glm::all(glm::epsilonEqual(a, b, 1e-4f)); }

// Loads the full sample scene anew for each test, so a test may destroy objects or invoke handlers
// without affecting the others.
class LoaderTest : public AssetTest {
protected:
    void SetUp() override {
        // Comes first because it creates the engine and sets the data folder that LoadScene reads
        // from.
        AssetTest::SetUp();
        // An ASSERT inside LoadScene returns only from that helper. If the scene did not load, the
        // Find on the next line throws and ends the test.
        LoadScene("scenes/good.json");
        manager = Find("Manager").GetComponent<Probe>();
        ASSERT_NE(manager, nullptr);
    }
    // Borrowed from the scene's object, so it is valid only while the engine and that object live.
    Probe* manager = nullptr;
};

TEST_F(LoaderTest, PlainValuesOfEveryKind) {
    EXPECT_EQ(manager->count, 7);
    EXPECT_FLOAT_EQ(manager->speed, 2.5f);
    EXPECT_TRUE(manager->flag);
    EXPECT_EQ(manager->label, "hello");
    EXPECT_EQ(manager->v2, glm::vec2(1, 2));
    EXPECT_EQ(manager->v3, glm::vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(manager->colour.r, 1.f);
    EXPECT_FLOAT_EQ(manager->colour.g, 0.f);
    // An alpha of 128 out of 255 is about 0.502, so a tolerance of a millionth still tells it from
    // 0.5.
    EXPECT_NEAR(manager->colour.a, 128.f / 255.f, 1e-6);
    EXPECT_EQ(manager->tier, Tier::Gem);
    EXPECT_EQ(manager->list, (std::vector<float>{0.5f, 1.5f}));
    EXPECT_EQ(manager->sprite, "textures/note.png");
    EXPECT_FLOAT_EQ(manager->secret(), 4.5f);
    // Stops the test on a wrong size, since the lines below index the first step.
    ASSERT_EQ(manager->steps.size(), 1u);
    EXPECT_EQ(manager->steps[0].tier, Tier::Gold);
    EXPECT_EQ(manager->steps[0].offset, glm::vec3(0, 1, 0));
    EXPECT_FLOAT_EQ(manager->steps[0].time, 0.5f);
    EXPECT_EQ(manager->steps[0].counts, (std::vector<int>{1, 2}));
    // A reference inside a struct inside a list is resolved to the live object just like a
    // top-level field.
    EXPECT_EQ(manager->steps[0].target.Get(), &Find("Atm 1"));
}

TEST_F(LoaderTest, ReferencesToObjectsChildrenAndComponentsOfTheFile) {
    GameObject& atm = Find("Atm 1");
    EXPECT_EQ(manager->other.Get(), &atm);
    EXPECT_EQ(manager->anchor.Get(), &atm.transform().Find("Slot")->transform());
    // The field holds the component itself, so the loader has to go from the named object to its
    // TextMesh.
    EXPECT_EQ(manager->text.Get(), atm.transform().Find("Counter")->gameObject().GetComponent<TextMesh>());
    EXPECT_EQ(manager->any.Get(), atm.GetComponent<Probe>());
    ASSERT_EQ(manager->group.size(), 3u);
    EXPECT_EQ(manager->group[0].Get(), &atm);
    EXPECT_EQ(manager->group[1].Get(), &Find("Camera"));
    // An empty entry keeps its place in the list: the size is 3, not 2, and the last reference
    // tests false.
    EXPECT_FALSE(manager->group[2]);
}

TEST_F(LoaderTest, TemplatesWithChildrenAndTemplatesInsideTemplates) {
    GameObject& atm = Find("Atm 1");
    EXPECT_EQ(atm.tag, "Atm");
    // Guards the GetChild calls below, which also rely on children keeping the order of the file.
    ASSERT_EQ(atm.transform().childCount(), 2);
    GameObject& counter = atm.transform().GetChild(0)->gameObject();
    GameObject& slot = atm.transform().GetChild(1)->gameObject();
    EXPECT_EQ(counter.name, "Counter");
    EXPECT_EQ(slot.name, "Slot");  // the entry's name wins over the template's "Coin"
    EXPECT_EQ(slot.tag, "Cash");
    EXPECT_TRUE(Near(slot.transform().localPosition(), {0, 0, 2}));
    // The atm template's own references point into this copy, through the nested coin.
    Probe* atmProbe = atm.GetComponent<Probe>();
    EXPECT_TRUE(atmProbe->flag);
    EXPECT_EQ(atmProbe->anchor.Get(), &slot.transform());
    EXPECT_EQ(atmProbe->text.Get(), counter.GetComponent<TextMesh>());
    GameObject& label = slot.transform().GetChild(0)->gameObject();
    EXPECT_EQ(atmProbe->other.Get(), &label);
    // The nested coin's references point into its copy too.
    Probe* coin = slot.GetComponent<Probe>();
    EXPECT_EQ(coin->other.Get(), &label);
    EXPECT_EQ(coin->text.Get(), label.GetComponent<TextMesh>());
    // Template references stay on the template, which lives in no scene.
    ASSERT_TRUE(coin->prefab);
    EXPECT_TRUE(coin->prefab->isTemplate());
    EXPECT_EQ(coin->prefab->name, "Spark");
}

TEST_F(LoaderTest, OverridesAtEveryLevel) {
    GameObject& atm = Find("Atm 1");
    // Scene override of the nested template's grandchild beats the atm template's own override.
    EXPECT_EQ(atm.transform().Find("Label")->gameObject().GetComponent<TextMesh>()->text, "override");
    // The id given in the override is usable by references.
    Probe* hiddenChild = nullptr;
    // The object is inactive, so the search walks the engine's list of all objects, which includes
    // such ones.
    for (GameObject* go : engine->AllGameObjects())
        if (go->name == "Child") hiddenChild = go->GetComponent<Probe>();
    ASSERT_NE(hiddenChild, nullptr);
    EXPECT_EQ(hiddenChild->other.Get(), &atm.transform().Find("Label")->gameObject());
    // Object-level placement of the instance.
    EXPECT_TRUE(Near(atm.transform().localPosition(), {0, 0, 10}));
    // Angles are in degrees and are compared with a tolerance, like the other placement values.
    EXPECT_TRUE(Near(atm.transform().localEulerAngles(), {0, 90, 0}));
    EXPECT_TRUE(Near(atm.transform().localScale(), {2, 2, 2}));
}

TEST_F(LoaderTest, TemplateVariantAndLevelFile) {
    ASSERT_TRUE(manager->prefab);
    GameObject& variant = *manager->prefab;
    EXPECT_TRUE(variant.isTemplate());
    EXPECT_EQ(variant.name, "GoldCoin");
    Probe* p = variant.GetComponent<Probe>();
    EXPECT_EQ(p->tier, Tier::Gold);
    EXPECT_EQ(p->count, 2);
    EXPECT_EQ(p->other.Get(), &variant.transform().GetChild(0)->gameObject());  // its own label, not coin's

    GameObject& level = Find("Level");
    ASSERT_EQ(level.transform().childCount(), 3);
    EXPECT_EQ(level.transform().GetChild(0)->gameObject().name, "Atm");
    EXPECT_EQ(level.transform().GetChild(1)->gameObject().name, "Coin");
    EXPECT_EQ(level.transform().GetChild(2)->gameObject().name, "GoldCoin");
    // The variant keeps its changed tier when it is nested in a level, not only when loaded by
    // itself.
    EXPECT_EQ(level.transform().GetChild(2)->gameObject().GetComponent<Probe>()->tier, Tier::Gold);
}

TEST_F(LoaderTest, EngineComponentsAndMaterials) {
    GameObject& cam = Find("Camera");
    EXPECT_EQ(cam.tag, "MainCamera");
    EXPECT_FLOAT_EQ(cam.GetComponent<platform::Camera>()->fieldOfView, 50.f);
    EXPECT_TRUE(cam.GetComponent<platform::Animator>()->GetBool("Run"));
    EXPECT_FALSE(cam.GetComponent<platform::Animator>()->GetBool("Idle"));

    auto* mr = Find("Atm 1").transform().Find("Slot")->gameObject().GetComponent<platform::MeshRenderer>();
    ASSERT_NE(mr, nullptr);
    EXPECT_EQ(mr->mesh, platform::MeshKind::Sphere);
    EXPECT_EQ(mr->sharedMaterial()->name, "Gold");
    EXPECT_EQ(mr->sharedMaterial()->mainTexture, "textures/note.png");
    EXPECT_FLOAT_EQ(mr->sharedMaterial()->emission, 0.25f);
    // One material file is one shared material.
    auto* levelCoin = Find("Level").transform().GetChild(1)->gameObject().GetComponent<platform::MeshRenderer>();
    // Compares the pointers, not the values: two coins reached through different templates must
    // hold the very same material object.
    EXPECT_EQ(levelCoin->sharedMaterial().get(), mr->sharedMaterial().get());
    // An inline material based on the file copies it and changes what it names.
    ASSERT_TRUE(manager->mat);
    // A separate object is needed here, or turning this material green would recolour everything
    // that uses Gold. The emission of 0.25 is not named inline and so comes from the base.
    EXPECT_NE(manager->mat.get(), mr->sharedMaterial().get());
    EXPECT_EQ(manager->mat->color, glm::vec4(0, 1, 0, 1));
    EXPECT_FLOAT_EQ(manager->mat->emission, 0.25f);
}

TEST_F(LoaderTest, ActiveFlagsEnabledFlagsAndWaking) {
    // Loading also activates the scene, and each active object wakes exactly once.
    EXPECT_EQ(manager->awakes, 1);
    GameObject* child = nullptr;
    for (GameObject* go : engine->AllGameObjects())
        if (go->name == "Child") child = go;
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_FALSE(child->GetComponent<Probe>()->enabled());
    // An inactive object is built but not woken. Its fields are filled in all the same, which the
    // count of 3 shows.
    EXPECT_EQ(child->GetComponent<Probe>()->awakes, 0);
    EXPECT_EQ(child->GetComponent<Probe>()->count, 3);
}

TEST_F(LoaderTest, BoundHandlersCallTheirMethods) {
    Probe* atm = Find("Atm 1").GetComponent<Probe>();
    // One event carries two handlers on different objects: a ping on the manager and an Add with
    // the argument 3 on the atm.
    manager->onUse.Invoke();
    EXPECT_EQ(manager->pings, 1);
    EXPECT_EQ(atm->added, 3);
    EXPECT_TRUE(manager->click.Invoke());
    EXPECT_EQ(manager->added, 2);
    // A handler whose object is gone is skipped.
    engine->DestroyImmediate(&Find("Atm 1"));
    // Only the manager's handler is left to run, taking its pings from 1 to 2. The atm pointer
    // must not be read from here on, as its object is destroyed.
    manager->onUse.Invoke();
    EXPECT_EQ(manager->pings, 2);
}

TEST_F(LoaderTest, InstantiatedTemplateCopiesRemapTheirReferences) {
    GameObject& tpl = *manager->prefab;  // GoldCoin template
    // Two copies are made so that a reference still aimed at the template, or at the other copy,
    // would be caught.
    GameObject& a = engine->Instantiate(tpl);
    GameObject& b = engine->Instantiate(tpl);
    Probe* pa = a.GetComponent<Probe>();
    Probe* pb = b.GetComponent<Probe>();
    EXPECT_EQ(pa->other.Get(), &a.transform().GetChild(0)->gameObject());
    EXPECT_EQ(pb->other.Get(), &b.transform().GetChild(0)->gameObject());
    // The spark lies outside the copied tree, so the reference is carried over unchanged instead
    // of being remapped.
    EXPECT_EQ(pa->prefab.Get(), pb->prefab.Get());  // the spark template, shared
    EXPECT_FALSE(a.isTemplate());
    EXPECT_EQ(pa->awakes, 1);
}

TEST(ComponentRegistry, NamesFieldsAndArguments) {
    auto& reg = platform::assets::ComponentRegistry::Get();
    // Calling front() on an empty list is not a problem here: gtest evaluates the streamed message
    // only when the check fails.
    EXPECT_TRUE(reg.problems().empty()) << reg.problems().front();
    for (const char* name : {"Probe", "Pinger", "MeshRenderer", "ParticleSystem", "Animator", "TextMesh", "Camera",
                             "Light", "Image"})
        EXPECT_NE(reg.FindComponent(name), nullptr) << name;
    // Transform cannot be named as a component.
    EXPECT_EQ(reg.FindComponent("Transform"), nullptr);
    EXPECT_EQ(reg.MethodArg("Probe", "Add"), platform::assets::MethodArgKind::Int);
    EXPECT_EQ(reg.MethodArg("Probe", "Ping"), platform::assets::MethodArgKind::None);
    EXPECT_EQ(platform::assets::UnqualifiedName("platform::ui::Image"), "Image");
    // Only the qualifier ahead of the template bracket is cut. Cutting at the last "::" would
    // leave "EX_UIManager>" instead.
    EXPECT_EQ(platform::assets::UnqualifiedName("game::UIManager<game::EX_UIManager>"), "UIManager<game::EX_UIManager>");
}

}  // namespace
}  // namespace probe

namespace probe {
namespace {

TEST_F(AssetTest, HandlersAndSelfReferencesInATemplateFollowEachCopy) {
    std::vector<platform::assets::AssetError> errors;
    std::string why;
    GameObject* tpl = lib().LoadTemplate("templates/panel.json", errors, why);
    ASSERT_NE(tpl, nullptr) << why << platform::assets::JoinErrors(errors);
    // A template's reference to itself stays on the template until it is copied; each copy's
    // reference then points at that copy, because the target lies inside the copied tree.
    EXPECT_EQ(tpl->GetComponent<Probe>()->prefab.Get(), tpl);
    GameObject& a = engine->Instantiate(*tpl);
    GameObject& b = engine->Instantiate(*tpl);
    Probe* pa = a.GetComponent<Probe>();
    EXPECT_EQ(pa->prefab.Get(), &a);
    EXPECT_TRUE(pa->click.Invoke());
    EXPECT_TRUE(b.GetComponent<Probe>()->click.Invoke());
    EXPECT_TRUE(b.GetComponent<Probe>()->click.Invoke());
    // Uneven click counts tell the copies apart: one click on a and two on b must give 1 and 2,
    // and the template's own child must stay at 0.
    EXPECT_EQ(a.transform().GetChild(0)->gameObject().GetComponent<Pinger>()->pings, 1);
    EXPECT_EQ(b.transform().GetChild(0)->gameObject().GetComponent<Pinger>()->pings, 2);
    EXPECT_EQ(tpl->transform().GetChild(0)->gameObject().GetComponent<Pinger>()->pings, 0);
}

TEST_F(AssetTest, MaterialBaseCycleIsAnError) {
    std::vector<platform::assets::AssetError> errors;
    std::string why;
    EXPECT_EQ(lib().LoadMaterial("materials/loop_a.json", errors, why), nullptr);
    ASSERT_FALSE(errors.empty());
    // The error is placed in the file whose base closes the loop: a names b, and b names a again,
    // so it is b's "base" field that is reported, with the whole chain in the message.
    EXPECT_EQ(errors[0].file, "materials/loop_b.json");
    EXPECT_EQ(errors[0].path, "base");
    EXPECT_EQ(errors[0].message, "material cycle: materials/loop_a.json -> materials/loop_b.json -> materials/loop_a.json");
}

TEST(AssetsRoot, EnvironmentOverridesTheBuiltInFolder) {
    // The variable is the application's choice; until it makes one, none counts.
    ::setenv("SOME_APP_ASSETS", "/tmp/some/assets", 1);
    // The variable is already set in the environment, but the library has not been told its name
    // and so ignores it.
    EXPECT_EQ(platform::assets::DefaultAssetsRoot(), TILLRIDER_ASSETS_DIR);
    platform::assets::SetAssetsRootVariable("SOME_APP_ASSETS");
    // Once the name is known, the variable's value replaces the built-in folder and is read afresh
    // on each call.
    EXPECT_EQ(platform::assets::DefaultAssetsRoot(), "/tmp/some/assets");
    ::setenv("SOME_APP_ASSETS", "", 1);
    EXPECT_EQ(platform::assets::DefaultAssetsRoot(), TILLRIDER_ASSETS_DIR);
    ::unsetenv("SOME_APP_ASSETS");
    EXPECT_EQ(platform::assets::DefaultAssetsRoot(), TILLRIDER_ASSETS_DIR);
    // The chosen name outlives this test, so it is changed again before later tests in the same
    // process ask for the root.
    platform::assets::SetAssetsRootVariable("");
}

}  // namespace
}  // namespace probe
