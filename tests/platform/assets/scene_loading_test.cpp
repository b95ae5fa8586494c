// Scene files in the engine's scene list: asynchronous building over frames,
// activation, and failed loads that leave the running scene running.
#include "asset_test_fixture.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/physics/box_collider.hpp"
#include "platform/physics/rigidbody.hpp"
#include "platform/physics/sphere_collider.hpp"
#include "platform/ui/button.hpp"
#include "platform/ui/rect_transform.hpp"
#include "platform/ui/slider.hpp"
#include "platform/ui/text.hpp"
#include "probe_component.hpp"

namespace probe {
namespace {

using platform::GameObject;

// AllGameObjects also returns templates, so they are skipped here; otherwise the expected totals
// would shift with whatever the library has cached.
size_t SceneObjects(platform::Engine& e) {
    size_t n = 0;
    for (GameObject* go : e.AllGameObjects())
        if (!go->isTemplate()) ++n;
    return n;
}

// Steps the engine frame by frame and records the progress after each one, then checks the
// finished scene. Ten objects at two per step make five steps, so the load cannot finish in the
// first frame and the unfinished state can be observed.
TEST_F(AssetTest, AsyncLoadBuildsOverSeveralFramesThenActivates) {
    lib().objectsPerStep = 2;  // scenes/small.json: 2 plain objects, 4 coins of 2 objects each
    const int index = platform::assets::AddSceneFile(*engine, "scenes/small.json");
    EXPECT_EQ(engine->scenes().SceneName(index), "small");
    auto op = engine->scenes().LoadSceneAsync(index);
    std::vector<float> progress;
    // The limit of 50 frames turns a load that does not finish into a failed assertion below
    // instead of an endless loop.
    for (int frame = 0; frame < 50 && !op->isDone; ++frame) {
        engine->StepFrames(1);
        progress.push_back(op->progress);
        // The frame that completes the load also activates the scene, and from then on A is
        // expected to be found, so the check applies only to unfinished frames.
        if (!op->isDone) {
            EXPECT_EQ(engine->Find("A"), nullptr) << "a scene being built is not findable";
        }
    }
    ASSERT_TRUE(op->isDone);
    EXPECT_FALSE(op->failed) << op->error;
    EXPECT_GE(progress.size(), 4u);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
    // The next-to-last sample is the last one taken before completion. Building may report up to
    // 0.9, and the rest is added only when the scene is activated.
    EXPECT_LE(progress[progress.size() - 2], 0.9f);
    EXPECT_FLOAT_EQ(progress.back(), 1.f);
    GameObject* b = engine->Find("B");
    ASSERT_NE(b, nullptr);
    // Compares pointers: the reference written in the file must lead to the live A of this scene,
    // not to a copy or a template.
    EXPECT_EQ(b->GetComponent<Probe>()->other.Get(), engine->Find("A"));
    // Building is spread over several frames, yet Awake must run once per component, not once per
    // step.
    EXPECT_EQ(b->GetComponent<Probe>()->awakes, 1);
    EXPECT_EQ(engine->scenes().activeBuildIndex(), index);
    // 2 plain objects + 4 coins * 2 objects = 10.
    EXPECT_EQ(SceneObjects(*engine), 10u);
}

TEST_F(AssetTest, FailedLoadLeavesTheRunningSceneRunning) {
    LoadScene("scenes/small.json");
    // This raw pointer stays valid only while the first scene lives, so the checks that read it
    // come before the next successful load.
    Probe* running = engine->Find("A")->GetComponent<Probe>();
    engine->StepFrames(2);
    // Both baselines are taken before the bad load starts, so any later difference comes from the
    // frames in which it fails.
    const int updatesBefore = running->updates;
    const size_t objectsBefore = SceneObjects(*engine);

    const int bad = platform::assets::AddSceneFile(*engine, "scenes/broken.json");
    auto op = engine->scenes().LoadSceneAsync(bad);
    engine->StepFrames(3);
    ASSERT_TRUE(op->isDone);
    EXPECT_TRUE(op->failed);
    // The operation's error text joins a summary line with one line per problem, so each part is
    // searched for separately. The single problem counted here matches the one entry in
    // lastSceneErrors.
    EXPECT_NE(op->error.find("assets: scene \"scenes/broken.json\" not started: 1 problem"), std::string::npos) << op->error;
    EXPECT_NE(op->error.find("objects[0].components.Probe.count: object 'Bad', field Probe.count: expected an integer"),
              std::string::npos)
        << op->error;
    ASSERT_EQ(lib().lastSceneErrors().size(), 1u);

    // The old scene is untouched and still updated; nothing of the bad one exists.
    EXPECT_EQ(engine->Find("A"), &running->gameObject());
    EXPECT_GT(running->updates, updatesBefore);
    EXPECT_EQ(SceneObjects(*engine), objectsBefore);
    // Goes through the whole object list because Find does not report objects of a scene still
    // being built, so a leftover could escape it.
    for (GameObject* go : engine->AllGameObjects()) EXPECT_NE(go->name, "Bad");

    // And the engine loads the next good scene as usual.
    LoadScene("scenes/good.json");
    // The good load has replaced the scene, so `running` must not be read from here on.
    EXPECT_EQ(engine->Find("A"), nullptr);
    EXPECT_NE(engine->Find("Manager"), nullptr);
    EXPECT_TRUE(lib().lastSceneErrors().empty());
}

TEST_F(AssetTest, MissingOrUnreadableSceneFileFailsTheLoad) {
    LoadScene("scenes/small.json");
    // One path inside the assets folder with no file behind it, and one that leaves the folder.
    // Both must end as a failed operation with the scene of small.json still in place.
    for (const char* path : {"scenes/none.json", "../outside.json"}) {
        auto op = engine->scenes().LoadSceneAsync(platform::assets::AddSceneFile(*engine, path));
        engine->StepFrames(2);
        EXPECT_TRUE(op->failed) << path;
        EXPECT_NE(engine->Find("A"), nullptr) << path;
    }
    // Two loads have failed, but the list holds one entry: each load replaces the errors of the
    // one before, so this is the error of "../outside.json".
    ASSERT_EQ(lib().lastSceneErrors().size(), 1u);
    EXPECT_EQ(lib().lastSceneErrors()[0].message, "path is outside assets/ (\"..\" leaves the assets folder)");
}

TEST_F(AssetTest, TemplatesSurviveSceneLoads) {
    LoadScene("scenes/good.json");
    // The reference is copied out of the Probe because the next load removes Manager and its
    // components.
    platform::Ref<GameObject> prefab = engine->Find("Manager")->GetComponent<Probe>()->prefab;
    ASSERT_TRUE(prefab);
    LoadScene("scenes/small.json");
    EXPECT_TRUE(prefab) << "a template outlives the scene that first named it";
    EXPECT_EQ(engine->Find("Manager"), nullptr);
    // Loading the same scene again reuses the cached templates.
    const size_t templates = lib().templateCount();
    LoadScene("scenes/good.json");
    EXPECT_EQ(lib().templateCount(), templates);
    // The same address shows that the cached template was used, which an equal count alone would
    // not prove.
    EXPECT_EQ(engine->Find("Manager")->GetComponent<Probe>()->prefab.Get(), prefab.Get());
}

TEST_F(AssetTest, SceneListSetsBuildIndices) {
    std::vector<platform::assets::AssetError> errors;
    ASSERT_TRUE(platform::assets::LoadSceneList(*engine, "scenes.json", errors)) << platform::assets::JoinErrors(errors);
    ASSERT_EQ(engine->scenes().sceneCountInBuildSettings(), 3);
    EXPECT_EQ(engine->scenes().SceneName(1), "good");
    ASSERT_TRUE(engine->scenes().LoadScene(1));
    EXPECT_NE(engine->Find("Manager"), nullptr);
    // A synchronous load reports failure through its return value, and the scene loaded from index
    // 1 must remain, as with the asynchronous failure above.
    EXPECT_FALSE(engine->scenes().LoadScene(2));  // broken.json
    EXPECT_NE(engine->Find("Manager"), nullptr);
}

TEST_F(AssetTest, ButtonClickCallsTheMethodsBoundInTheFile) {
    // "#t" refers to the object whose id is "t". The first call names its component, while the
    // second leaves it out and must find Add on the target by the method name alone. One click
    // therefore gives pings = 1 and added = 5.
    const int index = engine->scenes().AddScene("inline", platform::assets::SceneTextBuilder("inline.json", R"({"objects": [
        {"name": "Target", "id": "t", "components": {"Probe": {}}},
        {"name": "Play", "components": {"Button": {"onClick": [
            {"object": "#t", "component": "Probe", "method": "Ping"},
            {"object": "#t", "method": "Add", "arg": 5}]}}}]})"));
    ASSERT_TRUE(engine->scenes().LoadScene(index)) << platform::assets::JoinErrors(lib().lastSceneErrors());
    auto* button = engine->Find("Play")->GetComponent<platform::ui::Button>();
    ASSERT_NE(button, nullptr);
    ASSERT_EQ(button->onClick.calls.size(), 2u);
    EXPECT_TRUE(button->Click());
    Probe* target = engine->Find("Target")->GetComponent<Probe>();
    EXPECT_EQ(target->pings, 1);
    EXPECT_EQ(target->added, 5);
}

TEST_F(AssetTest, PhysicsAndUiComponentsReadTheirFields) {
    // The slider's value key comes before its range keys in this text; without that order the
    // clampedValue check below would not test the order in which fields are applied.
    const int index = engine->scenes().AddScene("inline", platform::assets::SceneTextBuilder("inline.json", R"({"objects": [
        {"name": "Body", "components": {
            "BoxCollider": {"isTrigger": true, "size": [2, 1, 3], "center": [0, 0.5, 0]},
            "SphereCollider": {"radius": 0.25},
            "Rigidbody": {"isKinematic": true, "useGravity": false, "mass": 3}}},
        {"name": "Canvas", "components": {"Canvas": {"sortingOrder": 2}}, "children": [
            {"name": "Bar", "components": {"RectTransform": {"anchorMin": [0, 1], "sizeDelta": [300, 40]},
                                           "Slider": {"value": 5, "minValue": 0, "maxValue": 10}}},
            {"name": "Label", "components": {"Text": {"text": "LEVEL 1", "alignment": "UpperLeft", "fontSize": 64}}}]}]})"));
    ASSERT_TRUE(engine->scenes().LoadScene(index)) << platform::assets::JoinErrors(lib().lastSceneErrors());
    GameObject* body = engine->Find("Body");
    auto* box = body->GetComponent<platform::BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isTrigger);
    EXPECT_EQ(box->size, glm::vec3(2, 1, 3));
    EXPECT_FLOAT_EQ(body->GetComponent<platform::SphereCollider>()->radius, 0.25f);
    auto* rb = body->GetComponent<platform::Rigidbody>();
    EXPECT_TRUE(rb->isKinematic());
    EXPECT_FALSE(rb->useGravity());
    EXPECT_FLOAT_EQ(rb->mass, 3.f);
    // The slider's value is set after its range (registration order), whatever the file's order.
    EXPECT_FLOAT_EQ(engine->Find("Bar")->GetComponent<platform::ui::Slider>()->clampedValue(), 5.f);
    auto* text = engine->Find("Label")->GetComponent<platform::ui::Text>();
    EXPECT_EQ(text->alignment, platform::ui::TextAlignment::UpperLeft);
    EXPECT_EQ(engine->Find("Bar")->GetComponent<platform::ui::RectTransform>()->sizeDelta, glm::vec2(300, 40));
}

}  // namespace
}  // namespace probe

namespace probe {
namespace {
TEST_F(AssetTest, ALoadReplacedWhileBuildingLeavesOneScene) {
    // At two objects per step, the two frames below can build about four of the ten objects, which
    // leaves the first load unfinished when the second one replaces it.
    lib().objectsPerStep = 2;
    const int index = platform::assets::AddSceneFile(*engine, "scenes/small.json");
    auto first = engine->scenes().LoadSceneAsync(index);
    engine->StepFrames(2);
    ASSERT_FALSE(first->isDone);
    auto second = engine->scenes().LoadSceneAsync(index);
    // Checked before another frame is stepped: starting the second load must fail the first one at
    // once.
    EXPECT_TRUE(first->failed);
    for (int i = 0; i < 50 && !second->isDone; ++i) engine->StepFrames(1);
    ASSERT_TRUE(second->isDone);
    EXPECT_FALSE(second->failed) << second->error;
    // Objects left over from the abandoned load would push the total above ten.
    EXPECT_EQ(SceneObjects(*engine), 10u);
}
}  // namespace
}  // namespace probe
