// A pool put in a scene file, as a level designer does: pools of tagged
// templates, and the copies' handlers bound in the template file.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "pool_fixture.hpp"

namespace pooltest {
namespace {

class PoolAssetTest : public PoolTest {
protected:
    // Set in the constructor, before a test body loads anything, so the scene and template paths
    // in the tests are relative to the data folder.
    PoolAssetTest() { lib().SetRoot(std::string(TILLRIDER_TEST_DIR) + "/utils/data"); }
    platform::assets::AssetLibrary& lib() { return engine.GetModule<platform::assets::AssetLibrary>(); }
    // Registers the text as a new scene and loads it at once. A false result means the load was
    // refused, and Errors() then gives the reasons.
    bool LoadText(const std::string& text) {
        const int index = engine.scenes().AddScene("inline", platform::assets::SceneTextBuilder("inline.json", text));
        return engine.scenes().LoadScene(index);
    }
    std::string Errors() { return platform::assets::JoinErrors(lib().lastSceneErrors()); }
};

TEST_F(PoolAssetTest, ASceneFilePoolBuildsAtLoadAndHandsOutCopiesWithTheirOwnHandlers) {
    const int index = platform::assets::AddSceneFile(engine, "scenes/pools.json");
    ASSERT_TRUE(engine.scenes().LoadScene(index)) << Errors();
    ObjectPoolingManager* m = ObjectPoolingManager::current();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->pools.size(), 3u);
    EXPECT_EQ(m->pools[1].tag, PoolObjectTag::GEM_PARITCAL);
    EXPECT_EQ(m->pools[0].size, 3);
    // The third entry names no template. That is accepted at load: the tag gets its holder, and a
    // request for it is answered with "is empty" at the end of the test.
    EXPECT_EQ(m->pools[2].prefabs, nullptr);
    EXPECT_EQ(ChildNames(m->gameObject()),
              (std::vector<std::string>{"CASH Pooled Object Parent", "GEM_PARITCAL Pooled Object Parent",
                                        "CURRNECY Pooled Object Parent"}));
    platform::GameObject& cash = m->gameObject().transform().GetChild(0)->gameObject();
    EXPECT_EQ(ChildNames(cash), (std::vector<std::string>{"Wall 0", "Wall 1", "Wall 2"}));

    std::vector<std::string> names;
    // Four requests on three copies, so "Wall 0" is used twice and "Wall 1" once. The probe counts
    // below rest on this.
    for (int i = 0; i < 4; ++i) names.push_back(m->SpawnFromPool(PoolObjectTag::CASH, {0, 0, float(i)}, glm::quat(1, 0, 0, 0))->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Wall 0", "Wall 1", "Wall 2", "Wall 0"}));

    platform::GameObject& wall0 = cash.transform().GetChild(0)->gameObject();
    platform::GameObject& wall1 = cash.transform().GetChild(1)->gameObject();
    // The probe sits on a child of the copy, so a binding to another object inside the template
    // has to be redirected to the same child of each copy.
    auto* light0 = wall0.transform().Find("Light")->gameObject().GetComponent<PoolProbe>();
    auto* light1 = wall1.transform().Find("Light")->gameObject().GetComponent<PoolProbe>();
    EXPECT_EQ(light0->uses, 2);
    EXPECT_EQ(light1->uses, 1);
    wall1.GetComponent<PooledObject>()->DestroyMySelf(0.f);
    // The retire handlers run within the call, while the copy itself is switched off by the next
    // frame.
    EXPECT_EQ(light1->retires, 1);
    EXPECT_EQ(light0->retires, 0);
    Frames(1);
    EXPECT_FALSE(wall1.activeSelf());
    EXPECT_EQ(m->SpawnFromPool(PoolObjectTag::CURRNECY, {}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(LogLines().back(), "info: Pool With the CURRNECY is empty");
}

// Nothing here asks the copy to retire; the binding in the template file does it when the copy is
// handed out. The waits of 1.9 s and 2.1 s in all stand on either side of the delay of 2 s.
TEST_F(PoolAssetTest, ACopyBoundToRetireItselfGoesDarkAfterTheBoundDelay) {
    ASSERT_TRUE(LoadText(R"({"objects": [{"name": "Pools", "components": {"ObjectPoolingManager": {"pools": [
        {"tag": "MONEY_PARTICAL", "prefabs": "templates/retiring_wall.json", "size": 2}]}}}]})"))
        << Errors();
    ObjectPoolingManager* m = ObjectPoolingManager::current();
    ASSERT_NE(m, nullptr);
    platform::GameObject* go = m->SpawnFromPool(PoolObjectTag::MONEY_PARTICAL, {}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(go, nullptr);
    Seconds(1.9f);
    EXPECT_TRUE(go->activeSelf());
    Seconds(0.2f);
    EXPECT_FALSE(go->activeSelf());
}

// Bad pool data fails the load and names the place.
struct BadPool {
    const char* name;
    // Spliced in as the sole element of the list, which is why the expected places all begin with
    // pools[0].
    const char* entry;  // one element of "pools"
    const char* where;  // expected in the message
    const char* what;
};
std::ostream& operator<<(std::ostream& o, const BadPool& c) { return o << c.name; }
class BadPoolFileTest : public PoolAssetTest, public ::testing::WithParamInterface<BadPool> {};

TEST_P(BadPoolFileTest, IsRefusedWithTheFieldNamed) {
    const BadPool& c = GetParam();
    // The text around the entry is valid, so a refusal can come from the entry alone.
    EXPECT_FALSE(LoadText(std::string(R"({"objects": [{"name": "Pools", "components": {"ObjectPoolingManager": {"pools": [)") +
                          c.entry + "]}}}]}"));
    const std::string errors = Errors();
    EXPECT_NE(errors.find(c.where), std::string::npos) << errors;
    EXPECT_NE(errors.find(c.what), std::string::npos) << errors;
    // Nothing of the refused scene may remain: neither the object, though its own name is valid,
    // nor a current manager that later code could pick up.
    EXPECT_EQ(engine.Find("Pools"), nullptr) << "a scene with errors is not started";
    EXPECT_EQ(ObjectPoolingManager::current(), nullptr);
}

// A wrong value is reported at its field, as in pools[0].size for 2.5, which is refused and not
// rounded. An unknown field is reported at the entry with the field's name, so a misspelt
// "prefabs" cannot pass for a pool left without a template.
INSTANTIATE_TEST_SUITE_P(
    Entries, BadPoolFileTest,
    ::testing::Values(
        BadPool{"MisspeltTag", R"({"tag": "CASHH", "prefabs": "templates/wall.json", "size": 1})", "pools[0].tag",
                "CASH"},
        BadPool{"TagAsNumber", R"({"tag": 3, "size": 1})", "pools[0].tag", "expected"},
        BadPool{"SizeNotWhole", R"({"tag": "CASH", "size": 2.5})", "pools[0].size", "integer"},
        BadPool{"MissingTemplate", R"({"tag": "CASH", "prefabs": "templates/wal.json", "size": 1})",
                "pools[0].prefabs", "templates/wal.json"},
        BadPool{"UnknownField", R"({"tag": "CASH", "prefab": "templates/wall.json"})", "pools[0]", "prefab"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace pooltest
