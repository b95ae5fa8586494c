// FileBuilder and data assets: data files (one value of a registered data
// type, or a list of them) and data fields of components, whether they name a
// data file or write the value inline. Format in assets/FORMAT.md, "Data files".
//
// A value read inline belongs to the field that wrote it; a value read from a
// file is shared by every field that names the file (the library keeps it).
#include "platform/assets/builder_text.hpp"
#include "platform/assets/file_builder.hpp"
#include "platform/assets/suggest.hpp"

namespace platform::assets {

namespace {
// Turns data JSON into type-erased values. The shape of the JSON picks the way: an object is
// filled field by field through its registered type, a string names a file the library loads, an
// array is read element by element. BuildData handles the top of a data file and fills a DataFile,
// while ReadData and ReadDataList serve values met further down, whose fields may hold data again.
// Success is mostly judged by whether the shared error list grew, so a problem several levels down
// also fails the values around it.
const char* kOneKey = "type";     // {"type": "EX_Level", fields...}
const char* kListKey = "listOf";  // {"listOf": "EX_Level", "items": [...]}
const char* kItemsKey = "items";

const TypeInfo* DataTypeNamed(const std::string& name) { return ComponentRegistry::Get().FindData(name); }
}  // namespace

// Lets each key that names a field write into a fresh value through an untyped pointer, so the
// value and the FieldInfo must come from the same TypeInfo. Fields the JSON leaves out keep what
// createData gave them.
std::shared_ptr<void> FileBuilder::ReadDataObject(const TypeInfo& type, const Json& object) {
    std::shared_ptr<void> value = type.createData();
    const size_t before = errors_.size();
    for (auto it = object.begin(); it != object.end(); ++it) {
        const std::string& k = it.key();
        if (IsComment(k)) continue;
        PushKey(k);
        // Tested before the field lookup, so "type" is a reserved key: a registered field of that
        // name would not be reached from JSON.
        if (k == kOneKey) {
            // Optional inline, required at the top of a one-value file: it must name this type.
            if (!it->is_string()) Error(std::string("expected a data type name, got ") + JsonTypeName(*it));
            else if (it->get_ref<const std::string&>() != type.name)
                Error("a " + Quote(it->get_ref<const std::string&>()) + " where a " + type.name + " is expected");
        } else if (const FieldInfo* f = type.FindField(k)) {
            f->read(value.get(), *it, *this);
        } else {
            std::vector<std::string> names{kOneKey};
            for (const FieldInfo& x : type.fields) names.push_back(x.name);
            Error("unknown field " + Quote(k) + " of " + type.name + DidYouMean(k, names) + "; its fields are " +
                  NameList(names));
        }
        // Pop comes before the stop test, so leaving the loop early still restores the path the
        // caller had.
        Pop();
        if (StopRequested()) break;
    }
    // Only growth since `before` counts: with 3 errors on entry and 3 now, the value is returned;
    // with 4, a half-filled value is dropped and the caller gets null.
    return errors_.size() == before ? value : nullptr;
}

// `out` gets its type and list flag before any value is read, so after a false return it may be
// partly filled and must not be used.
bool FileBuilder::BuildData(DataFile& out) {
    begun_ = true;
    stage_ = Stage::Done;
    const size_t before = errors_.size();
    if (!doc_.is_object()) {
        Error(std::string("expected an object {\"type\": ..., ...} at the top of a data file, got ") +
              JsonTypeName(doc_));
        return false;
    }
    const bool one = doc_.contains(kOneKey), list = doc_.contains(kListKey);
    // Equal flags mean both keys or neither; `one` then tells which of the two messages fits. Past
    // this point exactly one key is present, so the lookup below finds an existing entry.
    if (one == list) {
        Error(one ? "a data file has either \"type\" (one value) or \"listOf\" (a list), not both"
                  : "a data file starts with \"type\": \"Name\" (one value) or \"listOf\": \"Name\" (a list); "
                    "data types: " + NameList(ComponentRegistry::Get().DataNames()));
        return false;
    }
    const char* key = one ? kOneKey : kListKey;
    const Json& nameJson = doc_[key];
    PushKey(key);
    const TypeInfo* type = nullptr;
    if (!nameJson.is_string()) {
        Error(std::string("expected a data type name, got ") + JsonTypeName(nameJson));
    } else {
        const std::string& name = nameJson.get_ref<const std::string&>();
        type = DataTypeNamed(name);
        if (!type)
            Error("unknown data type " + Quote(name) + DidYouMean(name, ComponentRegistry::Get().DataNames()) +
                  "; data types are " + NameList(ComponentRegistry::Get().DataNames()));
    }
    Pop();
    if (!type) return false;
    out.type = type->type;
    out.typeName = type->name;
    out.isList = list;
    if (one) {
        out.value = ReadDataObject(*type, doc_);
        return out.value && errors_.size() == before;
    }
    // Stray keys are reported without stopping, so the items are still read and their errors show
    // up in the same run.
    for (auto it = doc_.begin(); it != doc_.end(); ++it)
        if (it.key() != kListKey && it.key() != kItemsKey && !IsComment(it.key())) {
            PushKey(it.key());
            Error("unknown key " + Quote(it.key()) + " in a data list (a list has \"listOf\" and \"items\")");
            Pop();
        }
    auto items = doc_.find(kItemsKey);
    if (items == doc_.end()) {
        Error("a data list needs \"items\": [...] (inline values or data file paths)");
        return false;
    }
    PushKey(kItemsKey);
    // The result can be ignored because the error count below decides.
    ReadDataList(type->type, *items, out.items);
    Pop();
    return errors_.size() == before;
}

// Needs a JSON string, which both callers check first. The reason in `why` is reported here, at
// the place that names the file.
const DataFile* FileBuilder::LoadDataFile(const Json& value) {
    std::string why;
    const DataFile* d = lib_.LoadData(value.get<std::string>(), errors_, why);
    if (!d) Error(why);
    return d;
}

// A data file must match the wanted type exactly, and a one-value field does not accept a list
// file, even one with a single item. For a file, the returned pointer is the library's own value,
// not a copy.
std::shared_ptr<void> FileBuilder::ReadData(std::type_index type, const Json& value) {
    const TypeInfo* t = ComponentRegistry::Get().FindData(type);
    if (!t) {
        Error("value type is not registered as data (PLATFORM_REGISTER_DATA)");
        return nullptr;
    }
    if (value.is_object()) return ReadDataObject(*t, value);
    if (!value.is_string()) {
        Error("expected a data file path such as \"data/levels.json\" or an inline " + t->name + " {...}, got " +
              JsonTypeName(value));
        return nullptr;
    }
    const DataFile* d = LoadDataFile(value);
    if (!d) return nullptr;
    const std::string path = value.get<std::string>();
    if (d->isList) {
        Error("data file " + Quote(path) + " holds a list of " + d->typeName + " where one " + t->name +
              " is expected");
        return nullptr;
    }
    if (d->type != t->type) {
        Error("data file " + Quote(path) + " holds a " + d->typeName + " where a " + t->name + " is expected");
        return nullptr;
    }
    return d->value;
}

// `out` is written only on success, so after a failure it still holds what the caller had in it.
bool FileBuilder::ReadDataList(std::type_index type, const Json& value, std::vector<std::shared_ptr<void>>& out) {
    const TypeInfo* t = ComponentRegistry::Get().FindData(type);
    if (!t) {
        Error("value type is not registered as data (PLATFORM_REGISTER_DATA)");
        return false;
    }
    if (value.is_string()) {
        const DataFile* d = LoadDataFile(value);
        if (!d) return false;
        const std::string path = value.get<std::string>();
        if (!d->isList || d->type != t->type) {
            Error("data file " + Quote(path) + " holds " + (d->isList ? "a list of " : "one ") + d->typeName +
                  " where a list of " + t->name + " is expected");
            return false;
        }
        // Copies the vector of pointers: the caller may reorder or shorten its list freely, but
        // the items stay the ones the file holds.
        out = d->items;
        return true;
    }
    if (!value.is_array()) {
        Error("expected a data list file path such as \"data/levels.json\" or a list [...] of " + t->name + ", got " +
              JsonTypeName(value));
        return false;
    }
    std::vector<std::shared_ptr<void>> items;
    bool ok = true;
    for (size_t i = 0; i < value.size() && !StopRequested(); ++i) {
        IndexScope at(*this, i);
        // Each element may be an inline object or the path of a one-value file; a path to a list
        // file is an error, so lists do not nest.
        std::shared_ptr<void> v = ReadData(type, value[i]);
        ok = ok && v != nullptr;
        // A failed element leaves a null here and reading goes on to find further errors; `ok` is
        // then false, so that null does not reach `out`.
        items.push_back(std::move(v));
    }
    if (ok) out = std::move(items);
    return ok;
}

}  // namespace platform::assets
