/*
 * Keeps a node's active state and scene in step with its parents, and takes in new components.
 * SetActive recomputes the whole subtree before the engine syncs it, so the sync sees settled
 * flags. AttachComponent stores a component before the engine is told of it.
 */
#include "platform/engine/game_object.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/scene_changes.hpp"

namespace platform {

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    activeSelf_ = active;
    RefreshActiveInHierarchy();
    engine_->SyncSubtree(*this);
}

void GameObject::RefreshActiveInHierarchy() {
    detail::NoteSceneChange();
    Transform* p = transform_->parent();
    // Set before the children are visited, so each child compares itself with a parent that is
    // already right.
    if (p && scene_ != p->gameObject().scene_) {
        const int was = scene_;
        scene_ = p->gameObject().scene_;
        engine_->SceneMembership(*this, was);
    }
    activeInHierarchy_ = activeSelf_ && (!p || p->gameObject().activeInHierarchy_);
    for (Transform* c : transform_->children()) c->gameObject().RefreshActiveInHierarchy();
}

Component* GameObject::AttachComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    raw->gameObject_ = this;
    detail::NoteSceneChange();
    if (released_) {
        raw->isTransform_ = dynamic_cast<Transform*>(raw) != nullptr;
        components_.push_back(std::move(c));
        return raw;
    }
    raw->handle_ = detail::Objects().Add(raw);
    components_.push_back(std::move(c));
    // A Transform returns here without RegisterComponent or SyncComponent; only the first one
    // becomes transform_.
    if (auto* t = dynamic_cast<Transform*>(raw)) {
        raw->isTransform_ = true;
        if (!transform_) transform_ = t;
        return raw;
    }
    engine_->RegisterComponent(*raw);
    engine_->SyncComponent(*raw);
    return raw;
}

}  // namespace platform
