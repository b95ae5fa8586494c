#pragma once
// AssetLibrary: the engine's loaded templates and materials, by asset path.
//
// One per engine (an engine module: engine.GetModule<AssetLibrary>()). A
// template is loaded once, the first time a file names it, and lives as an
// object in no scene for the rest of the engine's life: scene loads do not
// release it, so references to it stay valid from level to level. A template
// that fails to load is remembered as failed (its objects are removed), so
// every later use reports it at once instead of reading the file again.
//
// Loading is synchronous; scene files build over several frames through
// scene_loader.hpp.
//
// Cycles: only containment makes one (a template among its own children, or
// used as the base of itself, through any chain of files). A reference field
// may name any template, also one whose load is still in progress further up
// the chain (a note naming its effect, the effect naming the note): it gets
// that template's root, which exists from the start of its load. Should that
// template then fail, every template loaded inside its load is forgotten
// too (it may hold a reference to it) and is read again when next named.
#include <filesystem>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_error.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/engine_module.hpp"
#include "platform/render/data/material.hpp"

namespace platform::assets {

// A data file (assets/FORMAT.md, "Data files"): one value of a registered data type, or a
// list of them. Values are shared by every field that names the file.
struct DataFile {
    std::type_index type = typeid(void);
    std::string typeName;
    bool isList = false;
    std::shared_ptr<void> value;              // one value
    std::vector<std::shared_ptr<void>> items;  // a list
};

class FileBuilder;

// How a file uses a template: as (part of) an object, or in a reference field.
enum class TemplateUse { Contain, Refer };

// Objects made by one load so far (scene or template files and every template
// loaded on the way); shared by the builders of that load.
struct ObjectBudget {
    size_t used = 0;
    bool usedUp = false;
};

class AssetLibrary final : public EngineModule {
public:
    explicit AssetLibrary(Engine& e);
    ~AssetLibrary() override;

    Engine& engine() const { return engine_; }

    // The assets folder (DefaultAssetsRoot() until set). Changing it forgets
    // every cached template and material (their objects are removed).
    const std::filesystem::path& root() const { return root_; }
    void SetRoot(std::filesystem::path root);

    // The template's root object, or null. On failure `why` says why in a
    // form the caller puts after its own place ("no template \"x\" ..."),
    // and the problems inside the template file are appended to `errors`.
    GameObject* LoadTemplate(const std::string& path, std::vector<AssetError>& errors, std::string& why,
                             TemplateUse use = TemplateUse::Contain);
    // A material file, shared by everything that names it; null on failure (as above).
    MaterialPtr LoadMaterial(const std::string& path, std::vector<AssetError>& errors, std::string& why);
    // A data file, loaded once and kept like a template; null on failure (as above).
    const DataFile* LoadData(const std::string& path, std::vector<AssetError>& errors, std::string& why);

    // How many objects an asynchronous scene build creates per frame.
    size_t objectsPerStep = 2000;
    // Most objects one load may create, templates it loads included. Real
    // levels use a few thousand; this only stops files that multiply
    // (templates using each other twice over, ten levels deep).
    size_t objectBudget = kDefaultObjectBudget;
    static constexpr size_t kDefaultObjectBudget = 200000;

    // Problems of the last scene build that failed (cleared when one succeeds).
    const std::vector<AssetError>& lastSceneErrors() const { return lastSceneErrors_; }
    void SetLastSceneErrors(std::vector<AssetError> e) { lastSceneErrors_ = std::move(e); }

    size_t templateCount() const { return templates_.size(); }
    // The asset path a loaded template's root was read from; empty for any other object.
    std::string TemplatePath(const GameObject& root) const;

private:
    struct TemplateEntry {
        Ref<GameObject> root;
        bool failed = false;
    };
    struct MaterialEntry {
        MaterialPtr material;
        bool failed = false;
    };
    struct DataEntry {
        std::unique_ptr<DataFile> data;
        bool failed = false;
    };

    friend class FileBuilder;
    struct Loading {
        std::string key;
        FileBuilder* builder = nullptr;  // templates: its root exists while it loads
        bool borrowed = false;           // a reference was taken to it while it loaded
    };
    void Forget();
    // Removes the templates loaded since completed_[mark] from the cache.
    void ForgetSince(size_t mark);
    Loading* FindLoading(const std::string& key);

    Engine& engine_;
    std::filesystem::path root_;
    std::unordered_map<std::string, TemplateEntry> templates_;
    std::unordered_map<std::string, MaterialEntry> materials_;
    std::unordered_map<std::string, DataEntry> data_;
    std::vector<Loading> loading_;      // templates, materials and data files being built now, outermost first
    std::vector<std::string> completed_;  // templates cached during the outermost load now running
    ObjectBudget* activeBudget_ = nullptr;  // the budget of the load running now (set by its builder)
    std::vector<AssetError> lastSceneErrors_;
};

// "templates/./a.json" -> "templates/a.json": the key under which a path is cached.
std::string NormalAssetPath(const std::string& path);

}  // namespace platform::assets
