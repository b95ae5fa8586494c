#include "platform/engine/engine.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <unordered_map>

#include "platform/engine/invoke.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/routine.hpp"
#include "platform/engine/scene_changes.hpp"

namespace platform {

namespace {
// Passes of RunStarts in one call (a Start that creates components makes another pass).
constexpr int kMaxStartPasses = 64;
std::vector<Engine*>& EngineStack() {
    static std::vector<Engine*> s;
    return s;
}

class MapCloneMap final : public CloneMap {
public:
    std::unordered_map<Object*, Object*> map;
    Object* Map(Object* o) const override {
        auto it = map.find(o);
        return it == map.end() ? o : it->second;
    }
};
}  // namespace

Engine::Engine()
    : settings_(std::make_unique<SettingsStore>()),
      scenes_(std::make_unique<SceneManager>(*this)),
      routines_(std::make_unique<RoutineScheduler>()),
      invokes_(std::make_unique<InvokeScheduler>()) {
    EngineStack().push_back(this);
    current_ = this;
}

Engine::~Engine() {
    // Every object goes with the engine, with its OnDisable/OnDestroy, while
    // modules still exist (a collider's OnDisable talks to physics).
    TearDown([](const GameObject&, int) { return true; }, kNoScene, "engine teardown");
    released_.clear();
    routines_.reset();
    invokes_.reset();
    moduleOrder_.clear();
    modules_.clear();
    auto& s = EngineStack();
    s.erase(std::remove(s.begin(), s.end(), this), s.end());
    current_ = s.empty() ? nullptr : s.back();
}

// ---------------------------------------------------------------- objects

GameObject& Engine::NewObject(std::string name, int scene) {
    auto go = std::unique_ptr<GameObject>(new GameObject(*this));
    GameObject& ref = *go;
    ref.name = std::move(name);
    ref.handle_ = detail::Objects().Add(&ref);
    ref.scene_ = scene;
    ref.liveIndex_ = owned_.size();
    owned_.push_back(std::move(go));
    if (scene != kNoScene) SceneMembership(ref, kNoScene);
    ref.AttachComponent(std::make_unique<Transform>());
    ref.RefreshActiveInHierarchy();
    return ref;
}

void Engine::SceneMembership(GameObject& go, int wasScene) {
    detail::NoteSceneChange();
    const bool listed = wasScene != kNoScene, joins = go.scene_ != kNoScene;
    if (listed == joins || go.released_ || sceneListDirty_) return;
    if (!joins) {
        LeaveSceneList(go);
        return;
    }
    // The last entry is never a hole (LeaveSceneList drops those), so its
    // place in owned_ says whether `go` comes after every listed object.
    if (sceneObjects_.empty() || sceneObjects_.back()->liveIndex_ < go.liveIndex_) {
        go.sceneIndex_ = sceneObjects_.size();
        sceneObjects_.push_back(&go);
    } else {
        sceneListDirty_ = true;
    }
}

void Engine::LeaveSceneList(GameObject& go) {
    if (sceneListDirty_) return;
    if (go.sceneIndex_ >= sceneObjects_.size() || sceneObjects_[go.sceneIndex_] != &go) {
        assert(false && "a scene object missing from the scene list");
        sceneListDirty_ = true;
        return;
    }
    sceneObjects_[go.sceneIndex_] = nullptr;
    ++nullScene_;
    while (!sceneObjects_.empty() && !sceneObjects_.back()) {
        sceneObjects_.pop_back();
        --nullScene_;
    }
}

void Engine::RebuildSceneList() const {
    detail::NoteSceneChange();
    sceneObjects_.clear();
    for (const auto& slot : owned_)
        if (GameObject* go = slot.get(); go && !go->isTemplate()) {
            go->sceneIndex_ = sceneObjects_.size();
            sceneObjects_.push_back(go);
        }
    nullScene_ = 0;
    sceneListDirty_ = false;
}

bool Engine::SceneListMatches() const {
    if (sceneListDirty_) return true;
    size_t at = 0, holes = 0;
    for (const auto& slot : owned_) {
        const GameObject* go = slot.get();
        if (!go || go->isTemplate()) continue;
        while (at < sceneObjects_.size() && !sceneObjects_[at]) ++at, ++holes;
        if (at == sceneObjects_.size() || sceneObjects_[at] != go || go->sceneIndex_ != at) return false;
        ++at;
    }
    for (; at < sceneObjects_.size(); ++at)
        if (sceneObjects_[at]) return false;
        else ++holes;
    return holes == nullScene_;
}

GameObject& Engine::CreateGameObject(std::string name) {
    return NewObject(std::move(name), buildScene_ != 0 ? buildScene_ : activeScene_);
}

GameObject& Engine::CreateTemplate(std::string name) { return NewObject(std::move(name), kNoScene); }

void Engine::RegisterComponent(Component& c) {
    c.serial_ = ++componentSerial_;
    if (!c.gameObject().isTemplate()) ListComponent(c);
}

void Engine::ListComponent(Component& c) {
    if (c.listed_ || c.isTransform_) return;
    c.listed_ = true;
    c.behaviourIndex_ = behaviours_.size();
    behaviours_.push_back(&c);
    ListHooks(c, c.behaviourIndex_);
    pendingStart_.push_back(c.handle());
}

void Engine::ListHooks(const Component& c, size_t index) {
    const unsigned hooks = c.FrameHooks();
    if (hooks & detail::kFixedUpdateHook) fixedUpdaters_.push_back(index);
    if (hooks & detail::kUpdateHook) updaters_.push_back(index);
    if (hooks & detail::kLateUpdateHook) lateUpdaters_.push_back(index);
}

void Engine::ListSubtree(GameObject& root) {
    std::vector<GameObject*> work{&root};
    while (!work.empty()) {
        GameObject* go = work.back();
        work.pop_back();
        if (go->isTemplate() || go->released_) continue;
        for (auto& c : go->components_) ListComponent(*c);
        const auto& kids = go->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) work.push_back(&(*it)->gameObject());
    }
}

void Engine::SyncComponent(Component& c) {
    if (c.isTransform_) return;
    if (detail::Objects().Resolve(c.handle()) != &c) return;  // removed: only its memory is left
    GameObject& go = c.gameObject();
    bool running = go.activeInHierarchy_ && IsLive(go.scene_);
    if (running && !c.awoken_) {
        c.awoken_ = true;
        const ObjectHandle h = c.handle();
        c.Awake();
        // Awake may destroy the component or switch its object off (that call synced it already).
        if (detail::Objects().Resolve(h) != &c) return;
        running = go.activeInHierarchy_ && IsLive(go.scene_);
    }
    const bool want = running && c.enabled_ && !c.destroyRequested() && c.gameObject_ == &go;
    if (want == c.enabledState_) return;
    c.enabledState_ = want;
    if (want) {
        if (!c.started_) startsDue_ = true;
        c.OnEnable();
    } else {
        // Switching the object off stops its routines at once, as engines do
        // (a pooled object reused in the same frame must not resume old ones).
        if (!running) routines_->StopAll(c);
        c.OnDisable();
    }
}

void Engine::SyncSubtree(GameObject& root) {
    // Depth first with a work list, not recursion: hierarchies built from
    // template chains are thousands of levels deep. Copies with handles: a
    // hook may add, destroy or move components and children. The lists are
    // kept from call to call, one pair per nesting level (a hook run here may
    // switch another object on or off), so that switching a pooled object on
    // and off allocates nothing once they have grown.
    if (syncScratch_.size() <= syncDepth_) syncScratch_.push_back(std::make_unique<SyncScratch>());
    SyncScratch& scratch = *syncScratch_[syncDepth_];
    struct Level {
        size_t& depth;
        explicit Level(size_t& d) : depth(d) { ++depth; }
        ~Level() { --depth; }
    } level(syncDepth_);
    std::vector<ObjectHandle>& work = scratch.work;
    std::vector<std::pair<Component*, ObjectHandle>>& comps = scratch.comps;
    work.clear();
    work.push_back(root.handle());
    while (!work.empty()) {
        const ObjectHandle h = work.back();
        work.pop_back();
        auto* go = static_cast<GameObject*>(detail::Objects().Resolve(h));
        if (!go) continue;
        comps.clear();
        for (auto& c : go->components_) comps.emplace_back(c.get(), c->handle());
        bool gone = false;
        for (auto [c, ch] : comps) {
            if (detail::Objects().Resolve(h) != go) {
                gone = true;  // destroyed by a hook
                break;
            }
            if (detail::Objects().Resolve(ch) != c) continue;
            SyncComponent(*c);
        }
        if (gone || detail::Objects().Resolve(h) != go) continue;
        const auto& kids = go->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) work.push_back((*it)->gameObject().handle());
    }
}

GameObject& Engine::Instantiate(const GameObject& original) {
    const Transform& t = original.transform();
    return Instantiate(original, t.localPosition(), t.localRotation(), nullptr);
}

GameObject& Engine::Instantiate(const GameObject& original, Transform* parent) {
    if (!parent) return Instantiate(original);
    // The template's local placement under the parent, exact (no round trip
    // through world space).
    const Transform& t = original.transform();
    return InstantiateAt(original, parent, true, t.localPosition(), t.localRotation());
}

GameObject& Engine::Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                                Transform* parent) {
    return InstantiateAt(original, parent, false, position, rotation);
}

GameObject& Engine::InstantiateAt(const GameObject& original, Transform* parent, bool local, const glm::vec3& position,
                                  const glm::quat& rotation) {
    MapCloneMap map;
    std::vector<Component*> clonedComponents;
    // Copies outside any scene first, so that no hook runs before the whole
    // copy exists and its references are remapped.
    std::function<GameObject&(const GameObject&, Transform*)> copy = [&](const GameObject& src,
                                                                        Transform* parentCopy) -> GameObject& {
        GameObject& dst = NewObject(src.name, kNoScene);
        dst.tag = src.tag;
        dst.activeSelf_ = src.activeSelf_;
        map.map[const_cast<GameObject*>(&src)] = &dst;
        map.map[&src.transform()] = &dst.transform();
        Transform& dt = dst.transform();
        dt.localPosition_ = src.transform().localPosition_;
        dt.localRotation_ = src.transform().localRotation_;
        dt.localScale_ = src.transform().localScale_;
        if (parentCopy) {
            dt.parent_ = parentCopy;
            parentCopy->children_.push_back(&dt);
        }
        dt.dirty_ = dt.localDirty_ = true;
        for (auto& c : src.components_) {
            if (c->isTransform_) continue;
            Component* nc = dst.AttachComponent(c->Clone());
            map.map[c.get()] = nc;
            clonedComponents.push_back(nc);
        }
        for (Transform* child : src.transform().children()) copy(child->gameObject(), &dt);
        return dst;
    };
    GameObject& root = copy(original, nullptr);
    root.name = original.name + " (Clone)";
    for (Component* c : clonedComponents) c->OnCloned(map);

    root.scene_ = buildScene_ != 0 ? buildScene_ : activeScene_;
    SceneMembership(root, kNoScene);  // its subtree follows as RefreshActiveInHierarchy gives it the scene
    // Placed before any hook runs: Awake sees the parent and the final
    // placement (and does not run under an inactive parent), and the hooks
    // may remove the copy, after which nothing here touches it.
    Transform& rt = root.transform();
    if (parent) rt.SetParent(parent, false);
    if (local) {
        rt.SetLocalPosition(position);
        rt.SetLocalRotation(rotation);
    } else {
        rt.SetPosition(position);
        rt.SetRotation(rotation);
    }
    root.RefreshActiveInHierarchy();
    ListSubtree(root);
    SyncSubtree(root);
    return root;
}

void Engine::DestroyOfMissing() { log::Warning("engine: Destroy of an object that is already destroyed; ignored"); }

void Engine::Destroy(Object* obj, float delay) {
    if (!obj || detail::Objects().Resolve(obj->handle()) != obj) {
        DestroyOfMissing();
        return;
    }
    if (auto* c = dynamic_cast<Component*>(obj); c && c->isTransform_) {
        log::Error("engine: a Transform cannot be destroyed; destroy its GameObject instead");
        return;
    }
    if (!(delay > 0.f)) {
        if (obj->destroyRequested_) return;
        obj->destroyRequested_ = true;
        destroyQueue_.push_back(obj->handle());
    } else {
        delayedDestroys_.push_back({obj->handle(), delay, time_.frameCount});
    }
}

void Engine::DestroyImmediate(Object* obj) {
    if (!obj || detail::Objects().Resolve(obj->handle()) != obj) {
        DestroyOfMissing();
        return;
    }
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        RemoveObjectNow(*go);
    } else if (auto* c = dynamic_cast<Component*>(obj)) {
        if (c->isTransform_) {
            log::Error("engine: a Transform cannot be destroyed; destroy its GameObject instead");
            return;
        }
        RemoveComponentNow(*c);
    }
}

void Engine::CollectSubtree(GameObject& go, std::vector<GameObject*>& out) {
    // Depth first, parents before children, without recursion (deep template chains).
    std::vector<GameObject*> work{&go};
    while (!work.empty()) {
        GameObject* g = work.back();
        work.pop_back();
        out.push_back(g);
        const auto& kids = g->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) work.push_back(&(*it)->gameObject());
    }
}

void Engine::RemoveComponentNow(Component& c) {
    detail::NoteSceneChange();
    const ObjectHandle h = c.handle();
    if (c.enabledState_) {
        c.enabledState_ = false;
        c.OnDisable();
    }
    if (detail::Objects().Resolve(h) != &c) return;
    if (c.awoken_) {
        c.awoken_ = false;  // OnDestroy once, also when it destroys its own object
        c.OnDestroy();
    }
    if (detail::Objects().Resolve(h) != &c) return;
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi) moduleOrder_[mi]->OnComponentDestroyed(c);
    routines_->StopAll(c);
    invokes_->Cancel(c);
    if (c.behaviourIndex_ < behaviours_.size() && behaviours_[c.behaviourIndex_] == &c) {
        behaviours_[c.behaviourIndex_] = nullptr;
        ++nullBehaviours_;
    }
    GameObject& go = c.gameObject();
    auto it = std::find_if(go.components_.begin(), go.components_.end(), [&](auto& p) { return p.get() == &c; });
    if (it != go.components_.end()) {
        detail::Objects().Remove(h);
        released_.push_back(std::move(*it));
        go.components_.erase(it);
    }
}

void Engine::RemoveObjectNow(GameObject& go, bool runHooks) {
    std::vector<GameObject*> subtree;
    CollectSubtree(go, subtree);
    std::vector<ObjectHandle> handles;
    for (GameObject* g : subtree) handles.push_back(g->handle());
    for (GameObject* g : subtree) g->destroyRequested_ = true;
    // Hooks first, for the whole subtree, while every object still exists.
    // Handles taken before any hook: a hook may remove its own object or a
    // sibling at once, and a pointer is used only while its handle resolves.
    std::vector<std::pair<Component*, ObjectHandle>> comps;  // one list for every object: a scene is thousands
    for (size_t i = 0; i < subtree.size(); ++i) {
        if (detail::Objects().Resolve(handles[i]) != subtree[i]) continue;
        comps.clear();
        for (auto& c : subtree[i]->components_) comps.emplace_back(c.get(), c->handle());
        for (auto [c, ch] : comps) {
            if (detail::Objects().Resolve(ch) != c || !c->enabledState_) continue;
            c->enabledState_ = false;
            if (runHooks) c->OnDisable();
        }
        for (auto [c, ch] : comps) {
            if (detail::Objects().Resolve(ch) != c || !c->awoken_) continue;
            c->awoken_ = false;  // OnDestroy once
            if (runHooks) c->OnDestroy();
        }
    }
    if (detail::Objects().Resolve(handles[0]) != &go) return;  // a hook removed it already
    // A hook may have given the subtree new children (destroyed with it) or
    // moved some of its objects elsewhere (they still go, and leave their new parent).
    std::vector<uint64_t> doomed;
    doomed.reserve(handles.size());
    const auto key = [](ObjectHandle h) { return (uint64_t{h.index} << 32) | h.generation; };
    for (ObjectHandle h : handles) doomed.push_back(key(h));
    std::sort(doomed.begin(), doomed.end());
    const auto isDoomed = [&](const Transform& t) {
        return std::binary_search(doomed.begin(), doomed.end(), key(t.gameObject().handle()));
    };
    std::vector<ObjectHandle> strays;
    for (size_t i = 0; i < subtree.size(); ++i) {
        if (detail::Objects().Resolve(handles[i]) != subtree[i]) continue;
        strays.clear();
        for (Transform* c : subtree[i]->transform().children())
            if (!isDoomed(*c)) strays.push_back(c->gameObject().handle());
        for (ObjectHandle s : strays)
            if (Object* o = detail::Objects().Resolve(s)) RemoveObjectNow(*static_cast<GameObject*>(o), runHooks);
    }
    for (size_t i = 0; i < subtree.size(); ++i) {
        if (detail::Objects().Resolve(handles[i]) != subtree[i]) continue;
        Transform& t = subtree[i]->transform();
        if (t.parent_ && !isDoomed(*t.parent_)) {
            t.parent_->DetachChild(&t);
            t.parent_ = nullptr;
        }
    }
    for (size_t i = 0; i < subtree.size(); ++i) {
        GameObject* g = subtree[i];
        if (detail::Objects().Resolve(handles[i]) != g) continue;
        for (auto& c : g->components_) {
            for (size_t mi = 0; mi < moduleOrder_.size(); ++mi) moduleOrder_[mi]->OnComponentDestroyed(*c);
            routines_->StopAll(*c);
            invokes_->Cancel(*c);
            if (!c->isTransform_) {
                if (c->behaviourIndex_ < behaviours_.size() && behaviours_[c->behaviourIndex_] == c.get()) {
                    behaviours_[c->behaviourIndex_] = nullptr;
                    ++nullBehaviours_;
                }
            }
        }
    }
    for (size_t i = 0; i < subtree.size(); ++i) {
        GameObject* g = subtree[i];
        if (detail::Objects().Resolve(handles[i]) != g) continue;
        Release(*g);
    }
}

void Engine::Release(GameObject& go) {
    detail::NoteSceneChange();
    for (auto& c : go.components_) detail::Objects().Remove(c->handle());
    detail::Objects().Remove(go.handle());
    if (!go.isTemplate()) LeaveSceneList(go);
    go.released_ = true;
    if (owned_[go.liveIndex_]) ++nullOwned_;
    released_.push_back(std::move(owned_[go.liveIndex_]));
}

template <class Doomed>
void Engine::TearDown(Doomed doomed, int keepScene, std::string_view what) {
    for (int round = 0; round <= kMaxDestroyCascade; ++round) {
        std::vector<ObjectHandle> roots;
        for (const auto& slot : owned_)
            // The scene first: most objects are templates, turned away without a look at their transform.
            if (GameObject* go = slot.get(); go && doomed(*go, keepScene) && !go->transform().parent())
                roots.push_back(go->handle());
        if (roots.empty()) return;
        const bool runHooks = round < kMaxDestroyCascade;
        if (!runHooks)
            log::Warning(fmt::format("engine: {}: OnDestroy hooks made new objects for {} rounds; the {} left ('{}' "
                                     "first) are removed without their OnDisable/OnDestroy",
                                     what, kMaxDestroyCascade, roots.size(),
                                     static_cast<GameObject*>(detail::Objects().Resolve(roots[0]))->name));
        for (ObjectHandle h : roots)
            if (auto* go = dynamic_cast<GameObject*>(detail::Objects().Resolve(h))) RemoveObjectNow(*go, runHooks);
    }
}

void Engine::DontDestroyOnLoad(GameObject& go) {
    if (go.released_) {
        DestroyOfMissing();
        return;
    }
    if (go.isTemplate()) {
        log::Error(fmt::format("engine: DontDestroyOnLoad of template '{}' refused: a template lives in no scene "
                               "and never runs; mark a copy made with Instantiate instead",
                               go.name));
        return;
    }
    if (go.transform().parent()) {
        log::Warning(fmt::format("engine: DontDestroyOnLoad only works for root objects ('{}' has a parent)", go.name));
        return;
    }
    go.scene_ = kDontDestroyOnLoadScene;
    go.RefreshActiveInHierarchy();
    SyncSubtree(go);
}

// The tag or name first: cheaper than the look into the loaded scenes.
std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> out;
    for (GameObject* go : SceneObjects())
        if (go && go->tag == tag && IsFindable(*go)) out.push_back(go);
    return out;
}
GameObject* Engine::FindWithTag(std::string_view tag) const {
    for (GameObject* go : SceneObjects())
        if (go && go->tag == tag && IsFindable(*go)) return go;
    return nullptr;
}
GameObject* Engine::Find(std::string_view name) const {
    for (GameObject* go : SceneObjects())
        if (go && go->name == name && IsFindable(*go)) return go;
    return nullptr;
}
std::vector<GameObject*> Engine::AllGameObjects() const {
    std::vector<GameObject*> out;
    for (const auto& slot : owned_)
        if (GameObject* go = slot.get()) out.push_back(go);
    return out;
}

Engine::ObjectFigures Engine::objectFigures() const {
    ObjectFigures f;
    for (const auto& slot : owned_)
        if (slot) ++f.gameObjects;
    const detail::ObjectTable& table = detail::Objects();
    f.slots = table.slots.size() - 1;  // slot 0 is never used
    for (size_t i = 1; i < table.slots.size(); ++i)
        if (table.slots[i].ptr) ++f.liveObjects;
    return f;
}

// ---------------------------------------------------------------- scenes

bool Engine::IsLoaded(int sceneId) const {
    if (sceneId == kDontDestroyOnLoadScene) return true;
    return std::find(loadedScenes_.begin(), loadedScenes_.end(), sceneId) != loadedScenes_.end();
}

void Engine::ActivateScene(int newScene) {
    buildScene_ = 0;
    // Rounds: an OnDestroy of the old scene may create objects, which land in
    // the old scene too and must not outlive it.
    TearDown(
        [](const GameObject& go, int keep) {
            return go.scene_ != kNoScene && go.scene_ != kDontDestroyOnLoadScene && go.scene_ != keep;
        },
        newScene, "scene unload");
    loadedScenes_ = {newScene};
    detail::NoteSceneChange();
    activeScene_ = newScene;
    std::vector<ObjectHandle> fresh;
    for (const auto& slot : owned_)
        if (GameObject* go = slot.get(); go && go->scene_ == newScene && !go->transform().parent()) fresh.push_back(go->handle());
    for (ObjectHandle h : fresh)
        if (auto* go = dynamic_cast<GameObject*>(detail::Objects().Resolve(h))) {
            go->RefreshActiveInHierarchy();
            SyncSubtree(*go);
        }
}

void Engine::DiscardScene(int sceneId) {
    if (buildScene_ == sceneId) buildScene_ = 0;
    std::vector<ObjectHandle> doomed;
    for (const auto& slot : owned_)
        if (GameObject* go = slot.get(); go && go->scene_ == sceneId && !go->transform().parent()) doomed.push_back(go->handle());
    for (ObjectHandle h : doomed)
        if (auto* go = dynamic_cast<GameObject*>(detail::Objects().Resolve(h))) RemoveObjectNow(*go);
}

// ---------------------------------------------------------------- frame

void Engine::RunStarts() {
    // Nothing enabled is waiting: a pass would only skip every entry (dead
    // handles stay until the next pass drops them; the order is unchanged).
    if (!startsDue_) return;
    startsDue_ = false;
    // A Start may create components; those start in this same pass.
    int guard = 0;
    for (; guard < kMaxStartPasses && !pendingStart_.empty(); ++guard) {
        std::vector<ObjectHandle> batch;
        batch.swap(pendingStart_);
        std::vector<ObjectHandle> keep;
        bool started = false;
        for (ObjectHandle h : batch) {
            // Handles, not pointers: a Start may destroy another pending component.
            auto* c = static_cast<Component*>(detail::Objects().Resolve(h));
            if (!c || c->started_) continue;
            if (!c->enabledState_) {
                keep.push_back(h);  // starts once it is first enabled
                continue;
            }
            c->started_ = true;
            started = true;
            c->Start();
        }
        pendingStart_.insert(pendingStart_.begin(), keep.begin(), keep.end());
        if (!started) {
            startsDue_ = false;  // a pass that starts nothing changes nothing: none is left to start
            return;
        }
    }
    // Cut off after kMaxStartPasses: what is still waiting goes on at the next call.
    if (guard == kMaxStartPasses && !pendingStart_.empty()) startsDue_ = true;
}

void Engine::ProcessDestroys() {
    // Both lists only grow during the stage (compacted below), so an object
    // or component made during it sits past these marks.
    const size_t oldObjects = owned_.size();
    const uint64_t oldSerial = componentSerial_;
    const auto madeInStage = [&](Object* o) {
        if (auto* go = dynamic_cast<GameObject*>(o)) return go->liveIndex_ >= oldObjects;
        return static_cast<Component*>(o)->serial_ > oldSerial;  // never a Transform
    };
    // Passes until nothing is left; after kMaxDestroyCascade passes only what
    // existed before the stage goes (each at most once, so this ends), and
    // what was made during it waits for the next frame.
    std::vector<ObjectHandle> nextFrame;
    for (int pass = 0; !destroyQueue_.empty(); ++pass) {
        std::vector<ObjectHandle> q;
        q.swap(destroyQueue_);
        for (ObjectHandle h : q) {
            Object* o = detail::Objects().Resolve(h);
            if (!o) continue;
            if (pass >= kMaxDestroyCascade && madeInStage(o)) {
                nextFrame.push_back(h);
                continue;
            }
            if (auto* go = dynamic_cast<GameObject*>(o)) RemoveObjectNow(*go);
            else if (auto* c = dynamic_cast<Component*>(o)) RemoveComponentNow(*c);
        }
    }
    destroyQueue_ = std::move(nextFrame);
    // Compact the lists (no iteration is running here). The holes are
    // counted as they are made: counting them here walked both lists, the
    // whole scene, on every frame.
    assert(nullBehaviours_ == static_cast<size_t>(std::count(behaviours_.begin(), behaviours_.end(), nullptr)));
    assert(nullOwned_ == static_cast<size_t>(std::count(owned_.begin(), owned_.end(), nullptr)));
    if (nullBehaviours_ * 4 > behaviours_.size() + 64) {
        behaviours_.erase(std::remove(behaviours_.begin(), behaviours_.end(), nullptr), behaviours_.end());
        fixedUpdaters_.clear();
        updaters_.clear();
        lateUpdaters_.clear();
        for (size_t i = 0; i < behaviours_.size(); ++i) {
            behaviours_[i]->behaviourIndex_ = i;
            ListHooks(*behaviours_[i], i);
        }
        nullBehaviours_ = 0;
    }
    if (nullOwned_ * 4 > owned_.size() + 64) {
        size_t w = 0;
        for (size_t r = 0; r < owned_.size(); ++r) {
            if (!owned_[r]) continue;
            if (w != r) owned_[w] = std::move(owned_[r]);
            owned_[w]->liveIndex_ = w;
            ++w;
        }
        owned_.resize(w);
        nullOwned_ = 0;
    }
    if (!sceneListDirty_ && nullScene_ * 4 > sceneObjects_.size() + 64) {
        std::erase(sceneObjects_, nullptr);
        for (size_t i = 0; i < sceneObjects_.size(); ++i) sceneObjects_[i]->sceneIndex_ = i;
        nullScene_ = 0;
    }
    assert(SceneListMatches());
    released_.clear();
}

void Engine::Frame(float unscaledDt) {
    if (!(unscaledDt > 0.f) || !std::isfinite(unscaledDt)) unscaledDt = 0.f;
    time_.CheckFields();
    time_.unscaledDeltaTime = unscaledDt;
    time_.deltaTime = unscaledDt * time_.timeScale;
    time_.time += time_.deltaTime;
    time_.unscaledTime += unscaledDt;
    ++time_.frameCount;

    input_.BeginFrame();
    // Index loops over the modules: a hook may create a module (GetModule), which appends.
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi) moduleOrder_[mi]->BeginFrame();
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi) moduleOrder_[mi]->DispatchMainThread();
    scenes_->Advance();
    RunStarts();

    // Fixed steps on scaled time, at most kMaximumDeltaTime of it per frame.
    // The step is at least kMinFixedDeltaTime (CheckFields), so the count is
    // bounded as well; a cut count drops its rest.
    fixedAccumulator_ += std::min(time_.deltaTime, kMaximumDeltaTime);
    const float fixedDt = time_.fixedDeltaTime;
    int steps = 0;
    if (fixedAccumulator_ + 1e-5f >= fixedDt)
        for (size_t mi = 0; mi < moduleOrder_.size(); ++mi) moduleOrder_[mi]->BeforeFixedSteps();
    for (; steps < kMaxFixedStepsPerFrame && fixedAccumulator_ + 1e-5f >= fixedDt; ++steps) {
        fixedAccumulator_ -= fixedDt;
        time_.inFixedStep = true;
        RunStarts();
        // Index loops: a hook may list new components (past n, not run in this loop).
        const size_t n = fixedUpdaters_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = behaviours_[fixedUpdaters_[i]];
            if (c && c->started_ && c->enabledState_) c->FixedUpdate();
        }
        for (size_t mi = 0; mi < moduleOrder_.size(); ++mi) moduleOrder_[mi]->FixedStep(fixedDt);
        for (size_t mi = 0; mi < moduleOrder_.size(); ++mi) moduleOrder_[mi]->AfterFixedStep();
        time_.inFixedStep = false;
    }
    if (steps == kMaxFixedStepsPerFrame) fixedAccumulator_ = std::min(fixedAccumulator_, fixedDt);
    // Interpolated transforms are shown between the last two steps (interpolation.hpp).
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi) moduleOrder_[mi]->AfterFixedSteps(fixedAccumulator_ / fixedDt);

    RunStarts();
    {
        const size_t n = updaters_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = behaviours_[updaters_[i]];
            if (c && c->started_ && c->enabledState_) c->Update();
        }
    }
    invokes_->Advance(time_.deltaTime, time_.frameCount);
    routines_->Advance(time_.deltaTime, time_.frameCount);
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi) moduleOrder_[mi]->AdvanceTweens(time_.deltaTime);
    {
        const size_t n = lateUpdaters_.size();
        for (size_t i = 0; i < n; ++i) {
            Component* c = behaviours_[lateUpdaters_[i]];
            if (c && c->started_ && c->enabledState_) c->LateUpdate();
        }
    }
    // Delayed destroys fall due on scaled time.
    for (auto& d : delayedDestroys_) {
        // A delay asked for during this frame starts counting with the next one.
        if (d.frame != time_.frameCount) d.remaining -= time_.deltaTime;
        if (d.remaining <= 0.f) {
            if (Object* o = detail::Objects().Resolve(d.handle); o && !o->destroyRequested_) {
                o->destroyRequested_ = true;
                destroyQueue_.push_back(d.handle);
            }
        }
    }
    std::erase_if(delayedDestroys_, [](const DelayedDestroy& d) { return d.remaining <= 0.f; });
    ProcessDestroys();
    for (size_t mi = 0; mi < moduleOrder_.size(); ++mi) moduleOrder_[mi]->EndFrame();
}

void Engine::StepFrames(int frames, float dt) {
    for (int i = 0; i < frames; ++i) Frame(dt);
}

void Engine::Quit() {
    if (quitting_) return;
    quitting_ = true;
    for (size_t i = 0; i < behaviours_.size(); ++i) {
        Component* c = behaviours_[i];
        if (c && c->awoken_) c->OnApplicationQuit();
    }
}

}  // namespace platform
