#pragma once
// Component registry: which components a scene file may name, which of their
// fields it may set, and how each field is read. Register once, in the
// component's .cpp, next to the class:
//
//   // pickup.cpp
//   #include "platform/assets/component_registry.hpp"
//
//   PLATFORM_REGISTER_COMPONENT(Pickup,
//       PLATFORM_FIELD(Pickup, burst),             // Ref<GameObject>: "templates/fx/burst.json" or "#id"
//       PLATFORM_FIELD(Pickup, counter),           // bool
//       PLATFORM_FIELD(Pickup, label));            // Ref<TextMesh>: "#counterLabel"
//
//   PLATFORM_REGISTER_ENUM(Step::Mode, {"Move", Step::Mode::Move}, {"Rotate", Step::Mode::Rotate});
//   PLATFORM_REGISTER_STRUCT(Step,                 // a list element of Patrol::steps
//       PLATFORM_FIELD(Step, mode), PLATFORM_FIELD(Step, vector), PLATFORM_FIELD(Step, time),
//       PLATFORM_FIELD(Step, easeType), PLATFORM_FIELD(Step, delay));
//   PLATFORM_REGISTER_COMPONENT(Patrol, PLATFORM_FIELD(Patrol, steps));  // std::vector<Step>
//
//   PLATFORM_REGISTER_DATA(Stage,                 // a data asset (assets/FORMAT.md, "Data files"): a file
//       PLATFORM_FIELD(Stage, content));           // under data/ or an inline object
//
//   PLATFORM_METHOD(Door, Open);                          // bindable, no argument
//   PLATFORM_METHOD_ARG(Spawned, DestroyAfter, float);    // bindable with a float argument
//
// Supported field types: see field_codec.hpp (numbers, bools, strings, glm
// vectors and colours, enums by name, lists, string maps, registered structs,
// references to objects/components of the same file or to templates,
// materials, method bindings and bound events). Sprite and other file paths
// are strings registered with PLATFORM_ASSET_FIELD (checked to exist under
// assets/). A value behind a setter uses PLATFORM_PROPERTY:
//
//   PLATFORM_PROPERTY(BoxCollider, size, &BoxCollider::size, &BoxCollider::SetSize)
//
// The JSON name of a field is the C++ member name, and fields are set in the
// order they are registered here (whatever the file's order): register a
// value whose setter depends on others after them. Inherited members work
// (PLATFORM_FIELD(Menu, title) for a member of MenuBase<T>).
// Private members: put PLATFORM_ASSET_FIELDS_FRIEND(Type) in the class body
// (asset_fields_fwd.hpp) and register in the class's own namespace.
//
// Registered components also get their Ref fields remapped by Instantiate
// (the engine's default OnCloned), so a template's references into itself
// point into each copy.
#include <deque>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/assets/asset_fields_fwd.hpp"
#include "platform/assets/field_codec.hpp"
#include "platform/engine/method_registry.hpp"

namespace platform::assets {

struct FieldInfo {
    std::string name;
    // Reads the JSON value into the field of `owner` (a pointer to the
    // registered type). Reports errors through the reader; on error the field
    // keeps a valid value (its old one or part of the new one).
    std::function<void(void* owner, const Json& value, FieldReader& r)> read;
    // Rewires references after a copy; empty when the field holds none.
    std::function<void(void* owner, const CloneMap& map)> remap;
};

struct TypeInfo {
    std::string name;  // as written in files: the class name without namespaces
    std::type_index type = typeid(void);
    std::vector<FieldInfo> fields;
    // Components only: a new default instance, and the cast from the base.
    std::function<std::unique_ptr<Component>()> create;
    std::function<void*(Component&)> self;
    // Data assets only: a new default instance, shared by everything that names its file.
    std::function<std::shared_ptr<void>()> createData;
    bool hasRefs = false;

    const FieldInfo* FindField(std::string_view field) const;
};

struct EnumInfo {
    std::string name;
    std::vector<std::pair<std::string, long long>> values;  // name -> value, declared order
};

// Argument of a bindable method, for checking the "arg" of a binding.
enum class MethodArgKind { None, Int, Float, String, Object };

class ComponentRegistry {
public:
    static ComponentRegistry& Get();

    void AddComponent(TypeInfo t);
    void AddStruct(TypeInfo t);
    void AddEnum(std::type_index type, EnumInfo e);
    void AddData(TypeInfo t);
    void SetMethodArg(std::string type, std::string method, MethodArgKind kind);

    const TypeInfo* FindComponent(std::string_view name) const;
    const TypeInfo* FindComponent(std::type_index type) const;
    const TypeInfo* FindStruct(std::type_index type) const;
    const EnumInfo* FindEnum(std::type_index type) const;
    const TypeInfo* FindData(std::string_view name) const;
    const TypeInfo* FindData(std::type_index type) const;
    std::vector<std::string> DataNames() const;  // sorted
    // None for methods registered with PLATFORM_METHOD.
    MethodArgKind MethodArg(std::string_view type, std::string_view method) const;
    std::vector<std::string> ComponentNames() const;  // sorted

    // Problems found while registering (a type registered twice, ...).
    const std::vector<std::string>& problems() const { return problems_; }

private:
    ComponentRegistry() = default;
    // Deques: entries never move, so the pointers in the indexes stay valid.
    std::deque<TypeInfo> components_;
    std::deque<TypeInfo> structs_;
    std::deque<EnumInfo> enums_;
    std::deque<TypeInfo> datas_;
    std::unordered_map<std::string, const TypeInfo*> componentsByName_;
    std::unordered_map<std::type_index, const TypeInfo*> componentsByType_;
    std::unordered_map<std::type_index, const TypeInfo*> structsByType_;
    std::unordered_map<std::type_index, const EnumInfo*> enumsByType_;
    std::unordered_map<std::string, const TypeInfo*> datasByName_;
    std::unordered_map<std::type_index, const TypeInfo*> datasByType_;
    std::unordered_map<std::string, MethodArgKind> methodArgs_;  // "Type.Method"
    std::vector<std::string> problems_;
};

// Strips namespaces and spaces: "platform::ui::Image" -> "Image".
std::string UnqualifiedName(std::string_view qualified);

// ---- building field tables (what the macros expand to) ----

template <class Owner, class M, class C>
FieldInfo MakeField(const char* name, M C::*member) {
    static_assert(std::is_base_of_v<C, Owner>, "PLATFORM_FIELD: the member must belong to the type or a base");
    FieldInfo f;
    f.name = name;
    f.read = [member](void* o, const Json& j, FieldReader& r) {
        FieldCodec<M>::Read(j, static_cast<Owner*>(o)->*member, r);
    };
    if constexpr (FieldCodec<M>::kMayHoldRefs)
        f.remap = [member](void* o, const CloneMap& m) { FieldCodec<M>::Remap(static_cast<Owner*>(o)->*member, m); };
    return f;
}

namespace detail {
bool CheckAssetPaths(const std::string& v, FieldReader& r);
bool CheckAssetPaths(const std::vector<std::string>& v, FieldReader& r);
}  // namespace detail

// A string (or list of strings) naming a file under assets/.
template <class Owner, class M, class C>
FieldInfo MakeAssetField(const char* name, M C::*member) {
    static_assert(std::is_same_v<M, std::string> || std::is_same_v<M, std::vector<std::string>>,
                  "PLATFORM_ASSET_FIELD takes a std::string or std::vector<std::string> member");
    FieldInfo f = MakeField<Owner>(name, member);
    f.read = [member](void* o, const Json& j, FieldReader& r) {
        M v;
        FieldCodec<M>::Read(j, v, r);
        if (detail::CheckAssetPaths(v, r)) static_cast<Owner*>(o)->*member = std::move(v);
    };
    return f;
}

// A value behind a getter and a setter: read, changed, set back (only when
// the whole value was read without error).
template <class Owner, class G, class S>
FieldInfo MakeProperty(const char* name, G getter, S setter) {
    using V = std::decay_t<std::invoke_result_t<G, const Owner&>>;
    FieldInfo f;
    f.name = name;
    f.read = [getter, setter](void* o, const Json& j, FieldReader& r) {
        Owner& self = *static_cast<Owner*>(o);
        V v = std::invoke(getter, std::as_const(self));
        const size_t before = r.ErrorCount();
        FieldCodec<V>::Read(j, v, r);
        if (r.ErrorCount() == before) std::invoke(setter, self, v);
    };
    if constexpr (FieldCodec<V>::kMayHoldRefs)
        f.remap = [getter, setter](void* o, const CloneMap& m) {
            Owner& self = *static_cast<Owner*>(o);
            V v = std::invoke(getter, std::as_const(self));
            FieldCodec<V>::Remap(v, m);
            std::invoke(setter, self, v);
        };
    return f;
}

template <class T>
TypeInfo MakeComponentType(const char* qualifiedName, std::vector<FieldInfo> fields) {
    static_assert(std::is_base_of_v<Component, T>, "PLATFORM_REGISTER_COMPONENT takes a Component type");
    static_assert(std::is_default_constructible_v<T>, "a registered component needs a default constructor");
    TypeInfo t;
    t.name = UnqualifiedName(qualifiedName);
    t.type = typeid(T);
    t.fields = std::move(fields);
    t.create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    t.self = [](Component& c) -> void* { return static_cast<T*>(&c); };
    return t;
}
template <class T>
TypeInfo MakeStructType(const char* qualifiedName, std::vector<FieldInfo> fields) {
    static_assert(std::is_default_constructible_v<T>, "a registered struct needs a default constructor");
    TypeInfo t;
    t.name = UnqualifiedName(qualifiedName);
    t.type = typeid(T);
    t.fields = std::move(fields);
    return t;
}
template <class T>
TypeInfo MakeDataType(const char* qualifiedName, std::vector<FieldInfo> fields) {
    static_assert(std::is_default_constructible_v<T>, "a registered data asset type needs a default constructor");
    TypeInfo t = MakeStructType<T>(qualifiedName, std::move(fields));
    t.createData = [] { return std::static_pointer_cast<void>(std::make_shared<T>()); };
    return t;
}
template <class E>
EnumInfo MakeEnumInfo(const char* qualifiedName, std::initializer_list<std::pair<const char*, E>> values) {
    static_assert(std::is_enum_v<E>, "PLATFORM_REGISTER_ENUM takes an enum type");
    EnumInfo e;
    e.name = UnqualifiedName(qualifiedName);
    for (auto& [n, v] : values) e.values.emplace_back(n, static_cast<long long>(v));
    return e;
}

namespace detail {
template <class T>
struct ComponentRegistrar {
    ComponentRegistrar(const char* qualifiedName, std::vector<FieldInfo> fields) {
        ComponentRegistry::Get().AddComponent(MakeComponentType<T>(qualifiedName, std::move(fields)));
    }
};
template <class T>
struct StructRegistrar {
    StructRegistrar(const char* qualifiedName, std::vector<FieldInfo> fields) {
        ComponentRegistry::Get().AddStruct(MakeStructType<T>(qualifiedName, std::move(fields)));
    }
};
template <class T>
struct DataRegistrar {
    DataRegistrar(const char* qualifiedName, std::vector<FieldInfo> fields) {
        ComponentRegistry::Get().AddData(MakeDataType<T>(qualifiedName, std::move(fields)));
    }
};
template <class E>
struct EnumRegistrar {
    EnumRegistrar(const char* qualifiedName, std::initializer_list<std::pair<const char*, E>> values) {
        ComponentRegistry::Get().AddEnum(typeid(E), MakeEnumInfo<E>(qualifiedName, values));
    }
};
template <class A>
constexpr MethodArgKind ArgKindOf() {
    if constexpr (std::is_same_v<A, int>) return MethodArgKind::Int;
    else if constexpr (std::is_same_v<A, float>) return MethodArgKind::Float;
    else if constexpr (std::is_same_v<A, std::string>) return MethodArgKind::String;
    else {
        static_assert(std::is_pointer_v<A>, "bindable arguments are int, float, std::string or an object pointer");
        return MethodArgKind::Object;
    }
}
template <class A>
A ArgFrom(const ::platform::MethodArg& a) {
    if constexpr (std::is_pointer_v<A>) {
        auto* const* p = std::get_if<::platform::Object*>(&a);
        return p ? dynamic_cast<A>(*p) : nullptr;
    } else if constexpr (std::is_same_v<A, float>) {
        if (auto* i = std::get_if<int>(&a)) return static_cast<float>(*i);
        auto* p = std::get_if<float>(&a);
        return p ? *p : 0.f;
    } else {
        auto* p = std::get_if<A>(&a);
        return p ? *p : A{};
    }
}
struct MethodArgRegistrar {
    MethodArgRegistrar(const char* type, const char* method, MethodArgKind kind) {
        ComponentRegistry::Get().SetMethodArg(UnqualifiedName(type), method, kind);
    }
};
}  // namespace detail

}  // namespace platform::assets

#define PLATFORM_ASSETS_CAT2(a, b) a##b
#define PLATFORM_ASSETS_CAT(a, b) PLATFORM_ASSETS_CAT2(a, b)

// One field of Type, read from the JSON key of the member's own name.
#define PLATFORM_FIELD(Type, member) ::platform::assets::MakeField<Type>(#member, &Type::member)
// A std::string (or list of them) naming a file under assets/ (sprites, textures, levels).
#define PLATFORM_ASSET_FIELD(Type, member) ::platform::assets::MakeAssetField<Type>(#member, &Type::member)
// A value set through a setter: getter and setter are member function pointers or callables.
#define PLATFORM_PROPERTY(Type, name, getter, setter) ::platform::assets::MakeProperty<Type>(#name, getter, setter)

// Registers a component type with its fields (none is fine). Once per type,
// at namespace scope in the type's .cpp (in the type's namespace when it uses
// PLATFORM_ASSET_FIELDS_FRIEND).
#define PLATFORM_REGISTER_COMPONENT(Type, ...)                                                          \
    std::vector<::platform::assets::FieldInfo> PlatformAssetFields(Type*) { return {__VA_ARGS__}; }     \
    static ::platform::assets::detail::ComponentRegistrar<Type> PLATFORM_ASSETS_CAT(kAssetComponent_, \
                                                                                    __LINE__)(         \
        #Type, PlatformAssetFields(static_cast<Type*>(nullptr)))

// A plain struct used as a field value (list elements such as a trap's phases).
#define PLATFORM_REGISTER_STRUCT(Type, ...)                                                             \
    std::vector<::platform::assets::FieldInfo> PlatformAssetFields(Type*) { return {__VA_ARGS__}; }     \
    static ::platform::assets::detail::StructRegistrar<Type> PLATFORM_ASSETS_CAT(kAssetStruct_, __LINE__)( \
        #Type, PlatformAssetFields(static_cast<Type*>(nullptr)))

// A data asset type (assets/FORMAT.md, "Data files"): files under data/ hold one value of it
// or a list of them, and fields of type std::shared_ptr<Type> (or a list of
// them) name such a file or write the value inline.
#define PLATFORM_REGISTER_DATA(Type, ...)                                                             \
    std::vector<::platform::assets::FieldInfo> PlatformAssetFields(Type*) { return {__VA_ARGS__}; }   \
    static ::platform::assets::detail::DataRegistrar<Type> PLATFORM_ASSETS_CAT(kAssetData_, __LINE__)( \
        #Type, PlatformAssetFields(static_cast<Type*>(nullptr)))

// Names of an enum's values as files write them: {"Move", Mode::Move}, ...
#define PLATFORM_REGISTER_ENUM(Type, ...)                                                           \
    static ::platform::assets::detail::EnumRegistrar<Type> PLATFORM_ASSETS_CAT(kAssetEnum_, __LINE__)( \
        #Type, {__VA_ARGS__})

// Type::Method(Arg) bindable by name with one argument (int, float,
// std::string or a pointer to an engine object type), bound as "arg" in files.
#define PLATFORM_METHOD_ARG(Type, Method, Arg)                                                            \
    static ::platform::detail::MethodRegistrar PLATFORM_ASSETS_CAT(kMethodArg_##Method##_, __LINE__)(     \
        ::platform::assets::UnqualifiedName(#Type).c_str(), #Method,                                      \
        [](::platform::Component& c, const ::platform::MethodArg& a) {                                    \
            static_cast<Type&>(c).Method(::platform::assets::detail::ArgFrom<Arg>(a));                    \
        });                                                                                               \
    static ::platform::assets::detail::MethodArgRegistrar PLATFORM_ASSETS_CAT(kMethodArgKind_##Method##_, \
                                                                              __LINE__)(                  \
        #Type, #Method, ::platform::assets::detail::ArgKindOf<Arg>())
