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

// A data file (data_asset.hpp): one value of a registered data type, or a
// list of them. Values are shared by every field that names the file.
struct DataFile {
    std::type_index type = typeid(void);
    std::string typeName;
    bool isList = false;
    std::shared_ptr<void> value;              // one value
    std::vector<std::shared_ptr<void>> items;  // a list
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
    GameObject* LoadTemplate(const std::string& path, std::vector<AssetError>& errors, std::string& why);
    // A material file, shared by everything that names it; null on failure (as above).
    MaterialPtr LoadMaterial(const std::string& path, std::vector<AssetError>& errors, std::string& why);
    // A data file, loaded once and kept like a template; null on failure (as above).
    const DataFile* LoadData(const std::string& path, std::vector<AssetError>& errors, std::string& why);

    // How many objects an asynchronous scene build creates per frame.
    size_t objectsPerStep = 2000;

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
    void Forget();

    Engine& engine_;
    std::filesystem::path root_;
    std::unordered_map<std::string, TemplateEntry> templates_;
    std::unordered_map<std::string, MaterialEntry> materials_;
    std::unordered_map<std::string, DataEntry> data_;
    std::vector<std::string> loading_;  // templates, materials and data being built now, outermost first (cycles)
    std::vector<AssetError> lastSceneErrors_;
};

// "templates/./a.json" -> "templates/a.json": the key under which a path is cached.
std::string NormalAssetPath(const std::string& path);

}  // namespace platform::assets
