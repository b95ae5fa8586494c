#pragma once
// Engine: owns every object of the running game and drives the frame.
//
// Frame order (Frame()):
//   input sampled (module BeginFrame: UI presses) -> module
//   DispatchMainThread (events of services' worker threads) -> scene load
//   advanced -> Start pass -> fixed steps due (before the first: module
//   BeforeFixedSteps, interpolated transforms back on their physics pose;
//   each: Start pass, FixedUpdate, module FixedStep = physics + trigger
//   events, module AfterFixedStep) -> module AfterFixedSteps (interpolated
//   transforms shown between the last two steps, interpolation.hpp) ->
//   Start pass -> Update -> delayed calls due -> routines resumed -> tweens advanced ->
//   LateUpdate -> deferred destroys -> module EndFrame. The front end
//   renders after Frame().
//
// Fixed steps: scaled time accumulates and every full 0.02 s runs one step;
// at timeScale 0 none run. One frame runs the steps of at most
// kMaximumDeltaTime (1/3 s) of scaled time, never more than
// kMaxFixedStepsPerFrame; the time scale and step limits are in time.hpp.
// Headless runs pass a fixed 1/60 s per frame.
//
// Removal. An object or component removed (DestroyImmediate, or the
// deferred destroys at the end of the frame) reads as destroyed at once:
// every Ref to it is empty and nothing finds, updates or wakes it. Its
// memory is released at the end of the frame's destroy stage, so a
// reference the engine just returned (Instantiate, AddComponent) stays
// safe to read until then even when the object's own Awake removed it.
//
// Destroy cascades. The end-of-frame destroys run until nothing is left to
// destroy, however deep a chain of OnDestroy hooks destroying other objects
// goes. Only a chain of objects made during the destroy stage itself (an
// OnDestroy that makes an object and destroys it) is cut after
// kMaxDestroyCascade links: the rest are destroyed in the next frame. The
// teardown of a scene (by a load) and of the engine run in rounds, each
// removing what the OnDestroy hooks of the round before made; after
// kMaxDestroyCascade rounds what is still left is removed without its
// OnDisable/OnDestroy, with a warning, so a hook that always makes a new
// object cannot keep a scene alive or the engine from ending.
//
// One engine is "current" at a time (the last constructed and not yet
// destroyed); game code that has no object at hand (single-instance
// accessors) reaches it through Engine::Current().
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/engine/engine_module.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/input.hpp"
#include "platform/engine/random.hpp"
#include "platform/engine/scene_manager.hpp"
#include "platform/engine/settings_store.hpp"
#include "platform/engine/time.hpp"

namespace platform {

class RoutineScheduler;
class InvokeScheduler;

// Links of a destroy chain of objects made while it runs, and rounds of a
// teardown, before the engine cuts it (see "Destroy cascades" above).
inline constexpr int kMaxDestroyCascade = 64;

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // Inline: every tween started and every single-instance lookup asks.
    static Engine* Current() { return current_; }

    // ---- objects ----
    // A new active object in the active scene (or in the scene being built).
    GameObject& CreateGameObject(std::string name = "GameObject");
    // A template: lives in no scene, never updated or found; copy it with Instantiate.
    GameObject& CreateTemplate(std::string name = "Template");
    // Copies `original` and its children (components cloned, references inside
    // the copy remapped). Position and rotation are world values; with a
    // parent the copy is made its child keeping that world placement. The
    // copy's name gets " (Clone)" as engines do, unless keepName. The copy is
    // placed before its Awake; if its own hooks remove it, the returned
    // object reads as destroyed (an empty Ref) and takes part in nothing.
    GameObject& Instantiate(const GameObject& original);
    GameObject& Instantiate(const GameObject& original, Transform* parent);
    GameObject& Instantiate(const GameObject& original, const glm::vec3& position, const glm::quat& rotation,
                            Transform* parent = nullptr);

    // Removes after the current frame's updates (before rendering), or after
    // `delay` s of scaled time. A second Destroy of the same object is harmless.
    void Destroy(Object* obj, float delay = 0.f);
    void Destroy(GameObject& go, float delay = 0.f) { Destroy(static_cast<Object*>(&go), delay); }
    // An empty Ref (already destroyed) logs a warning and does nothing.
    template <class T>
    void Destroy(const Ref<T>& r, float delay = 0.f) {
        if (T* p = r.Get()) Destroy(static_cast<Object*>(p), delay);
        else DestroyOfMissing();
    }
    void DestroyImmediate(Object* obj);
    // Root objects only (a child is moved along with its root, as engines do).
    // A template is refused with an error: it lives in no scene; mark a copy.
    void DontDestroyOnLoad(GameObject& go);

    // Lookups see active objects of loaded scenes only (never templates or
    // scenes still being built), in creation order.
    template <class T>
    T* FindObjectOfType() const {
        for (GameObject* go : SceneObjects())
            if (go && IsFindable(*go))
                if (auto* c = go->GetComponent<T>()) return c;
        return nullptr;
    }
    // Visits the objects the lookups see, in their order, making no list:
    // for a caller that looks for several kinds in one walk. `f` must not
    // create or remove objects.
    template <class F>
    void ForEachFindable(F&& f) const {
        for (GameObject* go : SceneObjects())
            if (go && IsFindable(*go)) f(*go);
    }
    template <class T>
    std::vector<T*> FindObjectsOfType() const {
        std::vector<T*> out;
        for (GameObject* go : SceneObjects())
            if (go && IsFindable(*go))
                for (const auto& c : go->components())
                    if (T* p = detail::ComponentCast<T>(c.get())) out.push_back(p);
        return out;
    }
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    GameObject* FindWithTag(std::string_view tag) const;
    GameObject* Find(std::string_view name) const;
    // Every live object (templates included), in creation order; for tools.
    std::vector<GameObject*> AllGameObjects() const;

    // Counts for tools that watch a long run for leaks (read only). The
    // handle table is the process's (object.hpp): with one engine alive its
    // figures are this engine's.
    struct ObjectFigures {
        size_t gameObjects = 0;  // game objects this engine owns, templates included
        size_t liveObjects = 0;  // live entries of the handle table: game objects and components
        size_t slots = 0;        // slots of the handle table (never shrinks: the most ever alive at once)
    };
    ObjectFigures objectFigures() const;

    // ---- time, input, random, settings ----
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    Input& input() { return input_; }
    Random& random() { return random_; }
    SettingsStore& settings() { return *settings_; }
    void SetSettings(std::unique_ptr<SettingsStore> s) { settings_ = std::move(s); }
    // Whether the application has the user's attention: its window focused
    // and shown (the page visible, in a browser). The window front end keeps
    // it; headless runs stay focused. Game code polls it (a pause on focus
    // loss); the count of losses lets a poller see a loss that was over
    // before its next frame (a hidden page runs no frames).
    void SetApplicationFocus(bool focused) {
        if (applicationFocused_ && !focused) ++applicationFocusLosses_;
        applicationFocused_ = focused;
    }
    bool applicationFocused() const { return applicationFocused_; }
    int applicationFocusLosses() const { return applicationFocusLosses_; }
    SceneManager& scenes() { return *scenes_; }

    // ---- modules ----
    template <class T>
    T& GetModule() {
        auto it = modules_.find(std::type_index(typeid(T)));
        if (it != modules_.end()) return static_cast<T&>(*it->second);
        auto m = std::make_unique<T>(*this);
        T& ref = *m;
        moduleOrder_.push_back(m.get());
        modules_.emplace(std::type_index(typeid(T)), std::move(m));
        return ref;
    }
    template <class T>
    T* FindModule() const {
        auto it = modules_.find(std::type_index(typeid(T)));
        return it == modules_.end() ? nullptr : static_cast<T*>(it->second.get());
    }
    RoutineScheduler& routines() { return *routines_; }
    InvokeScheduler& invokes() { return *invokes_; }

    // ---- frame ----
    // One frame of `unscaledDt` seconds (negative or NaN counts as 0).
    void Frame(float unscaledDt);
    // Runs `frames` frames of 1/60 s: the headless clock.
    void StepFrames(int frames, float dt = 1.f / 60.f);
    // Sends OnApplicationQuit to every component of loaded scenes.
    void Quit();
    bool quitting() const { return quitting_; }

    // Scenes (used by SceneManager).
    int activeScene() const { return activeScene_; }
    void SetBuildScene(int sceneId) { buildScene_ = sceneId; }
    int buildScene() const { return buildScene_; }  // 0 when no scene is being built
    void ActivateScene(int newScene);       // replaces all loaded scenes by newScene
    void DiscardScene(int sceneId);         // a failed build: its objects go, nothing runs
    bool IsLoaded(int sceneId) const;

private:
    bool applicationFocused_ = true;
    int applicationFocusLosses_ = 0;
    friend class GameObject;
    friend class Component;
    friend class Transform;

    void DestroyOfMissing();
    void SyncSubtree(GameObject& go);   // runs Awake/OnEnable/OnDisable to match the flags
    void SyncComponent(Component& c);
    bool IsLive(int sceneId) const { return sceneId == kDontDestroyOnLoadScene || IsLoaded(sceneId); }
    // Templates (scene 0, never loaded) are most objects: turned away before the scene list is searched.
    bool IsFindable(const GameObject& go) const {
        return go.activeInHierarchy_ && go.scene_ != kNoScene && IsLoaded(go.scene_);
    }
    GameObject& NewObject(std::string name, int scene);
    // Keeps sceneObjects_ in step when `go` joins or leaves the scenes (its
    // scene was `wasScene`, now go.scene_); GameObject and Transform call it
    // wherever they change an object's scene.
    void SceneMembership(GameObject& go, int wasScene);
    void LeaveSceneList(GameObject& go);
    // sceneObjects_, made again first when a change could not be kept in order.
    const std::vector<GameObject*>& SceneObjects() const {
        if (sceneListDirty_) RebuildSceneList();
        return sceneObjects_;
    }
    void RebuildSceneList() const;
    bool SceneListMatches() const;  // for the asserts of the sanitizer builds
    void RegisterComponent(Component& c);
    // Puts the components of `root`'s subtree that are not yet on the update
    // and start lists there, depth first (their creation order for a copy),
    // before any of their hooks runs. Called when objects that lived in no
    // scene join one (a fresh copy, a template moved under a scene object).
    void ListSubtree(GameObject& root);
    void ListComponent(Component& c);
    void AwakeObject(GameObject& go);  // Awake + OnEnable down a freshly active subtree
    void RunStarts();
    void ProcessDestroys();
    // runHooks false: OnDisable/OnDestroy are skipped (the end of a teardown
    // whose hooks kept making objects).
    void RemoveObjectNow(GameObject& go, bool runHooks = true);
    void Release(GameObject& go);  // off the table at once, freed at the end of the destroy stage
    GameObject& InstantiateAt(const GameObject& original, Transform* parent, bool local, const glm::vec3& position,
                              const glm::quat& rotation);
    // Removes the root objects `doomed(go, keepScene)` picks, in rounds (see
    // "Destroy cascades"). A template (engine.cpp only): the test runs for
    // every object the engine owns, templates included, and inline it is a
    // compare instead of a call.
    template <class Doomed>
    void TearDown(Doomed doomed, int keepScene, std::string_view what);
    void RemoveComponentNow(Component& c);
    void CollectSubtree(GameObject& go, std::vector<GameObject*>& out);

    Time time_;
    Input input_;
    Random random_;
    std::unique_ptr<SettingsStore> settings_;
    std::unique_ptr<SceneManager> scenes_;
    std::unique_ptr<RoutineScheduler> routines_;
    std::unique_ptr<InvokeScheduler> invokes_;
    std::unordered_map<std::type_index, std::unique_ptr<EngineModule>> modules_;
    std::vector<EngineModule*> moduleOrder_;

    std::vector<std::unique_ptr<GameObject>> owned_;  // creation order; null when removed, compacted now and then
    std::vector<Component*> behaviours_;              // creation order, nulls compacted each frame
    // Places in behaviours_ (rising) of the components whose type has its own
    // FixedUpdate, Update or LateUpdate: the frame's loops visit only those,
    // not every component with nothing to do. Made again when behaviours_ is
    // compacted.
    std::vector<size_t> fixedUpdaters_, updaters_, lateUpdaters_;
    void ListHooks(const Component& c, size_t index);
    size_t nullOwned_ = 0, nullBehaviours_ = 0;       // the holes in the two lists above
    // The objects of owned_ that live in a scene (loaded, being built or the
    // kept one), in the same order; null when removed. The lookups walk this
    // instead of owned_, whose templates (the library's, thousands: over ten
    // for each scene object in a game scene) none of them can find. An
    // object joining later than the last one listed is appended; any other
    // change (a template moved under a scene object) marks the list for a
    // rebuild from owned_ at the next lookup.
    mutable std::vector<GameObject*> sceneObjects_;
    mutable bool sceneListDirty_ = false;
    mutable size_t nullScene_ = 0;  // the holes in sceneObjects_
    std::vector<ObjectHandle> pendingStart_;  // components only, in registration order
    // Components of objects in no scene (the library's cached templates,
    // thousands once models bring their node hierarchies, and a copy while it
    // is being made) are on neither list: they are never updated or started,
    // and walking past them in every loop of every frame was most of a
    // reload. They join both lists when their object joins a scene.
    // Set when a component that has not started is enabled: only then can a
    // pass over pendingStart_ start anything.
    bool startsDue_ = false;
    uint64_t componentSerial_ = 0;  // the last serial handed out (Component::serial_)
    struct DelayedDestroy { ObjectHandle handle; float remaining; long frame; };  // frame: when asked for
    std::vector<DelayedDestroy> delayedDestroys_;
    std::vector<ObjectHandle> destroyQueue_;
    std::vector<std::unique_ptr<Object>> released_;  // removed this frame, freed at the end of its destroy stage
    float fixedAccumulator_ = 0.f;
    int activeScene_ = 1;
    int buildScene_ = 0;  // when != 0, new objects go to this scene (being built)
    std::vector<int> loadedScenes_{1};
    bool quitting_ = false;
    // SyncSubtree's work lists, one pair per nesting level; boxed so that a
    // level's lists stay put while a nested call adds the next level.
    struct SyncScratch {
        std::vector<ObjectHandle> work;
        std::vector<std::pair<Component*, ObjectHandle>> comps;
    };
    std::vector<std::unique_ptr<SyncScratch>> syncScratch_;
    size_t syncDepth_ = 0;
    static inline Engine* current_ = nullptr;  // the top of the engines alive, kept by the constructor and destructor
};

}  // namespace platform
