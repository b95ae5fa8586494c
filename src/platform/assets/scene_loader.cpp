/*
 * Turns scene JSON into engine objects through FileBuilder, in one of two ways: spread over
 * several calls as a SceneBuilder for the scene list, or at once into a tool scene that is then
 * discarded. Both run the registered validators only after a build without failure. Problems are
 * appended to an error vector, and code that must tell its own from earlier ones compares the
 * vector's size before and after. The validator list is shared by the whole process, so a check
 * has to be registered before the load it should apply to.
 */
#include "platform/assets/scene_loader.hpp"

#include <filesystem>
#include <functional>
#include <memory>

#include "platform/assets/asset_library.hpp"
#include "platform/assets/asset_paths.hpp"
#include "platform/assets/file_builder.hpp"

namespace platform::assets {

namespace {

// What one load keeps between calls. The builder reports into `errors`, so the two live together
// and the vector must not go away while the builder is in use.
struct BuildState {
    std::unique_ptr<FileBuilder> builder;
    std::vector<AssetError> errors;
};

std::string FailureText(const std::string& file, const std::vector<AssetError>& errors) {
    return "assets: scene \"" + file + "\" not started: " + std::to_string(errors.size()) +
           (errors.size() == 1 ? " problem\n" : " problems\n") + JoinErrors(errors);
}

// "scenes/game.json" gives "game". The folder is dropped, so files of the same name in two folders
// get the same scene name.
std::string SceneName(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// A function-local static is created on first use, so a validator can be registered even while
// other globals are still being initialised.
std::vector<SceneValidator>& Validators() {
    static std::vector<SceneValidator> v;
    return v;
}

// Filters by scene id because the engine also holds the objects of other scenes, such as the
// running one. Without validators the walk over all objects is skipped.
void RunValidators(Engine& engine, const std::string& file, int sceneId, std::vector<AssetError>& errors) {
    if (Validators().empty()) return;
    std::vector<GameObject*> objects;
    for (GameObject* go : engine.AllGameObjects())
        if (go->scene() == sceneId) objects.push_back(go);
    for (const SceneValidator& v : Validators()) v(file, objects, errors);
}

// The order matters: the validators need the built objects, so the scene is discarded last, and
// the build scene is set back to 0 whether or not there were problems. `errors` may hold earlier
// entries, which do not count against this file.
bool RunTool(Engine& engine, const std::string& file, Json doc, std::vector<AssetError>& errors) {
    AssetLibrary& lib = engine.GetModule<AssetLibrary>();
    const size_t before = errors.size();
    engine.SetBuildScene(kToolBuildScene);
    {
        FileBuilder b(lib, file, std::move(doc), FileBuilder::Kind::Scene, errors);
        b.RunToEnd();
    }
    if (errors.size() == before) RunValidators(engine, file, kToolBuildScene, errors);
    engine.SetBuildScene(0);
    engine.DiscardScene(kToolBuildScene);
    return errors.size() == before;
}

}  // namespace

namespace {
// Reads the scene's document: false with the problem in `errors`.
using SceneSource = std::function<bool(AssetLibrary&, Json&, std::vector<AssetError>&)>;

// The state sits behind a shared_ptr because BuildState holds a unique_ptr and cannot be copied,
// while the returned function can be. Copies of it therefore share one build in progress.
SceneBuilder MakeBuilder(std::string file, SceneSource source) {
    auto state = std::make_shared<BuildState>();
    return [file, source, state](SceneBuildContext& ctx) -> BuildStatus {
        AssetLibrary& lib = ctx.engine.GetModule<AssetLibrary>();
        auto fail = [&] {
            // The text must be made before the errors are moved out. The clear() afterwards gives
            // the moved-from vector a known empty state for the next load.
            ctx.error = FailureText(file, state->errors);
            lib.SetLastSceneErrors(std::move(state->errors));
            state->builder.reset();
            state->errors.clear();
            return BuildStatus::Failed;
        };
        // The second test also restarts after a finished or failed load, which leaves no builder,
        // and keeps the calls on it below valid.
        if (ctx.step == 0 || !state->builder) {
            // A new load of this scene (a replaced one left its state behind).
            state->builder.reset();
            state->errors.clear();
            Json doc;
            if (!source(lib, doc, state->errors)) return fail();
            state->builder = std::make_unique<FileBuilder>(lib, file, std::move(doc), FileBuilder::Kind::Scene,
                                                           state->errors);
        }
        // False means work remains. The first call falls through to here too, so it reads the
        // document and already does one step.
        if (!state->builder->Step(lib.objectsPerStep)) {
            ctx.progress = state->builder->progress();
            return BuildStatus::Continue;
        }
        if (state->builder->failed()) return fail();
        const size_t known = state->errors.size();
        RunValidators(ctx.engine, file, ctx.engine.buildScene(), state->errors);
        if (state->errors.size() != known) return fail();
        // Drops the messages of an earlier failed load, so they do not outlast a successful one.
        lib.SetLastSceneErrors({});
        state->builder.reset();
        return BuildStatus::Done;
    };
}
}  // namespace

// Nothing is read until the load starts, so a missing or broken file shows up as a failed load,
// not here. Each new load reads the file again.
SceneBuilder SceneFileBuilder(std::string assetPath) {
    const std::string file = NormalAssetPath(assetPath);
    return MakeBuilder(file, [file](AssetLibrary& lib, Json& doc, std::vector<AssetError>& errors) {
        ParseFailure f;
        if (ReadAssetJson(lib.root(), file, doc, f)) return true;
        errors.push_back({file, f.path, "", "", f.message});
        return false;
    });
}

// The lambda holds its own copy of the text, as the load may run long after this call returns.
SceneBuilder SceneTextBuilder(std::string name, std::string text) {
    return MakeBuilder(name, [name, text](AssetLibrary&, Json& doc, std::vector<AssetError>& errors) {
        ParseFailure f;
        if (ParseAssetJson(text, doc, f)) return true;
        errors.push_back({name, f.path, "", "", f.message});
        return false;
    });
}

void AddSceneValidator(SceneValidator validator) { Validators().push_back(std::move(validator)); }

void RunSceneValidators(const std::string& file, const std::vector<GameObject*>& objects,
                        std::vector<AssetError>& errors) {
    for (const SceneValidator& v : Validators()) v(file, objects, errors);
}

namespace {
// Parents come before their children, and inactive objects are not left out.
void Collect(GameObject& go, std::vector<GameObject*>& out) {
    out.push_back(&go);
    for (Transform* c : go.transform().children()) Collect(c->gameObject(), out);
}
}  // namespace

void ValidateLevelTemplate(const std::string& file, GameObject& root, std::vector<AssetError>& errors) {
    std::vector<GameObject*> objects;
    Collect(root, objects);
    RunSceneValidators(NormalAssetPath(file), objects, errors);
}

int AddSceneFile(Engine& engine, const std::string& assetPath) {
    return engine.scenes().AddScene(SceneName(assetPath), SceneFileBuilder(assetPath));
}

// Works in two passes: the first collects the problems of all entries, the second changes the
// scene list only if there were none. Scene files are checked for existence here, not parsed.
bool LoadSceneList(Engine& engine, const std::string& listPath, std::vector<AssetError>& errors,
                   std::vector<std::string>* pathsOut) {
    AssetLibrary& lib = engine.GetModule<AssetLibrary>();
    const std::string file = NormalAssetPath(listPath);
    const size_t before = errors.size();
    Json doc;
    ParseFailure f;
    if (!ReadAssetJson(lib.root(), file, doc, f)) {
        errors.push_back({file, f.path, "", "", f.message});
        return false;
    }
    // Testing contains() first keeps operator[] from adding the key to the document.
    const Json* list = doc.is_object() && doc.contains("scenes") ? &doc["scenes"] : nullptr;
    if (!list || !list->is_array()) {
        errors.push_back({file, list ? "scenes" : "", "", "", "a scene list is {\"scenes\": [\"scenes/start.json\", ...]}"});
        return false;
    }
    // Keys that start with "//" are let through as comments; rfind with position 0 is a prefix
    // test.
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "scenes" && it.key().rfind("//", 0) != 0)
            errors.push_back({file, it.key(), "", "", "unknown key \"" + it.key() + "\" in a scene list"});
    std::vector<std::string> paths;
    for (size_t i = 0; i < list->size(); ++i) {
        const Json& e = (*list)[i];
        const std::string at = "scenes[" + std::to_string(i) + "]";
        if (!e.is_string()) {
            errors.push_back({file, at, "", "", std::string("expected a scene file path, got ") + JsonTypeName(e)});
            continue;
        }
        const std::string p = e.get<std::string>();
        if (std::string why = CheckAssetPathSyntax(p); !why.empty())
            errors.push_back({file, at, "", "", "\"" + p + "\": " + why});
        else if (!AssetFileExists(lib.root(), p))
            errors.push_back({file, at, "", "", "missing scene \"" + p + "\": no such file under assets/"});
        paths.push_back(p);
    }
    if (errors.size() != before) return false;
    // With ["scenes/start.json", "scenes/game.json"], index 0 becomes "start" and index 1 "game".
    // Indices past the end of the list are not touched, and an empty list succeeds without setting
    // anything.
    for (size_t i = 0; i < paths.size(); ++i)
        engine.scenes().SetScene(static_cast<int>(i), SceneName(paths[i]), SceneFileBuilder(paths[i]));
    if (pathsOut) *pathsOut = paths;
    return true;
}

bool ValidateSceneFile(Engine& engine, const std::string& assetPath, std::vector<AssetError>& errors) {
    AssetLibrary& lib = engine.GetModule<AssetLibrary>();
    const std::string file = NormalAssetPath(assetPath);
    Json doc;
    ParseFailure f;
    if (!ReadAssetJson(lib.root(), file, doc, f)) {
        errors.push_back({file, f.path, "", "", f.message});
        return false;
    }
    return RunTool(engine, file, std::move(doc), errors);
}

// The text is parsed before this returns, so a view is enough here, unlike in SceneTextBuilder.
bool ValidateSceneText(Engine& engine, const std::string& name, std::string_view text, std::vector<AssetError>& errors) {
    Json doc;
    ParseFailure f;
    if (!ParseAssetJson(text, doc, f)) {
        errors.push_back({name, f.path, "", "", f.message});
        return false;
    }
    return RunTool(engine, name, std::move(doc), errors);
}

}  // namespace platform::assets
