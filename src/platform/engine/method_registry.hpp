#pragma once
// Methods callable by name: delayed calls (Invoke), and the handlers that a
// scene file binds (buttons, events). Register next to the class:
//
//   PLATFORM_METHOD(EX_GameManager, FirstTap);
//
// A method takes no argument; handlers with an argument register through
// RegisterWithArg (one int, float, string or object argument, as bound data).
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

namespace platform {

class Component;
class Object;

using MethodArg = std::variant<std::monostate, int, float, std::string, Object*>;
using MethodFn = std::function<void(Component&, const MethodArg&)>;

class MethodRegistry {
public:
    static MethodRegistry& Get();
    void Register(std::string type, std::string method, MethodFn fn);
    // nullptr when `type` has no such method.
    const MethodFn* Find(std::string_view type, std::string_view method) const;
    // Calls it; false (nothing done) when unknown.
    bool Call(Component& c, std::string_view method, const MethodArg& arg = {}) const;
    // Names registered for `type`, sorted (messages of the asset loader).
    std::vector<std::string> MethodsOf(std::string_view type) const;

private:
    std::unordered_map<std::string, std::unordered_map<std::string, MethodFn>> methods_;
};

namespace detail {
struct MethodRegistrar {
    MethodRegistrar(const char* type, const char* method, MethodFn fn) {
        // Registered under the bare class name, as TypeName() reports it
        // (PLATFORM_METHOD(ui::Button, X) registers "Button").
        std::string_view t(type);
        if (auto p = t.rfind("::"); p != std::string_view::npos) t.remove_prefix(p + 2);
        MethodRegistry::Get().Register(std::string(t), method, std::move(fn));
    }
};
}  // namespace detail

#define PLATFORM_METHOD_CAT2(a, b) a##b
#define PLATFORM_METHOD_CAT(a, b) PLATFORM_METHOD_CAT2(a, b)
// Registers Type::Method() (no argument) under its own name.
#define PLATFORM_METHOD(Type, Method)                                                             \
    static ::platform::detail::MethodRegistrar PLATFORM_METHOD_CAT(kMethod_##Type##_##Method, __LINE__)( \
        #Type, #Method, [](::platform::Component& c, const ::platform::MethodArg&) { static_cast<Type&>(c).Method(); })

}  // namespace platform
