#pragma once
// GameObject: a named, tagged node of a scene with a Transform and components.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/component.hpp"
#include "platform/engine/transform.hpp"

namespace platform {

class Engine;

// Scene ids: >= 1 loaded or loading scenes; these two are special.
inline constexpr int kNoScene = 0;               // templates: never updated, never found
inline constexpr int kDontDestroyOnLoadScene = -1;

class GameObject final : public Object {
public:
    std::string name;
    std::string tag = "Untagged";

    ~GameObject() override;
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    Transform& transform() const { return *transform_; }
    Engine& engine() const { return *engine_; }
    int scene() const { return scene_; }
    // A template (loaded from an asset, or built by a test) lives in no scene:
    // it is never updated, never found by lookups, and only copied by Instantiate.
    bool isTemplate() const { return scene_ == kNoScene; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);
    bool CompareTag(std::string_view t) const { return tag == t; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        AttachComponent(std::move(c));
        return raw;
    }
    // Takes ownership of an already built component (loader, cloning). On an
    // object already removed the component is kept with it, inert: it reads
    // as destroyed and never runs.
    Component* AttachComponent(std::unique_ptr<Component> c);

    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* p = detail::ComponentCast<T>(c.get())) return p;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* p = detail::ComponentCast<T>(c.get())) out.push_back(p);
        return out;
    }
    // Depth first, this object first. Inactive objects are skipped unless asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return nullptr;
        if (auto* p = GetComponent<T>()) return p;
        for (Transform* child : transform_->children())
            if (auto* p = child->gameObject().GetComponentInChildren<T>(includeInactive)) return p;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_ && !isTemplate()) return;
        for (auto* p : GetComponents<T>()) out.push_back(p);
        for (Transform* child : transform_->children())
            child->gameObject().GetComponentsInChildren<T>(out, includeInactive);
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    explicit GameObject(Engine& e) : engine_(&e) {}
    void RefreshActiveInHierarchy();

    Engine* engine_;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    int scene_ = kNoScene;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    size_t liveIndex_ = 0;  // index in the engine's object list
    size_t sceneIndex_ = 0;  // index in the engine's list of scene objects, while listed there
    bool released_ = false;  // removed; only its memory is left until the end of the frame
};

template <class T>
T* Component::GetComponent() const {
    return gameObject_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace platform
