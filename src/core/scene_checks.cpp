/*
 * Collects checks in one shared list and runs them in the order they were registered, each
 * appending its errors to the caller's vector; a Need turns a failed condition into one such
 * error.
 */
#include "core/scene_checks.hpp"

#include "platform/assets/file_builder.hpp"

namespace scene_checks {
namespace {

// A function-local static: components declare their needs from static
// initialisers in any order.
std::vector<Check>& Checks() {
    static std::vector<Check> checks;
    return checks;
}

}  // namespace

void AddCheck(Check check) { Checks().push_back(std::move(check)); }

void CheckScene(const std::string& file, const std::vector<platform::GameObject*>& objects,
                std::vector<platform::assets::AssetError>& out) {
    // Looping over objects first keeps one object's errors together in `out`. Entries must not be
    // null, since each is dereferenced for every check.
    for (platform::GameObject* go : objects)
        for (const Check& check : Checks()) check(file, *go, out);
}

void Need::That(bool ok, const char* field, const char* what) {
    if (ok) return;
    platform::assets::AssetError e;
    e.file = file_;
    e.object = platform::assets::ObjectPath(&component_.gameObject());
    e.field = std::string(component_.TypeName()) + "." + field;
    e.message = what;
    out_.push_back(std::move(e));
}

void Need::Reference(bool set, const char* field) {
    That(set, field, "required reference is missing; set it in the scene file");
}

}  // namespace scene_checks
