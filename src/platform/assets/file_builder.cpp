/*
 * Builds the objects described by one parsed JSON file, either a scene's list or a template's
 * single tree, in slices so that a caller can spread the work. Step drives it: Begin checks the
 * top of the file, the Objects stage creates objects and attaches components, and the Fields stage
 * then reads the component values queued in pending_. Children and overrides go through the tasks_
 * stack instead of recursion. Queued work holds pointers into the JSON, so doc_ and generated_
 * must outlive it and stay in place. Charge counts created objects against a budget shared with
 * the templates being loaded.
 */
#include "platform/assets/file_builder.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/assets/asset_paths.hpp"
#include "platform/assets/builder_text.hpp"
#include "platform/assets/placement.hpp"
#include "platform/assets/suggest.hpp"

namespace platform::assets {

namespace {

// The order here must match the ObjectKey enum, because ApplyEntry uses a key's position in this
// list as its index. A new key goes at the same place in both.
const std::vector<std::string>& ObjectKeys() {
    static const std::vector<std::string> k = {"name",     "id",    "tag",        "active",   "template", "position",
                                               "rotation", "scale", "components", "children", "overrides"};
    return k;
}
// Places in ObjectKeys().
enum ObjectKey : size_t { kName, kId, kTag, kActive, kTemplate, kPosition, kRotation, kScale, kComponents, kChildren, kOverrides, kObjectKeys };

// "HitCheck" -> (HitCheck, 1), "BoxCollider#2" -> (BoxCollider, 2); index 0 on a bad suffix.
std::pair<std::string, int> SplitComponentKey(const std::string& key) {
    const size_t hash = key.find('#');
    if (hash == std::string::npos) return {key, 1};
    // Everything after the first '#' must be digits, so "Box#2#3" gives index 0, which
    // ApplyComponents reports as a bad key.
    const std::string num = key.substr(hash + 1);
    int n = 0;
    // At most three digits are accepted, so std::stoi below can neither throw nor overflow. "#0"
    // passes here, but its index 0 is refused by the caller just like a bad suffix.
    if (num.empty() || num.size() > 3 || !std::all_of(num.begin(), num.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {key.substr(0, hash), 0};
    n = std::stoi(num);
    return {key.substr(0, hash), n};
}

}  // namespace

// ---------------------------------------------------------------- builder

FileBuilder::FileBuilder(AssetLibrary& lib, std::string file, Json doc, Kind kind, std::vector<AssetError>& errors)
    : lib_(lib),
      engine_(lib.engine()),
      file_(std::move(file)),
      doc_(std::move(doc)),
      kind_(kind),
      errors_(errors),
      errorsAtStart_(errors.size()) {}

// Creating objects fills the first 60 percent and reading fields the rest. With 50 of 200 scene
// entries built this gives 0.15; with 30 of 60 components read it gives 0.8.
float FileBuilder::progress() const {
    switch (stage_) {
        case Stage::Objects: {
            // A template has no entries_, so it counts as one entry. An empty scene list would
            // divide by zero, hence the test of n below.
            const size_t n = entries_ ? entries_->size() : 1;
            return n ? 0.6f * float(nextEntry_) / float(n) : 0.6f;
        }
        case Stage::Fields:
            return pending_.empty() ? 1.f : 0.6f + 0.4f * float(nextPending_) / float(pending_.size());
        case Stage::Done: return 1.f;
    }
    return 1.f;
}

// Runs once, from the first Step, when budget_ is already set, since making a template root has to
// be charged. A file whose top level is unusable goes straight to Done with its error reported.
void FileBuilder::Begin() {
    begun_ = true;
    if (!doc_.is_object()) {
        Error(std::string("expected an object {...} at the top of the file, got ") + JsonTypeName(doc_));
        stage_ = Stage::Done;
        return;
    }
    if (kind_ == Kind::Template) {
        // The root stands from the start, so that a template this one uses may
        // name it in a field while this one is still being built.
        if (!Charge(1)) {
            stage_ = Stage::Done;
            return;
        }
        // The name is provisional: BuildEntry fills this same object later and gives it the name
        // from the file.
        root_ = &engine_.CreateTemplate("GameObject");
        ++objectCount_;
    }
    if (kind_ == Kind::Scene) {
        // An unknown top-level key is reported but does not stop the load, so the objects are
        // still built and their errors show up in the same run.
        for (auto it = doc_.begin(); it != doc_.end(); ++it)
            if (it.key() != "objects" && !IsComment(it.key())) {
                PushKey(it.key());
                Error("unknown key " + Quote(it.key()) + " at the top of a scene file (a scene has \"objects\": [...])");
                Pop();
            }
        auto it = doc_.find("objects");
        if (it == doc_.end()) {
            Error("a scene file needs \"objects\": [...]");
            stage_ = Stage::Done;
        } else if (!it->is_array()) {
            PushKey("objects");
            Error(std::string("expected a list [...] of objects, got ") + JsonTypeName(*it));
            Pop();
            stage_ = Stage::Done;
        } else {
            // This points into doc_, which must not be changed or moved while entries are still
            // being built.
            entries_ = &*it;
        }
    }
}

// Does roughly `budget` units of work and returns true once the file is finished. One created
// object or one component read is one unit. The limit is tested only between whole entries or
// components, so with a budget of 50 an entry that makes 80 objects is still built in one go.
bool FileBuilder::Step(size_t budget) {
    // The outermost builder of a load owns the budget; builders of the
    // templates it loads on the way (inside this call) share it.
    struct BudgetScope {
        AssetLibrary& lib;
        bool owner;
        ~BudgetScope() {
            if (owner) lib.activeBudget_ = nullptr;
        }
    } scope{lib_, lib_.activeBudget_ == nullptr};
    // budget_ is taken anew on each call because the shared pointer is cleared when the owning
    // Step returns. A builder that finds a budget already active uses that one and leaves its own
    // untouched.
    if (scope.owner) lib_.activeBudget_ = &ownBudget_;
    budget_ = lib_.activeBudget_;

    if (!begun_) Begin();
    stepWork_ = 0;
    while (stage_ != Stage::Done && stepWork_ < budget) {
        if (StopRequested()) {
            // The message below is about the whole file, so the place left over from the last
            // value read is cleared first.
            path_.clear();
            object_ = nullptr;
            fieldType_ = fieldName_ = nullptr;
            // A budget used up is reported where it ran out (a file this one uses, as a rule).
            if (!BudgetUsedUp()) Error("too many errors; stopped reading this file");
            else if (!failed()) Error("stopped: this load used up its object budget");
            stage_ = Stage::Done;
            break;
        }
        if (stage_ == Stage::Objects) {
            if (kind_ == Kind::Template) {
                // A template is a single tree, built whole in one pass of this loop into the root
                // that Begin made.
                BuildTree(doc_, root_.Get());
                stage_ = Stage::Fields;
            } else if (nextEntry_ < entries_->size()) {
                PushKey("objects");
                PushIndex(nextEntry_);
                const Json& entry = (*entries_)[nextEntry_];
                if (!IsPlacement(entry)) {
                    // One object (the common case): no list of copies to make.
                    if (GameObject* go = BuildTree(entry, nullptr)) roots_.emplace_back(go);
                } else {
                    // Each copy gets the entry's path plus its own suffix. The plain path is put
                    // back afterwards, because the two Pop calls below undo the pushes that led to
                    // it.
                    const std::string at = path_;
                    for (const auto& [copy, where] : Placed(entry)) {
                        path_ = at + where;
                        if (GameObject* go = BuildTree(*copy, nullptr)) roots_.emplace_back(go);
                    }
                    path_ = at;
                }
                Pop();
                Pop();
                ++nextEntry_;
            } else {
                stage_ = Stage::Fields;
            }
        } else if (nextPending_ < pending_.size()) {
            // The index moves on before the read, so a component whose fields fail is not tried
            // again.
            ReadComponent(pending_[nextPending_++]);
            ++stepWork_;
        } else {
            stage_ = Stage::Done;
        }
    }
    object_ = nullptr;
    fieldType_ = fieldName_ = nullptr;
    return stage_ == Stage::Done;
}

// Reserves n objects before they are made and returns false when they do not fit; callers must
// then create nothing. The first refusal sets usedUp and reports the error, and later calls fail
// silently, so one exhausted load gives one message from here. A refused request adds nothing to
// `used`.
bool FileBuilder::Charge(size_t n) {
    if (!budget_) return true;
    if (budget_->usedUp) return false;
    // Checking n first keeps the unsigned subtraction from wrapping around. With a limit of 100
    // and 98 used, n = 2 fits (98 <= 98) while n = 3 does not (98 <= 97 fails).
    if (n <= lib_.objectBudget && budget_->used <= lib_.objectBudget - n) {
        budget_->used += n;
        return true;
    }
    budget_->usedUp = true;
    Error("object budget used up: one load may create at most " + std::to_string(lib_.objectBudget) +
          " objects, templates included, and this one had made " + std::to_string(budget_->used) +
          (n > 1 ? " when this copy asked for " + std::to_string(n) + " more" : std::string()) +
          " (look for templates that use each other several times over)");
    return false;
}

// Charges one object and returns null if the budget refuses it. Templates and scene objects come
// from different engine calls, so the file's kind decides which is made.
GameObject* FileBuilder::NewObject(const std::string& name, Transform* parent) {
    if (!Charge(1)) return nullptr;
    GameObject& go = kind_ == Kind::Template ? engine_.CreateTemplate(name) : engine_.CreateGameObject(name);
    if (parent) go.transform().SetParent(parent, false);
    ++objectCount_;
    ++stepWork_;
    return &go;
}

// Builds one top entry with everything below it. BuildEntry makes the top object and queues its
// children and overrides; RunTasks then works until the stack is empty, so the tree is complete on
// return unless the load was stopped.
GameObject* FileBuilder::BuildTree(const Json& e, GameObject* into) {
    GameObject* go = BuildEntry(e, nullptr, 0, into);
    if (tasks_.empty()) return go;  // no children or overrides: nothing moves the path
    // The tasks set the place of their own messages; the caller's is kept.
    std::string path = path_;
    std::vector<size_t> marks = pathMarks_;
    RunTasks();
    path_ = std::move(path);
    pathMarks_ = std::move(marks);
    return go;
}

void FileBuilder::RunTasks() {
    while (!tasks_.empty()) {
        // After too many errors or a spent budget the remaining tasks are dropped, leaving the
        // tree partly built. Step sees the same condition on its next pass and ends the file.
        if (StopRequested()) {
            tasks_.clear();
            break;
        }
        // The task is moved out before it runs because its handler may push onto tasks_, which
        // could invalidate a reference to the element.
        Task t = std::move(tasks_.back());
        tasks_.pop_back();
        path_ = std::move(t.path);
        // The path was replaced as a whole, so marks recorded for the previous one no longer fit
        // it.
        pathMarks_.clear();
        if (t.kind != Task::Kind::Entry) object_ = t.object;
        switch (t.kind) {
            case Task::Kind::Entry:
                BuildEntry(*t.json, t.object ? &t.object->transform() : nullptr, t.depth);
                break;
            case Task::Kind::Overrides:
                ApplyOverrides(*t.object, *t.json, t.depth);
                break;
            case Task::Kind::Override:
                ApplyOverride(*t.object, t.key, *t.json, t.depth);
                break;
        }
    }
}

// Makes or fills one object, then hands its keys to ApplyEntry. The object is a clone of the named
// template, the `into` object supplied by the caller, or a new plain one. Returns null when the
// entry is not an object, is nested too deep or cannot be paid for; its children are then never
// queued.
GameObject* FileBuilder::BuildEntry(const Json& e, Transform* parent, int depth, GameObject* into) {
    if (!e.is_object()) {
        Error(std::string("expected an object {...}, got ") + JsonTypeName(e));
        return nullptr;
    }
    if (depth > kMaxHierarchyDepth) {
        Error("objects nested deeper than " + std::to_string(kMaxHierarchyDepth) + " levels of children");
        return nullptr;
    }
    object_ = parent ? &parent->gameObject() : nullptr;
    GameObject* go = nullptr;
    std::string name = "GameObject";
    const auto named = e.find("name");
    // A name of the wrong type is passed over here and reported by ApplyEntry, which reads the key
    // again.
    if (named != e.end() && named->is_string()) name = named->get<std::string>();
    bool failedTemplate = false;
    if (auto t = e.find("template"); t != e.end()) {
        PushKey("template");
        object_ = nullptr;
        entryObject_ = (parent ? ObjectPath(&parent->gameObject()) + "/" : std::string()) +
                       (named != e.end() ? name : std::string("(copy of ") + (t->is_string() ? t->get<std::string>() : "?") + ")");
        if (!t->is_string()) {
            Error(std::string("expected a template path such as \"templates/atm.json\", got ") + JsonTypeName(*t));
        } else {
            const std::string path = t->get<std::string>();
            std::string why;
            if (GameObject* tpl = lib_.LoadTemplate(path, errors_, why)) {
                // A template root made in advance is one of the copy's objects already.
                const size_t n = CountObjects(*tpl) - (into ? 1 : 0);
                if (!Charge(n)) {
                    Pop();
                    entryObject_.clear();
                    return nullptr;
                }
                if (into) {
                    CloneInto(engine_, *tpl, *into, kind_ == Kind::Template);
                    go = into;
                } else {
                    go = &CloneHierarchy(engine_, *tpl, parent, kind_ == Kind::Template);
                }
                objectCount_ += n;
                stepWork_ += n;
                // A copy without its own name takes the template's, in place of the default
                // "GameObject".
                if (named == e.end()) name = tpl->name;
            } else {
                Error(why);
            }
        }
        Pop();
        entryObject_.clear();
        // A template that could not be used still yields an object, made just below, so that the
        // rest of the entry is read and checked. It is remembered as a placeholder, and ApplyEntry
        // skips its overrides because the children they name were never cloned.
        failedTemplate = !go;
    }
    if (!go) go = into ? into : NewObject(name, parent);
    if (!go) return nullptr;
    if (failedTemplate) placeholders_.push_back(go->handle());
    go->name = name;
    // The first object with a name takes the slot. A later one with the same name only marks it
    // ambiguous and does not replace the first.
    if (auto& slot = names_[name]; slot.object.handle().index == 0) slot.object = go;
    else slot.ambiguous = true;
    ApplyEntry(*go, e, false, depth);
    return go;
}

// Turns an entry into the list of entries to build, each with the path suffix for its messages. An
// ordinary entry comes back as itself with an empty suffix.
std::vector<std::pair<const Json*, std::string>> FileBuilder::Placed(const Json& e) {
    if (!IsPlacement(e)) return {{&e, std::string()}};
    std::vector<PlacementCopy> copies;
    std::vector<PlacementProblem> problems;
    ExpandPlacement(e, lib_.root(), copies, problems);
    for (const PlacementProblem& p : problems) {
        if (!p.path.empty()) PushKey(p.path);
        Error(p.message);
        if (!p.path.empty()) Pop();
    }
    std::vector<std::pair<const Json*, std::string>> out;
    out.reserve(copies.size());
    for (PlacementCopy& c : copies) {
        // Tasks and pending_ keep pointers to these generated entries, so generated_ must not move
        // its elements when it grows, nor be cleared before the fields are read.
        generated_.push_back(std::move(c.entry));
        out.emplace_back(&generated_.back(), std::move(c.where));
    }
    return out;
}

// Applies the keys of one entry or override to an existing object. Name, id, tag, active state,
// transform and component creation happen at once; children and overrides are queued as tasks, and
// component fields wait in pending_. A bad key or value is reported and the remaining keys are
// still applied.
void FileBuilder::ApplyEntry(GameObject& go, const Json& e, bool isOverride, int depth) {
    object_ = &go;
    // One walk over the entry's keys finds every known one (keys are unique in
    // a parsed file), instead of a search of the entry for each.
    std::array<const Json*, kObjectKeys> at{};
    const std::vector<std::string>& keys = ObjectKeys();
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& k = it.key();
        if (IsComment(k)) continue;
        if (const auto known = std::find(keys.begin(), keys.end(), k); known != keys.end()) {
            at[size_t(known - keys.begin())] = &*it;
            continue;
        }
        if (k == "row" || k == "grid" || k == "each" || k == "preset") {
            PushKey(k);
            Error("\"" + k + "\" belongs to an entry of a list of children or objects (a row or grid of copies); " +
                  (isOverride ? "an override" : "a file's top object") + " cannot be one");
            Pop();
            continue;
        }
        PushKey(k);
        Error("unknown key " + Quote(k) + DidYouMean(k, keys) + "; object keys are " + NameList(keys));
        Pop();
    }
    // Looks up one string key and passes its text to `apply`. A missing key leaves the object as
    // it was.
    auto str = [&](ObjectKey key, auto&& apply) {
        const Json* it = at[key];
        if (!it) return;
        PushKey(keys[key]);
        if (it->is_string()) apply(it->template get_ref<const std::string&>());
        else Error(std::string("expected a string, got ") + JsonTypeName(*it));
        Pop();
    };
    str(kName, [&](const std::string& s) { go.name = s; });
    // The first object to claim an id keeps it, and a second claim is only reported. The excluded
    // characters are those that separate the parts of a reference such as "#id/Child:Type".
    str(kId, [&](const std::string& s) {
        if (s.empty() || s.find_first_of("#/: ") != std::string::npos) {
            Error("an id is a non-empty word without '#', '/', ':' or spaces");
        } else if (auto [slot, fresh] = ids_.try_emplace(s, Ref<GameObject>(&go)); !fresh) {
            Error("id " + Quote(s) + " is used twice in this file (first by '" + ObjectPath(slot->second.Get()) + "')");
        }
    });
    str(kTag, [&](const std::string& s) { go.tag = s; });
    if (isOverride && at[kTemplate]) {
        PushKey("template");
        Error("an override cannot replace the template of an object");
        Pop();
    }
    if (const Json* it = at[kActive]) {
        PushKey("active");
        if (it->is_boolean()) go.SetActive(it->get<bool>());
        else Error(std::string("expected true or false, got ") + JsonTypeName(*it));
        Pop();
    }
    // Left-out parts arrive as null and are not touched, so a template copy keeps the position,
    // rotation or scale its entry does not mention.
    ApplyTransform(go, at[kPosition], at[kRotation], at[kScale]);
    if (const Json* it = at[kComponents]) {
        PushKey("components");
        ApplyComponents(go, *it);
        Pop();
    }
    // Children, then overrides, run as tasks: pushed last-first, so the
    // children build in order, each with all of its own, before the overrides.
    if (const Json* it = at[kOverrides]; it && !IsPlaceholder(&go)) {
        PushKey("overrides");
        tasks_.push_back({Task::Kind::Overrides, it, &go, depth, path_, {}});
        Pop();
    }
    if (const Json* it = at[kChildren]) {
        PushKey("children");
        if (!it->is_array()) {
            Error(std::string("expected a list [...] of objects, got ") + JsonTypeName(*it));
        } else {
            // With children [A, B], B is pushed first and A is popped first. A's own children then
            // land above B on the stack, so A's subtree is finished before B starts. The copies of
            // a placed entry are pushed backwards for the same reason.
            for (size_t i = it->size(); i-- > 0;) {
                PushIndex(i);
                const auto copies = Placed((*it)[i]);
                for (size_t k = copies.size(); k-- > 0;)
                    tasks_.push_back({Task::Kind::Entry, copies[k].first, &go, depth + 1, path_ + copies[k].second, {}});
                Pop();
            }
        }
        Pop();
        object_ = &go;
    }
}

// A value that fails to read leaves that part of the transform unchanged, since each setter runs
// only after a successful read.
void FileBuilder::ApplyTransform(GameObject& go, const Json* position, const Json* rotation, const Json* scale) {
    Transform& t = go.transform();
    glm::vec3 v{0.f};
    if (const Json* it = position) {
        PushKey("position");
        if (detail::ReadFloats(*it, &v[0], 3, false, *this)) t.SetLocalPosition(v);
        Pop();
    }
    if (const Json* it = rotation) {
        PushKey("rotation");
        if (detail::ReadFloats(*it, &v[0], 3, false, *this)) t.SetLocalEulerAngles(v);
        Pop();
    }
    if (const Json* it = scale) {
        PushKey("scale");
        float s = 1.f;
        // A single number scales all axes alike: 2 becomes (2, 2, 2).
        if (it->is_number()) {
            if (detail::ReadFloat(*it, s, *this)) t.SetLocalScale(glm::vec3(s));
        } else if (detail::ReadFloats(*it, &v[0], 3, false, *this)) {
            t.SetLocalScale(v);
        }
        Pop();
    }
}

// Finds or attaches the component for each key and queues its body for the Fields stage. Waiting
// until all objects stand lets a field refer to an id that appears later in the file.
void FileBuilder::ApplyComponents(GameObject& go, const Json& comps) {
    if (!comps.is_object()) {
        Error(std::string("expected an object {\"Type\": {fields}, ...}, got ") + JsonTypeName(comps));
        return;
    }
    const ComponentRegistry& reg = ComponentRegistry::Get();
    for (auto it = comps.begin(); it != comps.end(); ++it) {
        const std::string& key = it.key();
        if (IsComment(key)) continue;
        PushKey(key);
        auto [typeName, index] = SplitComponentKey(key);
        const TypeInfo* type = reg.FindComponent(typeName);
        if (typeName == "Transform") {
            Error("position, rotation and scale are keys of the object, not a Transform component");
        } else if (index <= 0) {
            Error("component key " + Quote(key) + " is not \"Type\" or \"Type#n\" (n = 1, 2, ... among that type)");
        } else if (!type) {
            Error("unknown component " + Quote(typeName) + DidYouMean(typeName, reg.ComponentNames()));
        } else if (!it->is_object()) {
            Error(std::string("expected an object {\"field\": value, ...}, got ") + JsonTypeName(*it));
        } else {
            // The n-th component of that type: an existing one (template copies) or a new one.
            Component* found = nullptr;
            int seen = 0;
            for (const auto& c : go.components()) {
                const Component& comp = *c;
                // Only the exact type counts, so a component of a derived type does not shift the
                // numbering.
                if (std::type_index(typeid(comp)) == type->type && ++seen == index) {
                    found = c.get();
                    break;
                }
            }
            // Only the next free number may add a component. On an object with two BoxColliders,
            // "BoxCollider#3" attaches one, while "BoxCollider#4" is an error.
            if (!found && index == seen + 1) found = go.AttachComponent(type->create());
            if (!found) {
                Error(key + " names component " + std::to_string(index) + " of its type, but the object has " +
                      std::to_string(seen));
            } else {
                // The paths of all queued components share one string, and each entry keeps its
                // offset and length. The offset is the string's size before the append, so the
                // path must be added after this line. If an entry and an override both name the
                // component, it is queued twice and read in that order, so the override's values
                // win.
                pending_.push_back({Ref<Component>(found), Ref<GameObject>(&go), type, &*it, pendingPaths_.size(), path_.size()});
                pendingPaths_ += path_;
            }
        }
        Pop();
    }
}

// Pushes the overrides last-first so that they run in file order. Each task carries its own copy
// of the key, which ApplyOverride uses as a path to the target.
void FileBuilder::ApplyOverrides(GameObject& go, const Json& overrides, int depth) {
    if (!overrides.is_object()) {
        Error(std::string("expected an object {\"Child/Path\": {...}, ...}, got ") + JsonTypeName(overrides));
        return;
    }
    // One task per override, in the file's order; each finds its target when it
    // runs, after the ones before it (which may have added children) are done.
    std::vector<Json::const_iterator> keys;
    for (auto it = overrides.begin(); it != overrides.end(); ++it)
        if (!IsComment(it.key())) keys.push_back(it);
    for (size_t i = keys.size(); i-- > 0;) {
        PushKey(keys[i].key());
        tasks_.push_back({Task::Kind::Override, &*keys[i], &go, depth, path_, keys[i].key()});
        Pop();
    }
}

void FileBuilder::ApplyOverride(GameObject& go, const std::string& key, const Json& body, int depth) {
    {
        GameObject* target = &go;
        std::string_view rest = key;
        // Walks down one child name at a time: "Door/Handle" finds Door under `go`, then Handle
        // under Door. An unknown name is reported at the object where the search stopped, and the
        // null target ends the loop. An empty key leaves `go` itself as the target.
        while (target && !rest.empty()) {
            const size_t slash = rest.find('/');
            const std::string_view seg = rest.substr(0, slash);
            GameObject* next = DirectChild(*target, seg);
            if (!next) {
                object_ = target;
                Error("no child " + Quote(seg) + DidYouMean(seg, ChildNames(*target)) + " to override");
            }
            target = next;
            rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        }
        // The body goes through the same code as an ordinary entry, so an override can add
        // components and children or hold overrides of its own.
        if (target && !body.is_object()) Error(std::string("expected an object {...}, got ") + JsonTypeName(body));
        else if (target) ApplyEntry(*target, body, true, depth + 1);
        object_ = &go;
    }
}

// Reads the queued body of one component into its fields. The component is held through a Ref, and
// nothing is read if it no longer resolves.
void FileBuilder::ReadComponent(const PendingComponent& p) {
    Component* c = p.component.Get();
    if (!c) return;
    object_ = p.object.Get();
    path_.assign(pendingPaths_, p.pathAt, p.pathSize);
    pathMarks_.clear();
    // One walk over the body's keys finds each field's value (keys are unique
    // in a parsed file), instead of a search of the body for each field.
    const std::vector<FieldInfo>& fields = p.type->fields;
    // One slot per registered field, null where the file gives no value; such fields keep what the
    // component already holds. The slot number is the distance from the start of the field list,
    // so FindField must return a pointer into that same list.
    fieldValues_.assign(fields.size(), nullptr);
    const Json* enabled = nullptr;
    for (auto it = p.body->begin(); it != p.body->end(); ++it) {
        const std::string& k = it.key();
        if (IsComment(k)) continue;
        if (k == "enabled") {
            // Kept aside and applied after the fields, so that the component is switched on or off
            // with its values already set.
            enabled = &*it;
            continue;
        }
        if (const FieldInfo* f = p.type->FindField(k)) {
            fieldValues_[size_t(f - fields.data())] = &*it;
            continue;
        }
        std::vector<std::string> names{"enabled"};
        for (const FieldInfo& x : p.type->fields) names.push_back(x.name);
        fieldType_ = &p.type->name;
        fieldName_ = &k;
        PushKey(k);
        Error("unknown field " + Quote(k) + " of " + p.type->name + DidYouMean(k, names) + "; its fields are " +
              NameList(names));
        Pop();
    }
    // Fields are set in the order the type registers them, whatever the file's
    // order: a setter may depend on an earlier field (a slider's value on its range).
    void* self = p.type->self(*c);
    for (size_t i = 0; i < fields.size(); ++i) {
        const FieldInfo& f = fields[i];
        const Json* it = fieldValues_[i];
        if (!it) continue;
        fieldType_ = &p.type->name;
        fieldName_ = &f.name;
        PushKey(f.name);
        f.read(self, *it, *this);
        Pop();
        // This skips the remaining fields only. The "enabled" value below is still applied, and
        // Step ends the file on its next pass.
        if (StopRequested()) break;
    }
    if (const Json* it = enabled) {
        static const std::string kEnabled = "enabled";
        fieldType_ = &p.type->name;
        fieldName_ = &kEnabled;
        PushKey("enabled");
        if (it->is_boolean()) c->SetEnabled(it->get<bool>());
        else Error(std::string("expected true or false, got ") + JsonTypeName(*it));
        Pop();
    }
    // These point at names owned by others, so they are cleared before a later error could be
    // attributed to this field.
    fieldType_ = fieldName_ = nullptr;
}

}  // namespace platform::assets
