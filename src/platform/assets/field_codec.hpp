#pragma once
// How each field type is read from JSON and how its references follow a copy
// (Instantiate). One FieldCodec<T> per supported type:
//
//   int, float, double, bool, std::string      plain JSON values
//   glm::vec2 / vec3 / vec4                     [x, y(, z(, w))]; a vec4 also takes "#rrggbb" / "#rrggbbaa"
//   glm::quat                                   Euler degrees [x, y, z] (Z, then X, then Y)
//   enums                                       by name (PLATFORM_REGISTER_ENUM)
//   std::vector<T>                              a JSON list of T
//   std::map<std::string, T>                    a JSON object of T (animator flags)
//   plain structs                               a JSON object (PLATFORM_REGISTER_STRUCT)
//   Ref<GameObject>, Ref<Transform>, Ref<T>     "#id", "#id/Child", "#id:Type", or a template path
//   MaterialPtr                                 material file path or inline material object
//   std::shared_ptr<T>                          data asset (PLATFORM_REGISTER_DATA): file path or inline object
//   std::vector<std::shared_ptr<T>>             data list file path, or a JSON list of data assets
//   MethodBinding, BoundEvent                   {"object": "#id", "component": "T", "method": "M", "arg": 1}
//
// A codec provides Read (report errors through the FieldReader, never
// throw) and Remap (rewire references after a copy); kMayHoldRefs says whether
// Remap does anything, so components without references skip it.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "platform/assets/field_reader.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/method_binding.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/data/material.hpp"

namespace platform::assets {

namespace detail {
// Non-template halves (field_codec.cpp); each reports through `r`, returns false on error.
bool ReadInt(const Json& j, int& v, FieldReader& r);
bool ReadFloat(const Json& j, float& v, FieldReader& r);
bool ReadDouble(const Json& j, double& v, FieldReader& r);
bool ReadBool(const Json& j, bool& v, FieldReader& r);
bool ReadString(const Json& j, std::string& v, FieldReader& r);
bool ReadFloats(const Json& j, float* v, int n, bool colour, FieldReader& r);
bool ReadEnum(std::type_index type, const Json& j, long long& v, FieldReader& r);
bool ReadStruct(std::type_index type, void* obj, const Json& j, FieldReader& r);
void RemapStruct(std::type_index type, void* obj, const CloneMap& m);
bool ReadBinding(const Json& j, MethodBinding& v, FieldReader& r);
// The registered name of a component type, for messages ("TextMesh").
std::string TypeNameOf(std::type_index type);
Component* FindComponentByName(GameObject& go, std::string_view typeName);

template <class T>
T* PickRefTarget(const FieldReader::RefTarget& t, FieldReader& r) {
    if constexpr (std::is_same_v<T, GameObject>) {
        if (!t.component.empty()) {
            r.Error("refers to an object; drop the \":" + t.component + "\" part");
            return nullptr;
        }
        return t.object;
    } else if constexpr (std::is_same_v<T, Transform>) {
        return &t.object->transform();
    } else {
        static_assert(std::is_base_of_v<Component, T>, "Ref fields hold GameObject, Transform or components");
        Component* c = nullptr;
        if (!t.component.empty()) {
            c = FindComponentByName(*t.object, t.component);
            if (!c) {
                r.Error("object '" + t.object->name + "' has no " + t.component);
                return nullptr;
            }
        } else if constexpr (std::is_same_v<T, Component>) {
            r.Error("name the component of '" + t.object->name + "', e.g. \"#id:TextMesh\"");
            return nullptr;
        } else {
            c = t.object->GetComponent<T>();
            if (!c) {
                r.Error("object '" + t.object->name + "' has no " + TypeNameOf(typeid(T)));
                return nullptr;
            }
        }
        T* p = dynamic_cast<T*>(c);
        if (!p) r.Error(t.component + " of '" + t.object->name + "' is not a " + TypeNameOf(typeid(T)));
        return p;
    }
}
}  // namespace detail

// Plain structs (registered with PLATFORM_REGISTER_STRUCT) and enums (by name).
template <class T, class = void>
struct FieldCodec {
    static_assert(std::is_class_v<T> || std::is_enum_v<T>, "this field type cannot be read from asset files");
    static constexpr bool kMayHoldRefs = std::is_class_v<T>;
    static void Read(const Json& j, T& v, FieldReader& r) {
        if constexpr (std::is_enum_v<T>) {
            long long x = 0;
            if (detail::ReadEnum(typeid(T), j, x, r)) v = static_cast<T>(x);
        } else {
            detail::ReadStruct(typeid(T), &v, j, r);
        }
    }
    static void Remap(T& v, const CloneMap& m) {
        if constexpr (std::is_class_v<T>) detail::RemapStruct(typeid(T), &v, m);
    }
};

template <class T>
struct PlainCodec {
    static constexpr bool kMayHoldRefs = false;
    static void Remap(T&, const CloneMap&) {}
};
template <>
struct FieldCodec<int> : PlainCodec<int> {
    static void Read(const Json& j, int& v, FieldReader& r) { detail::ReadInt(j, v, r); }
};
template <>
struct FieldCodec<float> : PlainCodec<float> {
    static void Read(const Json& j, float& v, FieldReader& r) { detail::ReadFloat(j, v, r); }
};
template <>
struct FieldCodec<double> : PlainCodec<double> {
    static void Read(const Json& j, double& v, FieldReader& r) { detail::ReadDouble(j, v, r); }
};
template <>
struct FieldCodec<bool> : PlainCodec<bool> {
    static void Read(const Json& j, bool& v, FieldReader& r) { detail::ReadBool(j, v, r); }
};
template <>
struct FieldCodec<std::string> : PlainCodec<std::string> {
    static void Read(const Json& j, std::string& v, FieldReader& r) { detail::ReadString(j, v, r); }
};
template <glm::length_t N>
struct FieldCodec<glm::vec<N, float, glm::defaultp>> : PlainCodec<glm::vec<N, float, glm::defaultp>> {
    static void Read(const Json& j, glm::vec<N, float, glm::defaultp>& v, FieldReader& r) {
        glm::vec<N, float, glm::defaultp> t = v;
        if (detail::ReadFloats(j, &t[0], N, N == 4, r)) v = t;
    }
};
template <>
struct FieldCodec<glm::quat> : PlainCodec<glm::quat> {
    static void Read(const Json& j, glm::quat& v, FieldReader& r) {
        glm::vec3 e{0.f};
        if (detail::ReadFloats(j, &e[0], 3, false, r)) v = QuatFromEuler(e);
    }
};
template <>
struct FieldCodec<MaterialPtr> : PlainCodec<MaterialPtr> {
    static void Read(const Json& j, MaterialPtr& v, FieldReader& r) {
        if (MaterialPtr m = r.ReadMaterial(j)) v = std::move(m);
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static constexpr bool kMayHoldRefs = FieldCodec<T>::kMayHoldRefs;
    static void Read(const Json& j, std::vector<T>& v, FieldReader& r) {
        if (!j.is_array()) {
            r.Error(std::string("expected a list [...], got ") + JsonTypeName(j));
            return;
        }
        std::vector<T> out(j.size());
        for (size_t i = 0; i < j.size(); ++i) {
            FieldReader::IndexScope at(r, i);
            FieldCodec<T>::Read(j[i], out[i], r);
        }
        v = std::move(out);
    }
    static void Remap(std::vector<T>& v, const CloneMap& m) {
        if constexpr (kMayHoldRefs)
            for (auto& e : v) FieldCodec<T>::Remap(e, m);
    }
};

template <class T>
struct FieldCodec<std::map<std::string, T>> {
    static constexpr bool kMayHoldRefs = FieldCodec<T>::kMayHoldRefs;
    static void Read(const Json& j, std::map<std::string, T>& v, FieldReader& r) {
        if (!j.is_object()) {
            r.Error(std::string("expected an object {\"name\": value, ...}, got ") + JsonTypeName(j));
            return;
        }
        std::map<std::string, T> out;
        for (auto it = j.begin(); it != j.end(); ++it) {
            FieldReader::KeyScope at(r, it.key());
            FieldCodec<T>::Read(it.value(), out[it.key()], r);
        }
        v = std::move(out);
    }
    static void Remap(std::map<std::string, T>& v, const CloneMap& m) {
        if constexpr (kMayHoldRefs)
            for (auto& [k, e] : v) FieldCodec<T>::Remap(e, m);
    }
};

template <class T>
struct FieldCodec<Ref<T>> {
    static constexpr bool kMayHoldRefs = true;
    static void Read(const Json& j, Ref<T>& v, FieldReader& r) {
        if (j.is_null()) {
            v.Reset();
            return;
        }
        FieldReader::RefTarget t;
        if (!r.ResolveRef(j, t)) return;
        if (T* p = detail::PickRefTarget<T>(t, r)) v = Ref<T>(p);
    }
    static void Remap(Ref<T>& v, const CloneMap& m) { m.Remap(v); }
};

// Data assets are shared values, not scene objects: a copy of a component
// names the same asset, so there is nothing to remap.
template <class T>
struct FieldCodec<std::shared_ptr<T>> : PlainCodec<std::shared_ptr<T>> {
    static void Read(const Json& j, std::shared_ptr<T>& v, FieldReader& r) {
        if (j.is_null()) {
            v.reset();
            return;
        }
        if (std::shared_ptr<void> p = r.ReadData(typeid(T), j)) v = std::static_pointer_cast<T>(std::move(p));
    }
};
template <class T>
struct FieldCodec<std::vector<std::shared_ptr<T>>> : PlainCodec<std::vector<std::shared_ptr<T>>> {
    static void Read(const Json& j, std::vector<std::shared_ptr<T>>& v, FieldReader& r) {
        std::vector<std::shared_ptr<void>> items;
        if (!r.ReadDataList(typeid(T), j, items)) return;
        std::vector<std::shared_ptr<T>> out;
        out.reserve(items.size());
        for (auto& p : items) out.push_back(std::static_pointer_cast<T>(std::move(p)));
        v = std::move(out);
    }
};

template <>
struct FieldCodec<MethodBinding> {
    static constexpr bool kMayHoldRefs = true;
    static void Read(const Json& j, MethodBinding& v, FieldReader& r) { detail::ReadBinding(j, v, r); }
    static void Remap(MethodBinding& v, const CloneMap& m) {
        m.Remap(v.target);
        m.Remap(v.objectArg);
    }
};

// A list of bindings; a single binding object is taken as a list of one.
template <>
struct FieldCodec<BoundEvent> {
    static constexpr bool kMayHoldRefs = true;
    static void Read(const Json& j, BoundEvent& v, FieldReader& r) {
        if (j.is_object()) {
            MethodBinding b;
            if (detail::ReadBinding(j, b, r)) v.calls = {std::move(b)};
            return;
        }
        FieldCodec<std::vector<MethodBinding>>::Read(j, v.calls, r);
    }
    static void Remap(BoundEvent& v, const CloneMap& m) { FieldCodec<std::vector<MethodBinding>>::Remap(v.calls, m); }
};

}  // namespace platform::assets
