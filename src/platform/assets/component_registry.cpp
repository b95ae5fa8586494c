/*
 * Holds the descriptions of components, structs, enums and data types that let other code find a
 * type by name or by C++ type and walk its fields. The registry is a singleton that fills itself
 * on first use and at the same time installs the function that remaps references in copied
 * components. Descriptions are stored in one container per kind, and the lookup maps point into
 * those containers. A second registration is refused and noted in problems_, leaving the first in
 * force.
 */
#include "platform/assets/component_registry.hpp"

#include <algorithm>

namespace platform::assets {

namespace detail {
void RegisterEngineComponents(ComponentRegistry& r);  // engine_components.cpp
}

namespace {
// Instantiate's default OnCloned: remaps every registered Ref field of the copy.
void RemapRegisteredFields(Component& c, const CloneMap& map) {
    // Looked up by the copy's own type. A type that is not registered, or has no reference fields,
    // is left unchanged.
    const TypeInfo* t = ComponentRegistry::Get().FindComponent(std::type_index(typeid(c)));
    if (!t || !t->hasRefs) return;
    void* self = t->self(c);
    for (const FieldInfo& f : t->fields)
        if (f.remap) f.remap(self, map);
}
}  // namespace

// Linear scan; the returned pointer refers into `fields` and is null when no name matches.
const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

std::string UnqualifiedName(std::string_view q) {
    // Template arguments keep their own qualifiers; only the leading scopes go.
    const size_t angle = q.find('<');
    // Searching only before '<' keeps scopes inside the arguments: "a::Box<b::Item>" becomes
    // "Box<b::Item>". Without a '<' the head is the whole name.
    const std::string_view head = q.substr(0, angle);
    const size_t colon = head.rfind("::");
    std::string out(colon == std::string_view::npos ? q : q.substr(colon + 2));
    // Removes spaces so that spelling differences don't matter: "Pair<int, b::Item>" gives
    // "Pair<int,b::Item>".
    std::erase(out, ' ');
    return out;
}

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry r;
    // Runs once, after `r` exists. `r` is handed over directly because calling Get() in here would
    // re-enter the initialization of `ready`.
    static const bool ready = [] {
        SetDefaultCloneRemap(&RemapRegisteredFields);
        detail::RegisterEngineComponents(r);
        return true;
    }();
    (void)ready;
    return r;
}

void ComponentRegistry::AddComponent(TypeInfo t) {
    // Derived from the fields here, overwriting what the caller set, so that cloning can skip
    // types without references.
    t.hasRefs = std::any_of(t.fields.begin(), t.fields.end(), [](const FieldInfo& f) { return bool(f.remap); });
    if (componentsByName_.count(t.name) || componentsByType_.count(t.type)) {
        problems_.push_back("component " + t.name + " is registered twice");
        return;
    }
    // The maps keep this entry's address, so components_ must be a container that does not move
    // its elements as it grows. The keys come from `stored` because `t` has been moved from.
    const TypeInfo& stored = components_.emplace_back(std::move(t));
    componentsByName_[stored.name] = &stored;
    componentsByType_[stored.type] = &stored;
}

// Structs are found by type alone, so two of them may share a name.
void ComponentRegistry::AddStruct(TypeInfo t) {
    t.hasRefs = std::any_of(t.fields.begin(), t.fields.end(), [](const FieldInfo& f) { return bool(f.remap); });
    if (structsByType_.count(t.type)) {
        problems_.push_back("struct " + t.name + " is registered twice");
        return;
    }
    const TypeInfo& stored = structs_.emplace_back(std::move(t));
    structsByType_[stored.type] = &stored;
}

void ComponentRegistry::AddEnum(std::type_index type, EnumInfo e) {
    if (enumsByType_.count(type)) {
        problems_.push_back("enum " + e.name + " is registered twice");
        return;
    }
    enumsByType_[type] = &enums_.emplace_back(std::move(e));
}

// Names are checked among data types only; a component may have the same name.
void ComponentRegistry::AddData(TypeInfo t) {
    t.hasRefs = std::any_of(t.fields.begin(), t.fields.end(), [](const FieldInfo& f) { return bool(f.remap); });
    if (datasByName_.count(t.name) || datasByType_.count(t.type)) {
        problems_.push_back("data asset type " + t.name + " is registered twice");
        return;
    }
    const TypeInfo& stored = datas_.emplace_back(std::move(t));
    datasByName_[stored.name] = &stored;
    datasByType_[stored.type] = &stored;
}

// Unlike the Add methods, a repeated call replaces the earlier value and notes no problem.
void ComponentRegistry::SetMethodArg(std::string type, std::string method, MethodArgKind kind) {
    methodArgs_[type + "." + method] = kind;
}

const TypeInfo* ComponentRegistry::FindComponent(std::string_view name) const {
    auto it = componentsByName_.find(std::string(name));
    return it == componentsByName_.end() ? nullptr : it->second;
}
const TypeInfo* ComponentRegistry::FindComponent(std::type_index type) const {
    auto it = componentsByType_.find(type);
    return it == componentsByType_.end() ? nullptr : it->second;
}
const TypeInfo* ComponentRegistry::FindStruct(std::type_index type) const {
    auto it = structsByType_.find(type);
    return it == structsByType_.end() ? nullptr : it->second;
}
const EnumInfo* ComponentRegistry::FindEnum(std::type_index type) const {
    auto it = enumsByType_.find(type);
    return it == enumsByType_.end() ? nullptr : it->second;
}
const TypeInfo* ComponentRegistry::FindData(std::string_view name) const {
    auto it = datasByName_.find(std::string(name));
    return it == datasByName_.end() ? nullptr : it->second;
}
const TypeInfo* ComponentRegistry::FindData(std::type_index type) const {
    auto it = datasByType_.find(type);
    return it == datasByType_.end() ? nullptr : it->second;
}
// Sorted by name, so the result does not depend on registration order.
std::vector<std::string> ComponentRegistry::DataNames() const {
    std::vector<std::string> out;
    for (const TypeInfo& t : datas_) out.push_back(t.name);
    std::sort(out.begin(), out.end());
    return out;
}
// Builds the same "type.method" key as SetMethodArg. A method without an entry gives None, so a
// caller cannot tell it from one registered as None.
MethodArgKind ComponentRegistry::MethodArg(std::string_view type, std::string_view method) const {
    std::string key;
    key.reserve(type.size() + method.size() + 1);
    key.append(type).append(".").append(method);
    auto it = methodArgs_.find(key);
    return it == methodArgs_.end() ? MethodArgKind::None : it->second;
}
std::vector<std::string> ComponentRegistry::ComponentNames() const {
    std::vector<std::string> out;
    for (const TypeInfo& t : components_) out.push_back(t.name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace platform::assets
