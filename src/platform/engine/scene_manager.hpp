#pragma once
// Scene list by build index and asynchronous loading.
//
// LoadSceneAsync(index) returns an operation; the engine advances it once per
// frame at the start of the frame: the scene's builder runs (it may take
// several frames, reporting its own progress) while progress rises to 0.9,
// then in the next frame the new scene is activated: every loaded scene's
// objects are destroyed (except those marked DontDestroyOnLoad), the new
// objects get Awake/OnEnable, progress becomes 1 and isDone true.
// A builder that fails leaves the running scene as it was; the operation is
// done with `failed` set and the error in `error` (also logged).
//
// A newer request wins over the load in progress. A request made from inside
// a load's own work (a builder step, an Awake/OnEnable of the scene being
// activated, an OnDisable/OnDestroy of the scene being released) is queued:
// the step or the activation in progress finishes first, with the objects and
// the operation it uses intact; then the queued request takes over. An
// activation so interrupted still completes (its operation ends done, not
// failed); a build so interrupted ends failed as replaced.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class Engine;

struct AsyncOperation {
    float progress = 0.f;
    bool isDone = false;
    bool failed = false;
    std::string error;
    int buildIndex = -1;
};

struct SceneBuildContext {
    Engine& engine;
    int buildIndex;
    float progress = 0.f;  // builder's own progress, 0..1
    std::string error;     // set with a Failed result
    int step = 0;          // how many times the builder was called before
};

enum class BuildStatus { Continue, Done, Failed };
using SceneBuilder = std::function<BuildStatus(SceneBuildContext&)>;

class SceneManager {
public:
    explicit SceneManager(Engine& e) : engine_(e) {}

    // Appends a scene to the list; returns its build index.
    int AddScene(std::string name, SceneBuilder builder);
    void SetScene(int index, std::string name, SceneBuilder builder);
    int sceneCountInBuildSettings() const { return static_cast<int>(scenes_.size()); }
    const std::string& SceneName(int index) const;

    // Unknown index: logs an error and returns an operation that is done and failed.
    std::shared_ptr<AsyncOperation> LoadSceneAsync(int index);
    // Builds and activates at once; false (logged) when the index is unknown or the build fails.
    // From inside a load's own work it cannot build at once (that would tear the scene
    // being activated): it is then queued as LoadSceneAsync is, and true means queued.
    bool LoadScene(int index);
    // Build index of the scene running now, -1 before any load.
    int activeBuildIndex() const { return activeIndex_; }
    bool loading() const { return pending_ != nullptr || queued_ != nullptr; }
    // How many loads of the scene with this build index have completed
    // (activated) since the engine started; 0 for an unknown index.
    int completedLoads(int index) const;

    // Called by the engine at the start of every frame.
    void Advance();

private:
    struct Entry {
        std::string name;
        SceneBuilder builder;
    };
    struct Pending {
        std::shared_ptr<AsyncOperation> op;
        int sceneId;
        std::unique_ptr<SceneBuildContext> ctx;
        bool built = false;
    };
    bool Valid(int index) const { return index >= 0 && index < static_cast<int>(scenes_.size()); }
    void Fail(Pending& p, const std::string& why);
    // One build step or the activation of pending_; true when the load is over.
    bool Step(Pending& p);

    Engine& engine_;
    std::vector<Entry> scenes_;
    std::vector<int> completed_;  // by build index
    std::unique_ptr<Pending> pending_;  // never replaced or freed while advancing_
    std::unique_ptr<Pending> queued_;   // the newest request made while advancing_
    bool advancing_ = false;            // inside Advance: a builder step or an activation runs
    int activeIndex_ = -1;
    int nextSceneId_ = 2;  // 1 is the engine's initial scene
};

}  // namespace platform
