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
#include <memory>
#include <string>
#include <string_view>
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
    std::string_view TypeName() const override { return #Type; }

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

class Component : public Object {
public:
    Component() = default;
    Component(const Component& o) : Object(o), enabled_(o.enabled_) {}
    ~Component() override = default;

    virtual std::unique_ptr<Component> Clone() const = 0;
    virtual std::string_view TypeName() const = 0;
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
    size_t behaviourIndex_ = 0;  // index in the engine's update list
};

// The OnCloned used by components that do not override it (set by the asset
// layer, which knows every registered Ref field). Null: nothing is remapped.
using CloneRemapFn = void (*)(Component&, const CloneMap&);
void SetDefaultCloneRemap(CloneRemapFn fn);

}  // namespace platform
