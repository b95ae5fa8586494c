#pragma once
// What a field codec may ask of the loader while it reads one value: report
// an error at the current place, resolve a reference, load a material, check
// an asset path. The loader implements it and adds file, object, component,
// field and JSON path to every message, so codecs only say what is wrong.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/render/data/material.hpp"

namespace platform {
class GameObject;
}

namespace platform::assets {

// Objects keep the order of the file: components are added, children built
// and overrides applied in the order a designer wrote them.
using Json = nlohmann::ordered_json;

class FieldReader {
public:
    virtual ~FieldReader() = default;

    // A problem with the value being read, e.g. "expected a number, got a string".
    virtual void Error(std::string message) = 0;
    // Errors reported so far (a setter is called only when a read added none).
    virtual size_t ErrorCount() const = 0;

    // Where inside the field the reader is (list index, struct member); each
    // Push has its Pop. Use the Scope helpers below.
    virtual void PushKey(std::string_view key) = 0;
    virtual void PushIndex(size_t index) = 0;
    virtual void Pop() = 0;

    // A reference value: "#id", "#id/Child/Grandchild" (children by name),
    // either with ":ComponentType"; or a template path "templates/x.json"
    // (optionally with ":ComponentType"). On success `object` is set and
    // `component` holds the type named after ':' (empty when none). Reports
    // its own errors and returns false.
    struct RefTarget {
        GameObject* object = nullptr;
        std::string component;
        bool isTemplate = false;
    };
    virtual bool ResolveRef(const Json& value, RefTarget& out) = 0;

    // A material: a material file path or an inline material object.
    // Null (error reported) on failure.
    virtual MaterialPtr ReadMaterial(const Json& value) = 0;

    // A data asset of the registered data type `type` (assets/FORMAT.md, "Data files"): the
    // path of a data file holding one, or the value written inline as an
    // object of its fields. Null (error reported) on failure.
    virtual std::shared_ptr<void> ReadData(std::type_index type, const Json& value) = 0;
    // A list of them: the path of a data list file, or a JSON list whose
    // entries are paths or inline values. False (errors reported) on failure.
    virtual bool ReadDataList(std::type_index type, const Json& value, std::vector<std::shared_ptr<void>>& out) = 0;

    // A path of a file under assets/ (sprite, texture, level file): reports
    // paths that leave assets/ or name no file; false then.
    virtual bool CheckAssetPath(const std::string& path) = 0;
    // The assets folder paths are relative to (fields that read the file
    // they name, such as models and particle looks).
    virtual std::filesystem::path AssetsRoot() const { return {}; }

    struct KeyScope {
        FieldReader& r;
        KeyScope(FieldReader& reader, std::string_view key) : r(reader) { r.PushKey(key); }
        ~KeyScope() { r.Pop(); }
        KeyScope(const KeyScope&) = delete;
        KeyScope& operator=(const KeyScope&) = delete;
    };
    struct IndexScope {
        FieldReader& r;
        IndexScope(FieldReader& reader, size_t i) : r(reader) { r.PushIndex(i); }
        ~IndexScope() { r.Pop(); }
        IndexScope(const IndexScope&) = delete;
        IndexScope& operator=(const IndexScope&) = delete;
    };
};

// "a number", "a string", ... for messages about a value of the wrong type.
const char* JsonTypeName(const Json& j);

}  // namespace platform::assets
