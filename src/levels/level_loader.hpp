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
// The screen stays up for at least `minimumShowTime` seconds of unscaled
// time (a pause that stops the game's clock does not stretch it): the loader
// holds the load's activation (allowSceneActivation false) until that time
// has passed since the screen went up, so the built scene waits at progress
// 0.9 while the bar finishes. A load slower than the minimum is not held at
// all. The bar shows
//     fill = min(clamp(progress / 0.9, 0, 1), clamp(elapsed / minimumShowTime, 0, 1))
// (the time term is 1 when the minimum is 0). The load term alone jumps from
// empty to full in the one frame the scene needs to build, which nobody sees;
// the time term makes it rise over the minimum, and taking the smaller keeps
// the bar from running ahead of either the load or the clock, so it is full
// only once the scene is built and the minimum is over, and never goes back
// within one load. The screen still goes in the first frame the load is done:
// the activation comes at the frame after the minimum is over, and that frame
// hides it. With the minimum 0 the loader is as fast as the load allows.
// While the built scene waits, the running one goes on under the screen (the
// game reloads only from its end screens, where nothing moves). A request
// made while a load runs keeps the time the screen went up, so asking twice
// does not make the player wait longer; the bar then follows the newer load.
//
// Every request starts its own routine with its own load, and every routine
// writes the same bar. The scene manager lets the newest load win (the older
// operation ends done and failed at once), so a routine hides the screen when
// its own load is done only if no other routine of this loader is still
// loading: the screen is up exactly while some load runs.
#include <memory>

#include "levels/scene_index.hpp"
#include "platform/assets/asset_fields_fwd.hpp"
#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/engine/routine.hpp"

namespace platform {
struct AsyncOperation;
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
    // A loader switched off mid-load releases its hold: the routine that would
    // let the scene in has stopped, and the scene must not wait for ever.
    void OnDisable() override;

    // Editor field: the shortest time the loading screen is up, in seconds of
    // unscaled time; 0 (or a negative or non-finite value) for none. The start
    // scene sets it; test scenes that are not about loading set 0.
    float minimumShowTime = 0.6f;

    // Progress last shown, 0..1.
    float progress() const { return totalProgress; }
    platform::GameObject* loadingScreenObject() const;

private:
    platform::Routine GetLoadSceneProgress(SceneIndex _sceneToLoad);

    platform::Ref<platform::GameObject> loadingScreen;
    platform::Ref<platform::ui::Image> loadingBar;
    SceneIndex currentLevel = persistantScene;
    float totalProgress = 0.f;

    // The minimum with bad editor values read as 0.
    float MinimumShowTime() const;

    int loadsRunning_ = 0;
    float screenUpSince_ = 0.f;  // unscaled time at which the screen went up
    std::weak_ptr<platform::AsyncOperation> held_;  // the newest load, maybe held

    static inline platform::Ref<LevelLoader> current_;
};
