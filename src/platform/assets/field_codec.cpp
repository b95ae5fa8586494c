/*
 * Turns JSON values into C++ field values and reports whatever does not fit through the
 * FieldReader it is given. The scalar readers check kind and range first and write their output
 * only on success, so a bad value leaves the field as it was. ReadFloats and ReadStruct write
 * piece by piece and may leave a partly filled target when they return false. Enums and structs
 * are looked up by std::type_index in ComponentRegistry, so their types must be registered before
 * a value is read. ReadStruct hands each member to the read function stored with its field, while
 * Key and Index scopes keep the error path in step.
 */
#include "platform/assets/field_codec.hpp"

#include <cfloat>
#include <cstdio>
#include <cmath>
#include <limits>

#include "platform/assets/component_registry.hpp"

namespace platform::assets {

const char* JsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::object: return "an object";
        case Json::value_t::array: return "a list";
        case Json::value_t::string: return "a string";
        case Json::value_t::boolean: return "a bool";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::binary: return "binary data";
        case Json::value_t::discarded: return "nothing";
    }
    return "a value";
}

namespace detail {

namespace {
std::string Got(const Json& j) { return std::string(", got ") + JsonTypeName(j); }

// Nine significant digits are enough to tell two floats apart, and the longest "%.9g" result fits
// the buffer with room to spare.
std::string Number(double d) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", d);
    return buf;
}

// Gives -1 for a character that is not a hex digit; ReadFloats tests for that before combining two
// digits into a byte.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

bool ReadInt(const Json& j, int& v, FieldReader& r) {
    constexpr long long lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // Unsigned is tested first because is_number_integer() is also true for unsigned values. Read
    // as long long, a number above its maximum would wrap to a negative one and the message would
    // show the wrong value.
    if (j.is_number_unsigned()) {
        const auto u = j.get<unsigned long long>();
        if (u > static_cast<unsigned long long>(hi)) {
            r.Error("integer " + std::to_string(u) + " is out of range");
            return false;
        }
        v = static_cast<int>(u);
        return true;
    }
    if (j.is_number_integer()) {
        const auto i = j.get<long long>();
        if (i < lo || i > hi) {
            r.Error("integer " + std::to_string(i) + " is out of range");
            return false;
        }
        v = static_cast<int>(i);
        return true;
    }
    if (j.is_number_float()) {
        const double d = j.get<double>();
        // A float counts as an integer when it has no fraction, so 3.0 gives 3 while 3.5 is an
        // error. The range test comes before the cast, since converting an out-of-range double to
        // int is undefined.
        if (std::isfinite(d) && d == std::floor(d) && d >= double(lo) && d <= double(hi)) {
            v = static_cast<int>(d);
            return true;
        }
        r.Error("expected an integer, got " + Number(d));
        return false;
    }
    r.Error("expected an integer" + Got(j));
    return false;
}

bool ReadDouble(const Json& j, double& v, FieldReader& r) {
    if (!j.is_number()) {
        r.Error("expected a number" + Got(j));
        return false;
    }
    const double d = j.get<double>();
    if (!std::isfinite(d)) {
        r.Error("number is not finite");
        return false;
    }
    v = d;
    return true;
}

bool ReadFloat(const Json& j, float& v, FieldReader& r) {
    double d = 0;
    if (!ReadDouble(j, d, r)) return false;
    // 1e39 is a finite double and passes ReadDouble, but no float can hold it. Checking here keeps
    // the cast below defined.
    if (std::abs(d) > double(FLT_MAX)) {
        r.Error("number " + Number(d) + " is out of range (largest: 3.4e38)");
        return false;
    }
    v = static_cast<float>(d);
    return true;
}

bool ReadBool(const Json& j, bool& v, FieldReader& r) {
    if (!j.is_boolean()) {
        r.Error("expected true or false" + Got(j));
        return false;
    }
    v = j.get<bool>();
    return true;
}

bool ReadString(const Json& j, std::string& v, FieldReader& r) {
    if (!j.is_string()) {
        r.Error("expected a string" + Got(j));
        return false;
    }
    v = j.get_ref<const std::string&>();
    return true;
}

// Reads n numbers into v, or four floats from a hex string when `colour` is set. The string form
// writes four values whatever n is, so pass `colour` only with room for four. A list is written as
// it is read, so after a failure v may hold some new values and some old ones.
bool ReadFloats(const Json& j, float* v, int n, bool colour, FieldReader& r) {
    if (colour && j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            float out[4] = {0, 0, 0, 1};
            bool ok = true;
            // Each pair of digits becomes one channel: "#ff8000" gives 255/255 = 1, 128/255 =
            // about 0.502 and 0. With seven characters the loop ends after three pairs and alpha
            // keeps its preset 1.
            for (size_t i = 1, k = 0; i < s.size(); i += 2, ++k) {
                const int hi = HexDigit(s[i]), lo = HexDigit(s[i + 1]);
                if (hi < 0 || lo < 0) ok = false;
                else out[k] = float(hi * 16 + lo) / 255.f;
            }
            if (ok) {
                for (int i = 0; i < 4; ++i) v[i] = out[i];
                return true;
            }
        }
        r.Error("colour \"" + s.substr(0, 32) + "\" is not \"#rrggbb\" or \"#rrggbbaa\"");
        return false;
    }
    if (!j.is_array() || j.size() != size_t(n)) {
        std::string want = "expected a list of " + std::to_string(n) + " numbers";
        if (colour) want += " [r, g, b, a] or \"#rrggbb\"";
        r.Error(want + (j.is_array() ? ", got " + std::to_string(j.size()) + " values" : Got(j)));
        return false;
    }
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        FieldReader::IndexScope at(r, size_t(i));
        // The read stands left of && so that it runs even after an earlier element failed; one
        // pass then reports every bad number in the list.
        ok = ReadFloat(j[size_t(i)], v[i], r) && ok;
    }
    return ok;
}

bool ReadEnum(std::type_index type, const Json& j, long long& v, FieldReader& r) {
    const EnumInfo* e = ComponentRegistry::Get().FindEnum(type);
    if (!e) {
        r.Error("enum type is not registered (PLATFORM_REGISTER_ENUM)");
        return false;
    }
    // The list of names is built up front because both error messages below use it.
    std::string names;
    for (auto& [n, x] : e->values) names += (names.empty() ? "" : ", ") + n;
    if (!j.is_string()) {
        r.Error("expected one of " + names + Got(j));
        return false;
    }
    const std::string& s = j.get_ref<const std::string&>();
    for (auto& [n, x] : e->values)
        if (n == s) {
            v = x;
            return true;
        }
    r.Error("\"" + s.substr(0, 64) + "\" is not a " + e->name + " (one of " + names + ")");
    return false;
}

bool ReadStruct(std::type_index type, void* obj, const Json& j, FieldReader& r) {
    const TypeInfo* t = ComponentRegistry::Get().FindStruct(type);
    if (!t) {
        r.Error("value type is not registered (PLATFORM_REGISTER_STRUCT)");
        return false;
    }
    if (!j.is_object()) {
        r.Error("expected an object {...} for " + t->name + Got(j));
        return false;
    }
    // The field read functions are not asked for a result here, so success is judged by whether
    // the error count grew.
    const size_t before = r.ErrorCount();
    // Members are read in the order of the JSON object, and those it does not mention keep their
    // present value. An unknown key is reported and skipped, so the remaining members are still
    // read.
    for (auto it = j.begin(); it != j.end(); ++it) {
        FieldReader::KeyScope at(r, it.key());
        const FieldInfo* f = t->FindField(it.key());
        if (!f) {
            std::string names;
            for (const FieldInfo& x : t->fields) names += (names.empty() ? "" : ", ") + x.name;
            r.Error("unknown field \"" + it.key() + "\" of " + t->name + " (fields: " + names + ")");
            continue;
        }
        f->read(obj, it.value(), r);
    }
    return r.ErrorCount() == before;
}

void RemapStruct(std::type_index type, void* obj, const CloneMap& m) {
    const TypeInfo* t = ComponentRegistry::Get().FindStruct(type);
    // hasRefs spares structs without references the walk over their fields; f.remap is tested as
    // well because single fields may have none.
    if (!t || !t->hasRefs) return;
    for (const FieldInfo& f : t->fields)
        if (f.remap) f.remap(obj, m);
}

std::string TypeNameOf(std::type_index type) {
    if (const TypeInfo* t = ComponentRegistry::Get().FindComponent(type)) return t->name;
    return UnqualifiedName(type.name());
}

// Returns the first match in component order, or null. The pointer is borrowed from the object,
// which keeps ownership.
Component* FindComponentByName(GameObject& go, std::string_view typeName) {
    for (auto& c : go.components())
        if (c->TypeName() == typeName) return c.get();
    return nullptr;
}

// An empty path passes unchecked, so a field may name no file. The list overload checks each entry
// under its own index and goes on after a bad one.
bool CheckAssetPaths(const std::string& v, FieldReader& r) { return v.empty() || r.CheckAssetPath(v); }
bool CheckAssetPaths(const std::vector<std::string>& v, FieldReader& r) {
    bool ok = true;
    for (size_t i = 0; i < v.size(); ++i) {
        FieldReader::IndexScope at(r, i);
        ok = CheckAssetPaths(v[i], r) && ok;
    }
    return ok;
}

}  // namespace detail
}  // namespace platform::assets
