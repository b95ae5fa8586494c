// FileBuilder as a FieldReader: messages with their place, references,
// materials and asset paths.
#include <algorithm>

#include "platform/assets/asset_paths.hpp"
#include "platform/assets/builder_text.hpp"
#include "platform/assets/file_builder.hpp"
#include "platform/assets/suggest.hpp"

namespace platform::assets {

// Keeps track of the place being read and turns JSON references, materials and paths into objects,
// reporting each problem at that place. PushKey and PushIndex extend the path and Pop undoes one
// of them, so they have to be paired around each read. References to objects of the same file go
// through ids_ and names_, which must be filled before ResolveRef is called; other targets go to
// the library. Failures come back as null or false, with the message already added to the list
// that nested loads share.
void FileBuilder::Error(std::string message) {
    // Messages are dropped once more than kMaxErrors have been added since this builder started:
    // at 100 one more still gets in, at 101 none does. Errors that nested loads put in the shared
    // list count too.
    if (errors_.size() - errorsAtStart_ > kMaxErrors) return;
    std::string field = fieldType_ && fieldName_ ? *fieldType_ + "." + *fieldName_ : std::string();
    errors_.push_back({file_, path_, object_ ? ObjectPath(object_) : entryObject_, std::move(field), std::move(message)});
}

// Saves the old length, then appends. With path "items[2]", pushing "name" saves 8 and gives
// "items[2].name"; Pop cuts back to 8. Long keys are cut at 200 bytes to keep messages readable in
// size, which Pop does not notice since it relies on the saved length.
void FileBuilder::PushKey(std::string_view key) {
    pathMarks_.push_back(path_.size());
    if (!path_.empty()) path_ += '.';
    path_.append(key.substr(0, 200));
}
void FileBuilder::PushIndex(size_t index) {
    pathMarks_.push_back(path_.size());
    path_ += '[';
    path_ += std::to_string(index);
    path_ += ']';
}
void FileBuilder::Pop() {
    if (pathMarks_.empty()) return;
    path_.resize(pathMarks_.back());
    pathMarks_.pop_back();
}

bool FileBuilder::IsPlaceholder(const GameObject* go) const {
    for (const Transform* t = go ? &go->transform() : nullptr; t; t = t->parent())
        if (std::find(placeholders_.begin(), placeholders_.end(), t->gameObject().handle()) != placeholders_.end())
            return true;
    return false;
}

GameObject* FileBuilder::FindObject(std::string_view key) {
    const std::string k(key);
    // Ids win over names: an object with id "door" is found even when another object is named
    // "door".
    if (auto it = ids_.find(k); it != ids_.end()) return it->second.Get();
    if (auto it = names_.find(k); it != names_.end()) {
        if (it->second.ambiguous) {
            Error("reference \"#" + k + "\" is ambiguous: several objects are named " + Quote(k) +
                  "; give the one you mean an \"id\"");
            return nullptr;
        }
        return it->second.object.Get();
    }
    std::vector<std::string> known;
    for (auto& [id, o] : ids_) known.push_back(id);
    for (auto& [n, o] : names_) known.push_back(n);
    Error("dangling reference \"#" + k + "\": no object with that id or name in this file" + DidYouMean(k, known));
    return nullptr;
}

// Splits the text from the right, then walks down. "#door/Knob:TextMesh" gives component
// "TextMesh" and target "#door/Knob"; FindObject looks up "door", and the loop steps to its direct
// child "Knob". `out` is meaningful only when the result is true.
bool FileBuilder::ResolveRef(const Json& value, RefTarget& out) {
    if (!value.is_string()) {
        Error(std::string("expected a reference (\"#id\", \"#id/Child\", \"#id:Component\" or a template path), got ") +
              JsonTypeName(value));
        return false;
    }
    const std::string& s = value.get_ref<const std::string&>();
    std::string target = s;
    out = {};
    // A trailing ":Type" names a component; asset paths have no ':' of their own.
    if (const size_t colon = s.rfind(':'); colon != std::string::npos) {
        out.component = s.substr(colon + 1);
        target = s.substr(0, colon);
        if (out.component.empty() || out.component.find('/') != std::string::npos) {
            Error("reference " + Quote(s) + ": nothing usable after ':' (write \"#id:TextMesh\")");
            return false;
        }
    }
    if (!target.empty() && target[0] == '#') {
        // `body` and the views cut from it point into `target`, which must not change while they
        // are in use.
        const std::string_view body = std::string_view(target).substr(1);
        const size_t slash = body.find('/');
        GameObject* go = FindObject(body.substr(0, slash));
        std::string_view rest = slash == std::string_view::npos ? std::string_view() : body.substr(slash + 1);
        while (go && !rest.empty()) {
            const size_t sl = rest.find('/');
            const std::string_view seg = rest.substr(0, sl);
            GameObject* next = DirectChild(*go, seg);
            if (!next && !IsPlaceholder(go))
                Error("dangling reference " + Quote(s) + ": '" + ObjectPath(go) + "' has no child " + Quote(seg));
            go = next;
            rest = sl == std::string_view::npos ? std::string_view() : rest.substr(sl + 1);
        }
        if (!go || IsPlaceholder(go)) return false;  // a failed template is reported once, where it is named
        out.object = go;
        return true;
    }
    if (target.empty()) {
        Error("empty reference (use null for none)");
        return false;
    }
    // While this file is still being built, its own root is used instead of asking the library to
    // load it again. Both paths are compared in normal form.
    if (kind_ == Kind::Template && NormalAssetPath(target) == NormalAssetPath(file_) && root_.Get()) {
        out.object = root_.Get();  // a template that names itself: each copy gets the copy
    } else {
        std::string why;
        out.object = lib_.LoadTemplate(target, errors_, why, TemplateUse::Refer);
        if (!out.object) {
            Error(why);
            return false;
        }
    }
    out.isTemplate = true;
    return true;
}

// Null gives a fresh default material, a string the one the library returns for that file, and an
// object a new material owned by the field.
MaterialPtr FileBuilder::ReadMaterial(const Json& value) {
    if (value.is_null()) return std::make_shared<Material>();
    if (value.is_string()) {
        std::string why;
        MaterialPtr m = lib_.LoadMaterial(value.get<std::string>(), errors_, why);
        if (!m) Error(why);
        return m;
    }
    if (!value.is_object()) {
        Error(std::string("expected a material file path or an inline material {...}, got ") + JsonTypeName(value));
        return nullptr;
    }
    auto m = std::make_shared<Material>();
    const size_t before = errors_.size();
    // The base is applied before the loop, wherever its key stands, so the keys written beside it
    // override it. It is copied by value, which keeps those overrides out of the material other
    // users of the base file hold.
    if (auto b = value.find("base"); b != value.end()) {
        PushKey("base");
        std::string why;
        if (!b->is_string()) Error(std::string("expected a material file path, got ") + JsonTypeName(*b));
        else if (MaterialPtr base = lib_.LoadMaterial(b->get<std::string>(), errors_, why)) *m = *base;
        else Error(why);
        Pop();
    }
    const TypeInfo* t = ComponentRegistry::Get().FindStruct(typeid(Material));
    for (auto it = value.begin(); it != value.end(); ++it) {
        const std::string& k = it.key();
        if (k == "base" || IsComment(k)) continue;
        PushKey(k);
        // Without a registered Material struct no field is found, and each key other than "base"
        // and comments is reported as unknown.
        if (const FieldInfo* f = t ? t->FindField(k) : nullptr) {
            f->read(m.get(), *it, *this);
        } else {
            std::vector<std::string> names{"base"};
            if (t)
                for (const FieldInfo& x : t->fields) names.push_back(x.name);
            Error("unknown material key " + Quote(k) + DidYouMean(k, names) + "; material keys are " + NameList(names));
        }
        Pop();
    }
    return errors_.size() == before ? m : nullptr;
}

MaterialPtr FileBuilder::BuildMaterial() {
    begun_ = true;
    stage_ = Stage::Done;
    // ReadMaterial would also take null or a path, so this test is what makes a material file hold
    // an object.
    if (!doc_.is_object()) {
        Error(std::string("expected a material object {\"color\": ..., ...} at the top of the file, got ") +
              JsonTypeName(doc_));
        return nullptr;
    }
    return ReadMaterial(doc_);
}

bool FileBuilder::CheckAssetPath(const std::string& path) {
    // An empty `why` means the syntax is fine. The disk is asked only after that, so a malformed
    // path gets the syntax message rather than "no file".
    if (std::string why = CheckAssetPathSyntax(path); !why.empty()) {
        Error(Quote(path) + ": " + why);
        return false;
    }
    if (!AssetFileExists(lib_.root(), path)) {
        Error("no file " + Quote(path) + " under assets/");
        return false;
    }
    return true;
}

std::filesystem::path FileBuilder::AssetsRoot() const { return lib_.root(); }

}  // namespace platform::assets
