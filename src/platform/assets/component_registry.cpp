#include "platform/assets/component_registry.hpp"

#include <algorithm>

namespace platform::assets {

namespace detail {
void RegisterEngineComponents(ComponentRegistry& r);  // engine_components.cpp
}

namespace {
// Instantiate's default OnCloned: remaps every registered Ref field of the copy.
void RemapRegisteredFields(Component& c, const CloneMap& map) {
    const TypeInfo* t = ComponentRegistry::Get().FindComponent(std::type_index(typeid(c)));
    if (!t || !t->hasRefs) return;
    void* self = t->self(c);
    for (const FieldInfo& f : t->fields)
        if (f.remap) f.remap(self, map);
}
}  // namespace

const FieldInfo* TypeInfo::FindField(std::string_view field) const {
    for (const FieldInfo& f : fields)
        if (f.name == field) return &f;
    return nullptr;
}

std::string UnqualifiedName(std::string_view q) {
    // Template arguments keep their own qualifiers; only the leading scopes go.
    const size_t angle = q.find('<');
    const std::string_view head = q.substr(0, angle);
    const size_t colon = head.rfind("::");
    std::string out(colon == std::string_view::npos ? q : q.substr(colon + 2));
    std::erase(out, ' ');
    return out;
}

ComponentRegistry& ComponentRegistry::Get() {
    static ComponentRegistry r;
    static const bool ready = [] {
        SetDefaultCloneRemap(&RemapRegisteredFields);
        detail::RegisterEngineComponents(r);
        return true;
    }();
    (void)ready;
    return r;
}

void ComponentRegistry::AddComponent(TypeInfo t) {
    t.hasRefs = std::any_of(t.fields.begin(), t.fields.end(), [](const FieldInfo& f) { return bool(f.remap); });
    for (const TypeInfo& o : components_)
        if (o.name == t.name || o.type == t.type) {
            problems_.push_back("component " + t.name + " is registered twice");
            return;
        }
    components_.push_back(std::move(t));
}

void ComponentRegistry::AddStruct(TypeInfo t) {
    t.hasRefs = std::any_of(t.fields.begin(), t.fields.end(), [](const FieldInfo& f) { return bool(f.remap); });
    for (const TypeInfo& o : structs_)
        if (o.type == t.type) {
            problems_.push_back("struct " + t.name + " is registered twice");
            return;
        }
    structs_.push_back(std::move(t));
}

void ComponentRegistry::AddEnum(std::type_index type, EnumInfo e) {
    for (auto& [k, v] : enums_)
        if (k == type) {
            problems_.push_back("enum " + e.name + " is registered twice");
            return;
        }
    enums_.emplace_back(type, std::move(e));
}

void ComponentRegistry::SetMethodArg(std::string type, std::string method, MethodArgKind kind) {
    methodArgs_.emplace_back(type + "." + method, kind);
}

const TypeInfo* ComponentRegistry::FindComponent(std::string_view name) const {
    for (const TypeInfo& t : components_)
        if (t.name == name) return &t;
    return nullptr;
}
const TypeInfo* ComponentRegistry::FindComponent(std::type_index type) const {
    for (const TypeInfo& t : components_)
        if (t.type == type) return &t;
    return nullptr;
}
const TypeInfo* ComponentRegistry::FindStruct(std::type_index type) const {
    for (const TypeInfo& t : structs_)
        if (t.type == type) return &t;
    return nullptr;
}
const EnumInfo* ComponentRegistry::FindEnum(std::type_index type) const {
    for (auto& [k, v] : enums_)
        if (k == type) return &v;
    return nullptr;
}
MethodArgKind ComponentRegistry::MethodArg(std::string_view type, std::string_view method) const {
    for (auto& [k, v] : methodArgs_)
        if (k.size() == type.size() + 1 + method.size() && k.compare(0, type.size(), type) == 0 &&
            k[type.size()] == '.' && k.compare(type.size() + 1, std::string::npos, method) == 0)
            return v;
    return MethodArgKind::None;
}
std::vector<std::string> ComponentRegistry::ComponentNames() const {
    std::vector<std::string> out;
    for (const TypeInfo& t : components_) out.push_back(t.name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace platform::assets
