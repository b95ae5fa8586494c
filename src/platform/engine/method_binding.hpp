#pragma once
// Handlers bound in a scene file: a button's click, a pool object's
// "onObjectUse". A binding names an object's component and one of its methods
// registered by name (method_registry.hpp), with an optional bound argument,
// exactly as a scene editor wires them; the asset loader fills and validates
// them. A BoundEvent is a list of bindings plus listeners added by code.
//
//   struct Button : Component { ... BoundEvent onClick; };
//   PLATFORM_REGISTER_COMPONENT(Button, PLATFORM_FIELD(Button, onClick));
//   ...
//   onClick.Invoke();  // calls every bound handler, in file order
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/method_registry.hpp"
#include "platform/engine/ref.hpp"

namespace platform {

struct MethodBinding {
    Ref<Component> target;   // empty once its object is destroyed: the call is skipped
    std::string method;      // registered name, e.g. "NextLevelButton"
    MethodArg arg;           // int, float or string bound in the file (monostate: none)
    Ref<Object> objectArg;   // an object bound as the argument (used when set)

    // False (nothing done) when the target is gone or has no such method.
    bool Invoke() const {
        Component* c = target.Get();
        if (!c) return false;
        if (objectArg.handle().index != 0) return MethodRegistry::Get().Call(*c, method, MethodArg(objectArg.Get()));
        return MethodRegistry::Get().Call(*c, method, arg);
    }
};

class BoundEvent {
public:
    std::vector<MethodBinding> calls;  // bound in the scene file

    void AddListener(std::function<void()> fn) { listeners_.push_back(std::move(fn)); }
    void RemoveAllListeners() { listeners_.clear(); }
    // Bound calls first, then code listeners. Copies the lists: a handler may
    // change the event (or destroy its owner) while it runs.
    void Invoke() const {
        const std::vector<MethodBinding> bound = calls;
        const std::vector<std::function<void()>> fns = listeners_;
        for (const auto& b : bound) b.Invoke();
        for (const auto& f : fns) f();
    }
    size_t listenerCount() const { return listeners_.size(); }

private:
    std::vector<std::function<void()>> listeners_;
};

}  // namespace platform
