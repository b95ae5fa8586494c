// Renderer fields that name files the loader reads itself: a MeshRenderer's
// model and node, an Animator's clips, a ParticleSystem's look. A bad one is
// a message naming file, object and field, and the scene does not start;
// `check` reads every model and look under the folder too.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>

#include "platform/assets/asset_check.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/scene_loader.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/render/data/animator.hpp"
#include "platform/render/data/particle_system.hpp"
#include "platform/render/data/renderer.hpp"

namespace {

namespace fs = std::filesystem;
using platform::assets::AssetError;

// A small assets folder: two of the game's models, a text file and a cut
// model posing as models, a good and a bad particle look.
class ModelFields : public ::testing::Test {
protected:
    // Runs once per suite, and the cases only read the folder. BadFields inherits it, so a process
    // that runs both suites builds and removes the folder twice.
    static void SetUpTestSuite() {
        // One folder per process: ctest runs the cases of this file side by side.
        root = new fs::path(fs::temp_directory_path() / ("tillrider_model_fields_" + std::to_string(getpid())));
        // Clears what an aborted run with the same process id may have left; copy_file throws when
        // its target exists.
        fs::remove_all(*root);
        // The folders must exist before the files: an ofstream does not create them and would fail
        // without a word.
        fs::create_directories(*root / "models");
        fs::create_directories(*root / "fx");
        const fs::path shipped = TILLRIDER_ASSETS_DIR;
        fs::copy_file(shipped / "models/note.glb", *root / "models/note.glb");
        fs::copy_file(shipped / "models/rider.glb", *root / "models/rider.glb");
        // The temporary stream closes at the end of the statement, so the contents are written out
        // before any case reads them.
        std::ofstream(*root / "models/text.glb") << "this is not a model";
        std::ifstream note(shipped / "models/note.glb", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(note)), std::istreambuf_iterator<char>());
        // The first half keeps the file's opening bytes, so it gets past the check that stops
        // text.glb at \"Invalid magic.\" and fails later, with a different message.
        std::ofstream(*root / "models/cut.glb", std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        std::ofstream(*root / "fx/good.json") << R"({"shape": "soft", "gravity": -1})";
        std::ofstream(*root / "fx/bad.json") << R"({"gravity": "down"})";
    }
    static void TearDownTestSuite() {
        fs::remove_all(*root);
        delete root;
    }
    // Each case has its own engine, so its library must be pointed at the temporary folder before
    // anything is loaded.
    void SetUp() override {
        platform::log::SetEnabled(false);
        engine.GetModule<platform::assets::AssetLibrary>().SetRoot(*root);
    }
    // The log switch is global and outlives the fixture, so it has to be turned on again for
    // whatever runs next.
    void TearDown() override { platform::log::SetEnabled(true); }

    // Static because SetUpTestSuite runs before any fixture object exists.
    static fs::path* root;
    platform::Engine engine;
};
fs::path* ModelFields::root = nullptr;

// One row: the components of a single object, and the first error they must cause. Later errors
// are not compared.
struct FieldCase {
    const char* name;
    const char* components;  // of object "A"
    AssetError first;        // path, field and message (file "inline.json", object "A")
};
// Keeps gtest's output for a failing row to its name.
std::ostream& operator<<(std::ostream& o, const FieldCase& c) { return o << c.name; }

// ModelFields is already a gtest Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class BadFields : public ModelFields, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(BadFields, NameFileObjectAndField) {
    const FieldCase& c = GetParam();
    // Starts from a std::string because two character pointers cannot be added. The object is the
    // only one in the list, hence the \"objects[0]\" that begins each expected path.
    const std::string text = std::string(R"({"objects": [{"name": "A", "components": )") + c.components + "}]}";
    std::vector<AssetError> errors;
    EXPECT_FALSE(platform::assets::ValidateSceneText(engine, "inline.json", text, errors));
    // Fatal, because front() on an empty vector is undefined.
    ASSERT_FALSE(errors.empty());
    const AssetError& e = errors.front();
    EXPECT_EQ(e.file, "inline.json");
    EXPECT_EQ(e.object, "A");
    EXPECT_EQ(e.path, c.first.path);
    EXPECT_EQ(e.field, c.first.field);
    EXPECT_EQ(e.message, c.first.message);
}

// An error about two components lands on the one read second, when both halves are known. In
// MissingClip the model comes first, so the fault is at clips[1], as \"Win\" at index 0 exists. In
// MissingClipAnimatorFirst the clips come first and the error moves to MeshRenderer.model. The
// order of the keys in those rows therefore matters. Part of the expected text comes from the glTF
// reader, such as \"Invalid magic.\", so a change of that library can alter it.
INSTANTIATE_TEST_SUITE_P(
    Table, BadFields,
    ::testing::Values(
        FieldCase{"MissingModel", R"({"MeshRenderer": {"model": "models/none.glb"}})",
                  {"", "objects[0].components.MeshRenderer.model", "", "MeshRenderer.model", "no file \"models/none.glb\" under assets/"}},
        FieldCase{"NotGltf", R"({"MeshRenderer": {"model": "models/text.glb"}})",
                  {"", "objects[0].components.MeshRenderer.model", "", "MeshRenderer.model",
                   "models/text.glb: not a readable glTF model: Invalid magic."}},
        FieldCase{"CutShort", R"({"MeshRenderer": {"model": "models/cut.glb"}})",
                  {"", "objects[0].components.MeshRenderer.model", "", "MeshRenderer.model",
                   "models/cut.glb: not a readable glTF model: Invalid glTF binary. (the file is damaged or cut short)"}},
        FieldCase{"ModelOutsideAssets", R"({"MeshRenderer": {"model": "../note.glb"}})",
                  {"", "objects[0].components.MeshRenderer.model", "", "MeshRenderer.model",
                   "\"../note.glb\": path is outside assets/ (\"..\" leaves the assets folder)"}},
        FieldCase{"MissingNode", R"({"MeshRenderer": {"model": "models/note.glb", "node": "Body"}})",
                  {"", "objects[0].components.MeshRenderer.node", "", "MeshRenderer.node",
                   "model models/note.glb has no node 'Body' (its nodes: Note)"}},
        FieldCase{"NodeWithoutModel", R"({"MeshRenderer": {"node": "Note"}})",
                  {"", "objects[0].components.MeshRenderer.node", "", "MeshRenderer.node",
                   "node 'Note' needs a model: set the renderer's model (models/....glb) too"}},
        FieldCase{"MissingClip", R"({"MeshRenderer": {"model": "models/rider.glb"}, "Animator": {"clips": ["Win", "Dance"]}})",
                  {"", "objects[0].components.Animator.clips[1]", "", "Animator.clips",
                   "model models/rider.glb has no clip 'Dance' (its clips: Idle, Run, Win)"}},
        FieldCase{"MissingClipAnimatorFirst", R"({"Animator": {"clips": ["Jump"]}, "MeshRenderer": {"model": "models/rider.glb"}})",
                  {"", "objects[0].components.MeshRenderer.model", "", "MeshRenderer.model",
                   "model models/rider.glb has no clip 'Jump' (its clips: Idle, Run, Win)"}},
        FieldCase{"MissingLook", R"({"ParticleSystem": {"look": "fx/none.json"}})",
                  {"", "objects[0].components.ParticleSystem.look", "", "ParticleSystem.look", "no file \"fx/none.json\" under assets/"}},
        FieldCase{"BadLook", R"({"ParticleSystem": {"look": "fx/bad.json"}})",
                  {"", "objects[0].components.ParticleSystem.look", "", "ParticleSystem.look",
                   "particle look fx/bad.json: gravity: expected a number, got string"}},
        FieldCase{"OldMeshKind", R"({"MeshRenderer": {"mesh": "Note"}})",
                  {"", "objects[0].components.MeshRenderer.mesh", "", "MeshRenderer.mesh",
                   "\"Note\" is not a MeshKind (one of None, Box, Cylinder, Sphere, Plane, Quad)"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The counterpart of the table: the same fields with good values, through a real scene load
// instead of validation alone.
TEST_F(ModelFields, GoodFieldsLoad) {
    const std::string text = R"({"objects": [
        {"name": "Rider", "components": {"MeshRenderer": {"model": "models/rider.glb"}, "Animator": {"clips": ["Win", "Run", "Idle"], "blendTime": 0.3}}},
        {"name": "Bundle", "components": {"MeshRenderer": {"model": "models/note.glb", "node": "Note"}}},
        {"name": "Fx", "components": {"ParticleSystem": {"look": "fx/good.json"}}}]})";
    const int index = engine.scenes().AddScene("good", platform::assets::SceneTextBuilder("good.json", text));
    // LoadScene reports only success or failure; the reasons are kept in the library, so they are
    // fetched from there for the message.
    ASSERT_TRUE(engine.scenes().LoadScene(index))
        << platform::assets::JoinErrors(engine.GetModule<platform::assets::AssetLibrary>().lastSceneErrors());
    auto* rider = engine.Find("Rider");
    ASSERT_NE(rider, nullptr);
    EXPECT_EQ(rider->GetComponent<platform::MeshRenderer>()->model, "models/rider.glb");
    // The clips keep the order written in the scene, which differs from the model's own Idle, Run,
    // Win.
    EXPECT_EQ(rider->GetComponent<platform::Animator>()->clips, (std::vector<std::string>{"Win", "Run", "Idle"}));
    EXPECT_FLOAT_EQ(rider->GetComponent<platform::Animator>()->blendTime, 0.3f);
    EXPECT_EQ(engine.Find("Bundle")->GetComponent<platform::MeshRenderer>()->node, "Note");
    EXPECT_EQ(engine.Find("Fx")->GetComponent<platform::ParticleSystem>()->look, "fx/good.json");
}

// The whole folder: every model and look is read, the broken ones named.
TEST_F(ModelFields, CheckReadsEveryModelAndLook) {
    // The folder holds no scene that names these files, so they can be found only by walking it.
    // The fixture's engine takes no part.
    const auto r = platform::assets::CheckAssets(*root, {});
    std::vector<std::string> files;
    for (const AssetError& e : r.errors) files.push_back(e.file + ": " + e.message);
    // Sorted because the order in which a folder lists its files is unspecified, while the checks
    // below go by index.
    std::sort(files.begin(), files.end());
    ASSERT_EQ(files.size(), 3u) << r.Summary();
    EXPECT_EQ(files[0], "fx/bad.json: gravity: expected a number, got string");
    EXPECT_EQ(files[1], "models/cut.glb: not a readable glTF model: Invalid glTF binary. (the file is damaged or cut short)");
    EXPECT_EQ(files[2], "models/text.glb: not a readable glTF model: Invalid magic.");
    // The counts include the broken files: note, rider, text and cut are the 4 models, good and
    // bad the 2 looks.
    EXPECT_NE(r.Summary().find("4 models, 2 particle looks"), std::string::npos) << r.Summary();
}

}  // namespace
