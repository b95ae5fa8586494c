#pragma once
// Ref<T>: a weak handle to an engine object. Reads as empty once the target
// is destroyed, like a destroyed engine object comparing equal to null.
// Never hold a raw pointer to an engine object across frames; hold a Ref.
#include <cassert>
#include <type_traits>

#include "platform/engine/object.hpp"

namespace platform {

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : h_(p ? static_cast<const Object*>(p)->handle() : ObjectHandle{}) {}
    Ref(T& p) : Ref(&p) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
    Ref(const Ref<U>& o) : h_(o.handle()) {}

    // The target, or nullptr when it was destroyed or never set.
    T* Get() const {
        Object* o = detail::Objects().Resolve(h_);
        return o ? static_cast<T*>(o) : nullptr;
    }
    explicit operator bool() const { return Get() != nullptr; }
    T* operator->() const {
        T* p = Get();
        assert(p && "dereferencing an empty Ref");
        return p;
    }
    T& operator*() const { return *operator->(); }
    ObjectHandle handle() const { return h_; }
    void Reset() { h_ = {}; }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

private:
    ObjectHandle h_{};
};

}  // namespace platform
