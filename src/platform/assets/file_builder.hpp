#pragma once
// FileBuilder: turns one parsed template or scene file into objects.
//
// Two passes, so that a reference may name any object of the file, wherever
// it appears:
//   1. objects: every entry becomes an object (a fresh one or a copy of its
//      template) with its name, tag, active flag, transform, children and
//      components (created, not yet filled); ids are collected;
//   2. fields: every component entry of the file (own components and
//      overrides of template copies) is read, references resolved.
// Both passes run in steps of a work budget, so a scene can build over
// several frames. Template files build as objects in no scene; scene files
// build into the scene the engine is building (Engine::SetBuildScene).
// Nothing runs game code: the objects wake when their scene is activated.
//
// Errors never stop the pass at the first one (a designer wants them all),
// only after kMaxErrors; a builder with errors has failed and its objects are
// to be discarded by the caller.
//
// Stack use: the object pass walks a file's object tree with a work list of
// its own, not by recursion, so the 64 levels of children a file may have
// cost no stack. What recurses is a template used inside a file being built
// (loaded on the spot, a builder inside the builder), at most
// AssetLibrary's 32 templates deep; a tested budget of 1 MB of stack holds
// that nesting with files at the depth limit.
//
// Object budget: every object a load creates, in the scene and in the
// templates it loads on the way, counts against AssetLibrary::objectBudget;
// the file where the budget runs out gets the error and the load stops.
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/assets/asset_error.hpp"
#include "platform/assets/asset_library.hpp"
#include "platform/assets/component_registry.hpp"

namespace platform::assets {

class FileBuilder final : public FieldReader {
public:
    enum class Kind { Template, Scene, Material, Data };
    static constexpr size_t kMaxErrors = 100;
    static constexpr int kMaxHierarchyDepth = 64;

    // `errors` receives every problem (the builder keeps a reference).
    FileBuilder(AssetLibrary& lib, std::string file, Json doc, Kind kind, std::vector<AssetError>& errors);
    FileBuilder(const FileBuilder&) = delete;
    FileBuilder& operator=(const FileBuilder&) = delete;

    // Runs about `budget` units of work (objects, then component entries).
    // True once both passes are done (or the builder gave up).
    bool Step(size_t budget);
    void RunToEnd() {
        while (!Step(SIZE_MAX)) {
        }
    }
    bool done() const { return stage_ == Stage::Done; }
    bool failed() const { return errors_.size() > errorsAtStart_; }
    float progress() const;
    // Template files: the root object (null before the first pass or when it failed).
    GameObject* root() const { return root_.Get(); }
    // Scene files: the root objects made so far.
    const std::vector<Ref<GameObject>>& roots() const { return roots_; }
    size_t objectCount() const { return objectCount_; }
    // Material files: the material (null, errors reported, when it has problems).
    MaterialPtr BuildMaterial();
    // Data files: reads the file into `out`; false (errors reported) when it has problems.
    bool BuildData(DataFile& out);

    // ---- FieldReader ----
    void Error(std::string message) override;
    size_t ErrorCount() const override { return errors_.size(); }
    void PushKey(std::string_view key) override;
    void PushIndex(size_t index) override;
    void Pop() override;
    bool ResolveRef(const Json& value, RefTarget& out) override;
    MaterialPtr ReadMaterial(const Json& value) override;
    std::shared_ptr<void> ReadData(std::type_index type, const Json& value) override;
    bool ReadDataList(std::type_index type, const Json& value, std::vector<std::shared_ptr<void>>& out) override;
    bool CheckAssetPath(const std::string& path) override;
    std::filesystem::path AssetsRoot() const override;

private:
    enum class Stage { Objects, Fields, Done };
    struct PendingComponent {
        Ref<Component> component;
        Ref<GameObject> object;
        const TypeInfo* type;
        const Json* body;
        size_t pathAt, pathSize;  // its place in the file: pendingPaths_.substr(pathAt, pathSize)
    };
    struct NameEntry {
        Ref<GameObject> object;
        bool ambiguous = false;
    };

    // Work of the object pass still to do: what a recursive walk would do
    // after returning to its caller, in the same order.
    struct Task {
        enum class Kind { Entry, Overrides, Override } kind;
        const Json* json;    // the entry, the "overrides" object or one override's body
        GameObject* object;  // Entry: the parent (null at the top); else the object overridden
        int depth;
        std::string path;  // the JSON path where the task reads
        std::string key;   // Override: "Child/Grandchild"
    };

    void Begin();
    // The entries `e` stands for: itself, or the copies of a row or grid (kept
    // in generated_), each with what to put after its JSON path in messages.
    std::vector<std::pair<const Json*, std::string>> Placed(const Json& e);
    // Builds an entry and everything below it; `into` is the template's own root.
    GameObject* BuildTree(const Json& e, GameObject* into);
    void RunTasks();
    GameObject* BuildEntry(const Json& e, Transform* parent, int depth, GameObject* into = nullptr);
    void ApplyEntry(GameObject& go, const Json& e, bool isOverride, int depth);
    void ApplyTransform(GameObject& go, const Json* position, const Json* rotation, const Json* scale);  // each may be null
    void ApplyComponents(GameObject& go, const Json& comps);
    void ApplyOverrides(GameObject& go, const Json& overrides, int depth);
    void ApplyOverride(GameObject& go, const std::string& key, const Json& body, int depth);
    // Takes `n` objects from the load's budget; false (reported here) when it is used up.
    bool Charge(size_t n);
    bool BudgetUsedUp() const { return budget_ && budget_->usedUp; }
    void ReadComponent(const PendingComponent& p);
    std::shared_ptr<void> ReadDataObject(const TypeInfo& type, const Json& object);
    const DataFile* LoadDataFile(const Json& value);
    GameObject* FindObject(std::string_view idOrName);
    GameObject* NewObject(const std::string& name, Transform* parent);
    void ErrorAt(const std::string& message, GameObject* object, const std::string& field = {});
    bool StopRequested() const { return errors_.size() - errorsAtStart_ >= kMaxErrors || BudgetUsedUp(); }

    AssetLibrary& lib_;
    Engine& engine_;
    std::string file_;
    Json doc_;
    Kind kind_;
    std::vector<AssetError>& errors_;
    size_t errorsAtStart_;

    Stage stage_ = Stage::Objects;
    bool begun_ = false;
    const Json* entries_ = nullptr;  // scene: the "objects" list
    size_t nextEntry_ = 0;
    size_t nextPending_ = 0;
    size_t stepWork_ = 0;
    std::vector<PendingComponent> pending_;
    std::vector<const Json*> fieldValues_;  // ReadComponent's value of each field of the type, null: not in the file
    std::string pendingPaths_;  // the pending components' paths one after another (one string, not one each)
    std::deque<Json> generated_;  // copies of rows and grids: entries must stay put while tasks point at them
    std::vector<Task> tasks_;
    ObjectBudget ownBudget_;            // used when this builder is the outermost of a load
    ObjectBudget* budget_ = nullptr;    // the load's budget (set by Step)
    std::unordered_map<std::string, Ref<GameObject>> ids_;
    std::unordered_map<std::string, NameEntry> names_;
    // Objects standing in for a template that failed: its error is reported
    // once; overrides of it and references into it would only repeat it.
    std::vector<ObjectHandle> placeholders_;
    bool IsPlaceholder(const GameObject* go) const;
    Ref<GameObject> root_;
    std::vector<Ref<GameObject>> roots_;
    size_t objectCount_ = 0;

    // Current place, for messages.
    std::string path_;
    std::vector<size_t> pathMarks_;
    GameObject* object_ = nullptr;
    std::string entryObject_;  // the object an entry is about to make (before it exists)
    // The field being read (Component.field), for messages; built only when one is written.
    const std::string* fieldType_ = nullptr;
    const std::string* fieldName_ = nullptr;
};

// A copy of `src` and its children: as a template (no scene) or into the
// scene being built, under `parent` (keeping local values). References inside
// the copy are remapped to the copy (Component::OnCloned). Runs no hooks.
GameObject& CloneHierarchy(Engine& engine, const GameObject& src, Transform* parent, bool asTemplate);
// The same into the existing object `dst` (a template's root made in advance):
// it gets src's tag, placement, active flag, components and children.
void CloneInto(Engine& engine, const GameObject& src, GameObject& dst, bool asTemplate);
// The objects of a hierarchy, `go` included.
size_t CountObjects(const GameObject& go);

// "Level/Atm" for messages.
std::string ObjectPath(const GameObject* go);

}  // namespace platform::assets
