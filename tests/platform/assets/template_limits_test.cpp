// Templates at the loader's limits: references between templates (which make
// no cycle), the object budget of one load, and chains of templates at the
// documented depth limits built on a small stack.
#include <gtest/gtest.h>
#include <pthread.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "probe_component.hpp"

namespace {

namespace fs = std::filesystem;
using platform::Engine;
using platform::GameObject;
using platform::assets::AssetError;
using platform::assets::AssetLibrary;
using Files = std::map<std::string, std::string>;

// An assets folder of its own per test, written from `files`.
class TempAssets {
public:
    explicit TempAssets(const Files& files) {
        static int serial = 0;
        root_ = fs::temp_directory_path() /
                ("tillrider_template_limits_" + std::to_string(::getpid()) + "_" + std::to_string(serial++));
        fs::remove_all(root_);
        for (const auto& [path, text] : files) {
            fs::create_directories((root_ / path).parent_path());
            std::ofstream(root_ / path, std::ios::binary) << text;
        }
    }
    ~TempAssets() {
        std::error_code ec;
        fs::remove_all(root_, ec);
    }
    const fs::path& root() const { return root_; }

private:
    fs::path root_;
};

struct Loaded {
    bool ok = false;
    std::vector<AssetError> errors;
};

Loaded LoadSceneFile(Engine& engine, const std::string& path) {
    const int index = platform::assets::AddSceneFile(engine, path);
    Loaded r;
    r.ok = engine.scenes().LoadScene(index);
    r.errors = engine.GetModule<AssetLibrary>().lastSceneErrors();
    return r;
}

class TemplateLimits : public ::testing::Test {
protected:
    void SetUp() override { platform::log::SetEnabled(false); }
    void TearDown() override { platform::log::SetEnabled(true); }
    AssetLibrary& Use(Engine& engine, const TempAssets& assets) {
        AssetLibrary& lib = engine.GetModule<AssetLibrary>();
        lib.SetRoot(assets.root());
        return lib;
    }
};

probe::Probe& ProbeOf(GameObject* go) {
    EXPECT_NE(go, nullptr);
    auto* p = go ? go->GetComponent<probe::Probe>() : nullptr;
    if (!p) throw std::runtime_error("no Probe");
    return *p;
}

// ---------------------------------------------------------------- references are no cycle

TEST_F(TemplateLimits, TwoTemplatesNamingEachOtherInFieldsLoadAndResolve) {
    TempAssets assets({
        {"templates/note.json", R"({"name": "Note", "components": {"Probe": {"prefab": "templates/effect.json"}}})"},
        {"templates/effect.json", R"({"name": "Effect", "components": {"Probe": {"prefab": "templates/note.json"}}})"},
        {"scenes/s.json", R"({"objects": [{"name": "Copy", "template": "templates/note.json"}]})"},
    });
    Engine engine;
    Use(engine, assets);
    const Loaded r = LoadSceneFile(engine, "scenes/s.json");
    ASSERT_TRUE(r.ok) << platform::assets::JoinErrors(r.errors);
    GameObject* effect = ProbeOf(engine.Find("Copy")).prefab.Get();
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(effect->name, "Effect");
    EXPECT_TRUE(effect->isTemplate());
    GameObject* note = ProbeOf(effect).prefab.Get();
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->name, "Note");
    EXPECT_TRUE(note->isTemplate());
    // The note template's own field names the same effect template: the round trip closes.
    EXPECT_EQ(ProbeOf(note).prefab.Get(), effect);
}

TEST_F(TemplateLimits, ThreeTemplatesReferringInARingLoad) {
    TempAssets assets({
        {"templates/a.json", R"({"name": "A", "components": {"Probe": {"prefab": "templates/b.json"}}})"},
        {"templates/b.json", R"({"name": "B", "components": {"Probe": {"prefab": "templates/c.json"}}})"},
        {"templates/c.json", R"({"name": "C", "components": {"Probe": {"prefab": "templates/a.json", "label": "c"}}})"},
        {"scenes/s.json", R"({"objects": [{"name": "Copy", "template": "templates/a.json"}]})"},
    });
    Engine engine;
    Use(engine, assets);
    const Loaded r = LoadSceneFile(engine, "scenes/s.json");
    ASSERT_TRUE(r.ok) << platform::assets::JoinErrors(r.errors);
    GameObject* b = ProbeOf(engine.Find("Copy")).prefab.Get();
    GameObject* c = ProbeOf(b).prefab.Get();
    GameObject* a = ProbeOf(c).prefab.Get();
    ASSERT_TRUE(b && c && a);
    EXPECT_EQ(b->name, "B");
    EXPECT_EQ(c->name, "C");
    EXPECT_EQ(a->name, "A");
    EXPECT_EQ(ProbeOf(a).prefab.Get(), b);
}

// A part inside a holder that names the holder: as a template naming itself,
// each copy of the holder gets its own copy.
TEST_F(TemplateLimits, AContainedTemplateNamingItsContainerPointsIntoEachCopy) {
    TempAssets assets({
        {"templates/holder.json", R"({"name": "Holder", "children": [{"template": "templates/part.json"}]})"},
        {"templates/part.json", R"({"name": "Part", "components": {"Probe": {"prefab": "templates/holder.json"}}})"},
        {"scenes/s.json", R"({"objects": [{"name": "H1", "template": "templates/holder.json"},
                                          {"name": "H2", "template": "templates/holder.json"}]})"},
    });
    Engine engine;
    Use(engine, assets);
    const Loaded r = LoadSceneFile(engine, "scenes/s.json");
    ASSERT_TRUE(r.ok) << platform::assets::JoinErrors(r.errors);
    for (const char* name : {"H1", "H2"}) {
        GameObject* holder = engine.Find(name);
        ASSERT_NE(holder, nullptr);
        ASSERT_EQ(holder->transform().children().size(), 1u);
        GameObject& part = holder->transform().children()[0]->gameObject();
        EXPECT_EQ(ProbeOf(&part).prefab.Get(), holder) << name;
    }
}

// Containment is still a cycle, also when the way back is a template used as a base.
TEST_F(TemplateLimits, ContainmentThroughABaseIsStillACycle) {
    TempAssets assets({
        {"templates/a.json", R"({"template": "templates/b.json", "name": "A"})"},
        {"templates/b.json", R"({"name": "B", "children": [{"template": "templates/a.json"}]})"},
        {"scenes/s.json", R"({"objects": [{"template": "templates/a.json"}]})"},
    });
    Engine engine;
    Use(engine, assets);
    const Loaded r = LoadSceneFile(engine, "scenes/s.json");
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors[0].message,
              "template cycle: templates/a.json -> templates/b.json -> templates/a.json (a template cannot contain itself)");
}

// The note names the effect, the effect the note, and the note has an error
// of its own: the effect must not stay cached with an empty reference.
TEST_F(TemplateLimits, ATemplateNamingOneThatFailsFailsToo) {
    TempAssets assets({
        {"templates/note.json",
         R"({"name": "Note", "components": {"Probe": {"prefab": "templates/effect.json", "speed": "fast"}}})"},
        {"templates/effect.json", R"({"name": "Effect", "components": {"Probe": {"prefab": "templates/note.json"}}})"},
        {"scenes/note.json", R"({"objects": [{"template": "templates/note.json"}]})"},
        {"scenes/effect.json", R"({"objects": [{"name": "E", "template": "templates/effect.json"}]})"},
    });
    Engine engine;
    Use(engine, assets);
    const Loaded first = LoadSceneFile(engine, "scenes/note.json");
    EXPECT_FALSE(first.ok);
    ASSERT_FALSE(first.errors.empty());
    EXPECT_EQ(first.errors[0].file, "templates/note.json");
    EXPECT_EQ(first.errors[0].message, "expected a number, got a string");

    const Loaded second = LoadSceneFile(engine, "scenes/effect.json");
    EXPECT_FALSE(second.ok);
    ASSERT_FALSE(second.errors.empty());
    EXPECT_EQ(second.errors[0].file, "templates/effect.json");
    EXPECT_NE(second.errors[0].message.find("templates/note.json"), std::string::npos) << second.errors[0].message;
}

// ---------------------------------------------------------------- object budget

std::string Plain(int n, const std::string& name = "o") {
    std::string out;
    for (int i = 0; i < n; ++i) out += (i ? ", " : "") + std::string("{\"name\": \"") + name + std::to_string(i) + "\"}";
    return out;
}

struct BudgetCase {
    const char* name;
    Files files;       // scenes/s.json is loaded
    bool ok;
    const char* file;  // where the budget ran out (ok rows: unused)
};

class ObjectBudget : public TemplateLimits, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(ObjectBudget, OfTenObjectsPerLoad) {
    const BudgetCase& c = GetParam();
    TempAssets assets(c.files);
    Engine engine;
    AssetLibrary& lib = Use(engine, assets);
    lib.objectBudget = 10;
    const Loaded r = LoadSceneFile(engine, "scenes/s.json");
    EXPECT_EQ(r.ok, c.ok) << platform::assets::JoinErrors(r.errors);
    if (c.ok) return;
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors[0].file, c.file);
    EXPECT_NE(r.errors[0].message.find("object budget used up: one load may create at most 10 objects"),
              std::string::npos)
        << r.errors[0].message;
    size_t budgetErrors = 0;
    for (const AssetError& e : r.errors) budgetErrors += e.message.find("object budget") != std::string::npos;
    EXPECT_EQ(budgetErrors, 1u) << platform::assets::JoinErrors(r.errors);
    // Nothing of the failed load is left in a scene.
    for (GameObject* go : engine.AllGameObjects()) EXPECT_TRUE(go->isTemplate()) << go->name;
}

const BudgetCase kBudgetCases[] = {
    {"TenPlainObjects", {{"scenes/s.json", "{\"objects\": [" + Plain(10) + "]}"}}, true, ""},
    {"ElevenPlainObjects", {{"scenes/s.json", "{\"objects\": [" + Plain(11) + "]}"}}, false, "scenes/s.json"},
    {"ChildrenCountToo",
     {{"scenes/s.json", "{\"objects\": [{\"name\": \"p\", \"children\": [" + Plain(10) + "]}]}"}}, false,
     "scenes/s.json"},
    // Template of 3 (counted once when cached) and two copies: 9.
    {"CachedTemplateAndCopies",
     {{"templates/t.json", "{\"name\": \"t\", \"children\": [" + Plain(2) + "]}"},
      {"scenes/s.json", R"({"objects": [{"template": "templates/t.json"}, {"template": "templates/t.json"}]})"}},
     true, ""},
    // A third copy asks for 3 more with 9 made.
    {"CopyOverTheBudget",
     {{"templates/t.json", "{\"name\": \"t\", \"children\": [" + Plain(2) + "]}"},
      {"scenes/s.json",
       R"({"objects": [{"template": "templates/t.json"}, {"template": "templates/t.json"}, {"template": "templates/t.json"}]})"}},
     false, "scenes/s.json"},
    {"InsideATemplate",
     {{"templates/big.json", "{\"name\": \"big\", \"children\": [" + Plain(12) + "]}"},
      {"scenes/s.json", R"({"objects": [{"template": "templates/big.json"}]})"}},
     false, "templates/big.json"},
};

INSTANTIATE_TEST_SUITE_P(Loads, ObjectBudget, ::testing::ValuesIn(kBudgetCases),
                         [](const ::testing::TestParamInfo<BudgetCase>& i) { return std::string(i.param.name); });

TEST_F(TemplateLimits, TheBudgetIsPerLoad) {
    TempAssets assets({{"scenes/s.json", "{\"objects\": [" + Plain(8) + "]}"}});
    Engine engine;
    AssetLibrary& lib = Use(engine, assets);
    lib.objectBudget = 10;
    for (int i = 0; i < 3; ++i) {
        const Loaded r = LoadSceneFile(engine, "scenes/s.json");
        EXPECT_TRUE(r.ok) << platform::assets::JoinErrors(r.errors);
    }
}

// 17 small files, each using the next one twice: about 400 000 objects
// without a budget. The default budget stops it in one of the files.
TEST_F(TemplateLimits, DoublingTemplatesStopAtTheDefaultBudget) {
    constexpr int kFiles = 17;
    Files files;
    for (int i = 1; i <= kFiles; ++i) {
        const std::string next = "templates/t" + std::to_string(i + 1) + ".json";
        files["templates/t" + std::to_string(i) + ".json"] =
            i == kFiles ? std::string(R"({"name": "leaf"})")
                        : R"({"name": "t", "children": [{"template": ")" + next + R"("}, {"template": ")" + next + R"("}]})";
    }
    files["scenes/s.json"] = R"({"objects": [{"template": "templates/t1.json"}]})";
    TempAssets assets(files);
    Engine engine;
    AssetLibrary& lib = Use(engine, assets);
    ASSERT_EQ(lib.objectBudget, AssetLibrary::kDefaultObjectBudget);
    const Loaded r = LoadSceneFile(engine, "scenes/s.json");
    EXPECT_FALSE(r.ok);
    ASSERT_FALSE(r.errors.empty());
    EXPECT_EQ(r.errors[0].file.rfind("templates/t", 0), 0u) << r.errors[0].file;
    EXPECT_NE(r.errors[0].message.find("object budget used up: one load may create at most 200000 objects"),
              std::string::npos)
        << r.errors[0].message;
    EXPECT_LE(engine.AllGameObjects().size(), AssetLibrary::kDefaultObjectBudget);
}

// ---------------------------------------------------------------- depth limits on a small stack

// Runs `body` on a thread with a stack of `bytes`.
void OnSmallStack(size_t bytes, const std::function<void()>& body) {
    pthread_attr_t attr;
    ASSERT_EQ(pthread_attr_init(&attr), 0);
    ASSERT_EQ(pthread_attr_setstacksize(&attr, bytes), 0);
    pthread_t thread;
    auto run = [](void* p) -> void* {
        (*static_cast<const std::function<void()>*>(p))();
        return nullptr;
    };
    ASSERT_EQ(pthread_create(&thread, &attr, run, const_cast<std::function<void()>*>(&body)), 0);
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

// {"name": "<name>0", "children": [{... 64 levels ...{"name": "<name>64", <leaf>}}]}
std::string Chain(const std::string& name, const std::string& leaf) {
    constexpr int kLevels = 64;  // levels of children below the root, the most a file may have
    std::string text;
    for (int i = 0; i < kLevels; ++i) text += "{\"name\": \"" + name + std::to_string(i) + "\", \"children\": [";
    text += "{\"name\": \"" + name + std::to_string(kLevels) + "\"" + leaf + "}";
    for (int i = 0; i < kLevels; ++i) text += "]}";
    return text;
}

constexpr size_t kStackBudget = size_t(1) << 20;  // bytes

struct DepthCase {
    const char* name;
    int files;  // template files in the chain
    bool ok;
};

class DeepTemplates : public TemplateLimits, public ::testing::WithParamInterface<DepthCase> {};

// The scene is a 64-deep chain whose deepest object is a copy of t1, itself a
// 64-deep chain down to a copy of t2, and so on: 32 files is the most a
// template chain may have (the scene is not a template).
TEST_P(DeepTemplates, BuildAndRunOnAOneMegabyteStack) {
    const DepthCase& c = GetParam();
    Files files;
    for (int i = 1; i <= c.files; ++i) {
        const std::string leaf =
            i == c.files ? std::string(", \"components\": {\"Probe\": {\"label\": \"deepest\"}}")
                         : ", \"template\": \"templates/t" + std::to_string(i + 1) + ".json\"";
        files["templates/t" + std::to_string(i) + ".json"] = Chain("t" + std::to_string(i) + "_", leaf);
    }
    files["scenes/s.json"] = "{\"objects\": [" + Chain("s", ", \"template\": \"templates/t1.json\"") + "]}";
    TempAssets assets(files);

    Loaded r;
    int depth = -1;
    OnSmallStack(kStackBudget, [&] {
        Engine engine;
        Use(engine, assets);
        r = LoadSceneFile(engine, "scenes/s.json");
        engine.StepFrames(2);
        if (!r.ok) return;
        for (GameObject* go : engine.AllGameObjects())
            if (auto* p = go->GetComponent<probe::Probe>(); p && p->label == "deepest" && !go->isTemplate()) {
                depth = 0;
                for (auto* t = go->transform().parent(); t; t = t->parent()) ++depth;
                EXPECT_EQ(p->updates, 2);
            }
    });
    EXPECT_EQ(r.ok, c.ok) << platform::assets::JoinErrors(r.errors);
    if (c.ok) {
        // 64 levels of the scene, then 64 per file (a copy's root takes the place of the leaf).
        EXPECT_EQ(depth, 64 * (c.files + 1));
    } else {
        ASSERT_FALSE(r.errors.empty());
        EXPECT_NE(r.errors[0].message.find("templates nested more than 32 deep"), std::string::npos)
            << r.errors[0].message;
    }
}

const DepthCase kDepthCases[] = {
    {"TwelveFiles", 12, true},
    {"TwentyFourFiles", 24, true},
    {"ThirtyTwoFiles", 32, true},
    {"ThirtyThreeFilesAreRefused", 33, false},
};

INSTANTIATE_TEST_SUITE_P(Chains, DeepTemplates, ::testing::ValuesIn(kDepthCases),
                         [](const ::testing::TestParamInfo<DepthCase>& i) { return std::string(i.param.name); });

}  // namespace
