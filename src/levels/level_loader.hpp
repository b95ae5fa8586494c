#pragma once
// LevelLoader: the scene loader of the start scene. It lives for the whole
// run (its object survives every load) and performs every scene change: each
// shows the loading screen, loads the target scene asynchronously in place of
// the loaded ones, fills the loading bar with the progress and hides the
// screen in the first frame the load is done.
//
// At creation (Awake), in this order: the game's log output is switched off
// (the tools' --log keeps it on, see platform/engine/log.hpp); the loader's
// object is kept across loads; the loader registers itself in `current`
// unless a live one is registered; an unset `loadingScreen` becomes the
// direct child named "loadingScreen". Before the first frame (Start) it loads
// Game_Scene.
//
// A second loader created while one is registered destroys its own object
// with a warning; the registered one goes on working (the start scene holds
// the only loader and is never loaded again, so the game never does this).
//
// Every request starts its own routine with its own load, and every routine
// writes the same bar. The scene manager lets the newest load win (the older
// operation ends done and failed at once), so a routine hides the screen when
// its own load is done only if no other routine of this loader is still
// loading: the screen is up exactly while some load runs.
#include "levels/scene_index.hpp"
#include "platform/assets/asset_fields_fwd.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/routine.hpp"

namespace platform {
class GameObject;
namespace ui {
class Image;
}
}  // namespace platform

class LevelLoader : public platform::Component {
    PLATFORM_COMPONENT(LevelLoader)
    PLATFORM_ASSET_FIELDS_FRIEND(LevelLoader)

    // The registered loader (empty before one is created or once its object
    // is gone). Read by everyone; set only by the loader itself.
    static LevelLoader* current();

    // Start the load routine for `level` (the screens always pass Game_Scene).
    void PlayLevel(SceneIndex level);
    void SwitchScene(SceneIndex sceneToLoad);
    // Start the load routine for `currentLevel`.
    void PlayLevel();
    void MoveToNextLevel();

    void Awake() override;
    void Start() override;

    // Progress last shown, 0..1.
    float progress() const { return totalProgress; }
    platform::GameObject* loadingScreenObject() const;

private:
    platform::Routine GetLoadSceneProgress(SceneIndex _sceneToLoad);

    platform::Ref<platform::GameObject> loadingScreen;
    platform::Ref<platform::ui::Image> loadingBar;
    SceneIndex currentLevel = persistantScene;
    float totalProgress = 0.f;

    int loadsRunning_ = 0;

    static inline platform::Ref<LevelLoader> current_;
};
