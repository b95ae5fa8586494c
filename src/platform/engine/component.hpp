#pragma once
// Component: behaviour attached to a GameObject. The engine calls the hooks
// below in the frame order documented in engine.hpp.
//
// Lifecycle (as mainstream component engines do):
//  - Awake once, when the object is first active in the hierarchy (at once for
//    AddComponent on an active object; after the whole clone exists for
//    Instantiate; at activation for scene loads).
//  - OnEnable / OnDisable whenever the component becomes / stops being
//    enabled on an object active in the hierarchy.
//  - Start once, before the component's first FixedUpdate or Update. A
//    component created during Update gets its Start at the next start pass
//    (the next fixed step or the next frame), so it gets no LateUpdate before
//    its Start.
//  - OnDestroy when it is really removed (end of the frame for Destroy).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/engine/object.hpp"
#include "platform/engine/ref.hpp"

namespace platform {

class Engine;
class GameObject;
class Transform;
class Collider;  // physics layer
class Routine;

// Declares the copy used by Instantiate and the type's name. Put it first in
// every concrete component class body.
#define PLATFORM_COMPONENT(Type)                                              \
public:                                                                       \
    std::unique_ptr<::platform::Component> Clone() const override {           \
        return std::make_unique<Type>(*this);                                 \
    }                                                                         \
    std::string_view TypeName() const override { return #Type; }              \
    unsigned FrameHooks() const override {                                    \
        return ::platform::detail::FrameHooksOf<decltype(&Type::FixedUpdate), \
                                                decltype(&Type::Update),      \
                                                decltype(&Type::LateUpdate)>(); \
    }

// Maps originals to their clones while Instantiate copies a hierarchy, so that
// references inside the copied hierarchy point into the copy.
class CloneMap {
public:
    virtual ~CloneMap() = default;
    // The clone of `original`, or `original` itself when it lies outside the copy.
    virtual Object* Map(Object* original) const = 0;
    template <class T>
    void Remap(Ref<T>& r) const {
        if (T* p = r.Get()) r = Ref<T>(static_cast<T*>(Map(p)));
    }
};

class Component;

namespace detail {
// Which per-frame hooks a type has of its own (engine.cpp calls only those):
// a hook the type inherits from Component is a member of Component.
inline constexpr unsigned kFixedUpdateHook = 1, kUpdateHook = 2, kLateUpdateHook = 4;
inline constexpr unsigned kAllFrameHooks = kFixedUpdateHook | kUpdateHook | kLateUpdateHook;
template <class Fixed, class Update, class Late>
constexpr unsigned FrameHooksOf() {
    using Inherited = void (Component::*)();
    return (std::is_same_v<Fixed, Inherited> ? 0u : kFixedUpdateHook) |
           (std::is_same_v<Update, Inherited> ? 0u : kUpdateHook) |
           (std::is_same_v<Late, Inherited> ? 0u : kLateUpdateHook);
}
}  // namespace detail

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    ~Component() override = default;

    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual std::string_view TypeName() const = 0;
    // detail::k*Hook bits of the frame hooks this type overrides
    // (PLATFORM_COMPONENT works them out); a class without it gets them all.
    virtual unsigned FrameHooks() const { return detail::kAllFrameHooks; }
    // Called on every clone after Instantiate copied the whole hierarchy and
    // before any Awake. Override to remap Ref fields (CloneMap::Remap). The
    // default asks the registered field table (assets layer), if any.
    virtual void OnCloned(const CloneMap& map);

    // Lifecycle hooks.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationQuit() {}

    GameObject& gameObject() const { return *gameObject_; }
    Transform& transform() const;
    Engine& engine() const;
    const std::string& name() const;
    const std::string& tag() const;
    bool CompareTag(std::string_view t) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool e);
    bool isActiveAndEnabled() const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

    // Delayed call of a method registered by name (method_registry.hpp), on
    // scaled time. A repeat rate > 0 calls it again every `repeatRate` s.
    void Invoke(std::string_view method, float delay, float repeatRate = 0.f);
    void CancelInvoke();                        // every pending call of this component
    void CancelInvoke(std::string_view method);  // pending calls of one method
    bool IsInvoking(std::string_view method) const;

    // Runs the routine at once up to its first wait; it is resumed each frame
    // after the delayed calls and stops with this component's object.
    void StartCoroutine(Routine routine);
    void StopAllCoroutines();

private:
    friend class Engine;
    friend class GameObject;

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enabledState_ = false;  // OnEnable called and OnDisable not yet
    bool isTransform_ = false;
    bool listed_ = false;        // in the engine's update and start lists (never while in no scene)
    size_t behaviourIndex_ = 0;  // index in the engine's update list, when listed_
    uint64_t serial_ = 0;        // registration order, from 1
};

namespace detail {

// dynamic_cast<T*>(c), with its answer remembered per most-derived type.
//
// Lookups by type (GetComponent<T>, FindObjectsOfType<T>) mostly miss, and a
// missing dynamic_cast walks the whole base-class graph comparing type names
// with strcmp (type_info names are not merged across libraries with this
// toolchain): 20-50 ns each, and a scene-wide lookup tests every component of
// every object. Whether a component is a T, and where its T part lies, depend
// only on its most-derived type (a class has one Component base, and the
// layout of a complete object is fixed), so both are kept by that type's
// type_info address: a repeat costs one vtable load and a probe of a small
// table. Per thread, so that no lock is needed; a full table (more distinct
// component types than slots) only means the extra types go through
// dynamic_cast every time.
struct CastSlot {
    const std::type_info* type;  // null: empty
    std::ptrdiff_t offset;       // from the Component part to the T part, or kNotA
};
inline constexpr std::ptrdiff_t kNotA = PTRDIFF_MIN;
inline constexpr size_t kCastSlots = 128;  // a power of two; a game has a few dozen component types

template <class T>
struct CastCache {
    static inline thread_local CastSlot slots[kCastSlots]{};
};

template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_base_of_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        const std::type_info* type = &typeid(*c);
        CastSlot* slots = CastCache<T>::slots;
        size_t i = static_cast<size_t>((reinterpret_cast<uintptr_t>(type) >> 4) * 0x9E3779B97F4A7C15ull >> 57) &
                   (kCastSlots - 1);
        for (size_t probe = 0; probe < kCastSlots; ++probe, i = (i + 1) & (kCastSlots - 1)) {
            CastSlot& s = slots[i];
            if (s.type == type) {
                if (s.offset == kNotA) return nullptr;
                return reinterpret_cast<T*>(reinterpret_cast<char*>(c) + s.offset);
            }
            if (!s.type) {
                T* p = dynamic_cast<T*>(c);
                s.type = type;
                s.offset = p ? reinterpret_cast<const char*>(p) - reinterpret_cast<const char*>(c) : kNotA;
                return p;
            }
        }
        return dynamic_cast<T*>(c);
    }
}

}  // namespace detail

// The OnCloned used by components that do not override it (set by the asset
// layer, which knows every registered Ref field). Null: nothing is remapped.
using CloneRemapFn = void (*)(Component&, const CloneMap&);
void SetDefaultCloneRemap(CloneRemapFn fn);

}  // namespace platform
