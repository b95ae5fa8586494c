/*
 * Loads templates, materials and data files by asset path and caches the outcome under the
 * normalized path. Each loader tries the cache, then checks syntax, cycles, nesting and existence,
 * and only then reads and builds the file. Read and build failures are cached too: their details
 * go to `errors` once, and later calls get only a short `why`. The three loaders share the
 * `loading_` stack, because building one file can load others before it is finished; each push
 * must be matched by a pop. Template roots are engine objects that the cache follows through a
 * Ref, while data files are owned by the cache itself.
 */
#include "platform/assets/asset_library.hpp"

#include <algorithm>
#include <memory>

#include "platform/assets/asset_paths.hpp"
#include "platform/assets/file_builder.hpp"

namespace platform::assets {

namespace {
// Templates inside templates inside ...: deeper than this is a mistake, not a level.
constexpr size_t kMaxNesting = 32;

// Cuts long text at 200 bytes, so a broken file cannot flood the message.
std::string Quote(const std::string& s) { return "\"" + s.substr(0, 200) + "\""; }

// Shows only the loop and not the way into it: with a, b, c on the stack and b requested again,
// the result is "b -> c -> b".
template <class Entry>
std::string Chain(const std::vector<Entry>& stack, const std::string& last) {
    std::string out;
    auto from = std::find_if(stack.begin(), stack.end(), [&](const Entry& e) { return e.key == last; });
    for (auto it = from; it != stack.end(); ++it) out += it->key + " -> ";
    return out + last;
}
}  // namespace

// The pointer goes into a vector, so it must not be kept across another load, whose push may move
// the entries.
AssetLibrary::Loading* AssetLibrary::FindLoading(const std::string& key) {
    auto it = std::find_if(loading_.begin(), loading_.end(), [&](const Loading& l) { return l.key == key; });
    return it == loading_.end() ? nullptr : &*it;
}

// Drops the templates that finished after `mark`, so that their next use reads them again. They
// may point to the root of the enclosing template, which has just failed and been destroyed.
// Entries already marked failed stay as they are, since they hold no root.
void AssetLibrary::ForgetSince(size_t mark) {
    for (size_t i = mark; i < completed_.size(); ++i) {
        auto it = templates_.find(completed_[i]);
        if (it == templates_.end() || it->second.failed) continue;
        if (GameObject* r = it->second.root.Get()) engine_.DestroyImmediate(r);
        templates_.erase(it);
    }
    // The min keeps resize from ever growing the list with empty keys.
    completed_.resize(std::min(mark, completed_.size()));
}

std::string NormalAssetPath(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().generic_string();
}

AssetLibrary::AssetLibrary(Engine& e) : engine_(e), root_(DefaultAssetsRoot()) {}

// Cached objects are engine objects: the engine removes them before its modules.
AssetLibrary::~AssetLibrary() = default;

void AssetLibrary::SetRoot(std::filesystem::path root) {
    // Keys are relative to the root, so entries kept from the old folder would answer for files of
    // the same name in the new one.
    Forget();
    root_ = std::move(root);
}

void AssetLibrary::Forget() {
    // Destroys the cached roots at once, so pointers handed out by LoadTemplate and LoadData end
    // here. Clearing the maps also drops the failure records, which gives a corrected file another
    // chance.
    for (auto& [k, t] : templates_)
        if (GameObject* r = t.root.Get()) engine_.DestroyImmediate(r);
    templates_.clear();
    materials_.clear();
    data_.clear();
}

// Returns the shared root object, or nullptr with the reason in `why`. `use` matters only while
// the named template is still being loaded: a reference may then get the unfinished root, while
// containment is a cycle.
GameObject* AssetLibrary::LoadTemplate(const std::string& path, std::vector<AssetError>& errors, std::string& why,
                                       TemplateUse use) {
    // Most uses name a template already loaded, by its usual spelling.
    if (auto it = templates_.find(path); it != templates_.end() && !it->second.failed)
        if (GameObject* r = it->second.root.Get()) return r;
    if (std::string w = CheckAssetPathSyntax(path); !w.empty()) {
        why = "template " + Quote(path) + ": " + w;
        return nullptr;
    }
    const std::string key = NormalAssetPath(path);
    if (auto it = templates_.find(key); it != templates_.end()) {
        if (it->second.failed) {
            why = "template " + Quote(key) + " has errors (listed where it was first loaded)";
            return nullptr;
        }
        if (GameObject* r = it->second.root.Get()) return r;
        templates_.erase(it);  // removed by someone: read it again
    }
    // A file gets its cache entry only when its load ends, so a request that arrives in the middle
    // is found here, on the stack.
    if (Loading* l = FindLoading(key)) {
        // Naming a template in a field is no containment: its root stands from
        // the start of its load, and its copies remap it as usual.
        if (use == TemplateUse::Refer && l->builder && l->builder->root()) {
            // Remembered because a failure of the outer load destroys the root that is handed out
            // here, and whoever took it must then be forgotten too.
            l->borrowed = true;
            return l->builder->root();
        }
        why = "template cycle: " + Chain(loading_, key) + " (a template cannot contain itself)";
        return nullptr;
    }
    if (loading_.size() >= kMaxNesting) {
        why = "templates nested more than " + std::to_string(kMaxNesting) + " deep at " + Quote(key);
        return nullptr;
    }
    if (!AssetFileExists(root_, key)) {
        why = "missing template " + Quote(path) + ": no such file under assets/ (templates live under assets/templates/)";
        return nullptr;
    }
    Json doc;
    ParseFailure f;
    if (!ReadAssetJson(root_, key, doc, f)) {
        errors.push_back({key, f.path, "", "", f.message});
        // Recorded as failed with no root, so later uses neither read the file again nor repeat
        // its error.
        templates_[key] = {{}, true};
        why = "template " + Quote(key) + " cannot be read (see its error)";
        return nullptr;
    }
    // On the heap: this frame recurs once per template nesting level.
    auto b = std::make_unique<FileBuilder>(*this, key, std::move(doc), FileBuilder::Kind::Template, errors);
    // Taken before the build: keys beyond this position belong to templates completed inside this
    // one.
    const size_t mark = completed_.size();
    // Must be on the stack before RunToEnd, or a template that contains itself would recurse
    // instead of being reported.
    loading_.push_back({key, b.get(), false});
    b->RunToEnd();
    // Read through back() after the build, since nested loads may have moved the entries, and
    // before the pop discards the flag.
    const bool borrowed = loading_.back().borrowed;
    loading_.pop_back();
    GameObject* root = b->root();
    if (b->failed() || !root) {
        // A failed build can leave a partial hierarchy, which is removed here so that it does not
        // stay in the engine.
        if (root) engine_.DestroyImmediate(root);
        templates_[key] = {{}, true};
        // Templates loaded inside this one may name it; they are read again when next used.
        if (borrowed) ForgetSince(mark);
        // With the outermost load over, no enclosing template is left that could fail and need the
        // list.
        if (loading_.empty()) completed_.clear();
        why = "template " + Quote(key) + " has errors (see its messages)";
        return nullptr;
    }
    templates_[key] = {Ref<GameObject>(root), false};
    // A nested success is noted instead, in case an enclosing template that it refers to fails
    // later.
    if (loading_.empty()) completed_.clear();
    else completed_.push_back(key);
    return root;
}

MaterialPtr AssetLibrary::LoadMaterial(const std::string& path, std::vector<AssetError>& errors, std::string& why) {
    if (auto it = materials_.find(path); it != materials_.end() && !it->second.failed) return it->second.material;
    if (std::string w = CheckAssetPathSyntax(path); !w.empty()) {
        why = "material " + Quote(path) + ": " + w;
        return nullptr;
    }
    const std::string key = NormalAssetPath(path);
    if (auto it = materials_.find(key); it != materials_.end()) {
        if (it->second.failed) why = "material " + Quote(key) + " has errors (listed where it was first loaded)";
        // A failed entry holds a null material, so this one return serves both outcomes.
        return it->second.material;
    }
    if (FindLoading(key)) {
        why = "material cycle: " + Chain(loading_, key);
        return nullptr;
    }
    if (loading_.size() >= kMaxNesting) {
        why = "materials nested more than " + std::to_string(kMaxNesting) + " deep at " + Quote(key);
        return nullptr;
    }
    if (!AssetFileExists(root_, key)) {
        why = "missing material " + Quote(path) + ": no such file under assets/ (materials live under assets/materials/)";
        return nullptr;
    }
    Json doc;
    ParseFailure f;
    if (!ReadAssetJson(root_, key, doc, f)) {
        errors.push_back({key, f.path, "", "", f.message});
        materials_[key] = {nullptr, true};
        why = "material " + Quote(key) + " cannot be read (see its error)";
        return nullptr;
    }
    auto b = std::make_unique<FileBuilder>(*this, key, std::move(doc), FileBuilder::Kind::Material, errors);
    // The null builder means there is no root to lend: a request for this key during the build is
    // reported as a cycle, even from LoadTemplate with Refer.
    loading_.push_back({key, nullptr, false});
    MaterialPtr m = b->BuildMaterial();
    loading_.pop_back();
    // A material without a name of its own takes its path.
    if (m && m->name.empty()) m->name = key;
    materials_[key] = {m, m == nullptr};
    if (!m) why = "material " + Quote(key) + " has errors (see its messages)";
    return m;
}

// Compares identity, so a copy of a template is not found; the result is empty for an object that
// is no cached root. A linear scan over the loaded templates.
std::string AssetLibrary::TemplatePath(const GameObject& root) const {
    for (const auto& [path, t] : templates_)
        if (!t.failed && t.root.Get() == &root) return path;
    return {};
}

// The result stays owned by the cache and is valid until Forget or SetRoot; callers must not
// delete it.
const DataFile* AssetLibrary::LoadData(const std::string& path, std::vector<AssetError>& errors, std::string& why) {
    if (auto it = data_.find(path); it != data_.end() && !it->second.failed) return it->second.data.get();
    if (std::string w = CheckAssetPathSyntax(path); !w.empty()) {
        why = "data file " + Quote(path) + ": " + w;
        return nullptr;
    }
    const std::string key = NormalAssetPath(path);
    if (auto it = data_.find(key); it != data_.end()) {
        if (it->second.failed) why = "data file " + Quote(key) + " has errors (listed where it was first loaded)";
        return it->second.data.get();
    }
    if (FindLoading(key)) {
        why = "data file cycle: " + Chain(loading_, key) + " (a data file cannot contain itself)";
        return nullptr;
    }
    if (loading_.size() >= kMaxNesting) {
        why = "data files nested more than " + std::to_string(kMaxNesting) + " deep at " + Quote(key);
        return nullptr;
    }
    if (!AssetFileExists(root_, key)) {
        why = "missing data file " + Quote(path) + ": no such file under assets/ (data files live under assets/data/)";
        return nullptr;
    }
    Json doc;
    ParseFailure f;
    if (!ReadAssetJson(root_, key, doc, f)) {
        errors.push_back({key, f.path, "", "", f.message});
        data_[key] = {nullptr, true};
        why = "data file " + Quote(key) + " cannot be read (see its error)";
        return nullptr;
    }
    loading_.push_back({key, nullptr, false});
    auto data = std::make_unique<DataFile>();
    bool ok = false;
    {
        // The inner block ends the builder before the key leaves the stack, while `data` outlives
        // it and is stored only on success.
        FileBuilder b(*this, key, std::move(doc), FileBuilder::Kind::Data, errors);
        ok = b.BuildData(*data);
    }
    loading_.pop_back();
    if (!ok) {
        data_[key] = {nullptr, true};
        why = "data file " + Quote(key) + " has errors (see its messages)";
        return nullptr;
    }
    // The pointer is taken from the stored entry, because the local one is empty after the move.
    return (data_[key] = {std::move(data), false}).data.get();
}

}  // namespace platform::assets
