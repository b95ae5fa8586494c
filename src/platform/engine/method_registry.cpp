/*
 * Keeps callables in a map from type name to method name and runs them on components. Find does
 * the lookup, and Call uses it with the component's own TypeName().
 */
#include "platform/engine/method_registry.hpp"

#include <algorithm>

#include "platform/engine/component.hpp"

namespace platform {

MethodRegistry& MethodRegistry::Get() {
    // Built on first use, so static registrars in other source files can run in any order before
    // main.
    static MethodRegistry r;
    return r;
}

void MethodRegistry::Register(std::string type, std::string method, MethodFn fn) {
    // A second registration of the same pair replaces the first.
    methods_[std::move(type)][std::move(method)] = std::move(fn);
}

const MethodFn* MethodRegistry::Find(std::string_view type, std::string_view method) const {
    auto t = methods_.find(std::string(type));
    if (t == methods_.end()) return nullptr;
    auto m = t->second.find(std::string(method));
    return m == t->second.end() ? nullptr : &m->second;
}

bool MethodRegistry::Call(Component& c, std::string_view method, const MethodArg& arg) const {
    const MethodFn* fn = Find(c.TypeName(), method);
    if (!fn) return false;
    (*fn)(c, arg);
    return true;
}

std::vector<std::string> MethodRegistry::MethodsOf(std::string_view type) const {
    std::vector<std::string> out;
    auto t = methods_.find(std::string(type));
    if (t != methods_.end())
        for (const auto& [name, fn] : t->second) out.push_back(name);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace platform
