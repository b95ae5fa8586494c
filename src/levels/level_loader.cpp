#include "levels/level_loader.hpp"

#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/scene_manager.hpp"
#include "platform/ui/image.hpp"

namespace {
// The share of an asynchronous load's progress reached when the scene is
// built and waits for activation (the engine's convention).
constexpr float kBuiltProgress = 0.9f;
}  // namespace

LevelLoader* LevelLoader::current() { return current_.Get(); }

platform::GameObject* LevelLoader::loadingScreenObject() const { return loadingScreen.Get(); }

void LevelLoader::Awake() {
    platform::log::SetEnabled(false);
    engine().DontDestroyOnLoad(gameObject());
    if (current_ && current_.Get() != this) {
        // Switching the log off above does not hide this from --log runs.
        platform::log::Warning("LevelLoader: a second loader in '" + gameObject().name +
                               "'; it destroys itself and the registered one stays");
        engine().Destroy(gameObject());
        return;
    }
    current_ = this;
    if (!loadingScreen) {
        for (platform::Transform* child : transform().children())
            if (child->gameObject().name == "loadingScreen") {
                loadingScreen = &child->gameObject();
                break;
            }
    }
}

void LevelLoader::Start() {
    if (current_.Get() != this) return;  // the second loader that is going away
    StartCoroutine(GetLoadSceneProgress(Game_Scene));
}

void LevelLoader::OnDisable() {
    loadsRunning_ = 0;  // switching the object off has stopped every routine
    if (const std::shared_ptr<platform::AsyncOperation> op = held_.lock()) op->allowSceneActivation = true;
}

float LevelLoader::MinimumShowTime() const {
    return std::isfinite(minimumShowTime) && minimumShowTime > 0.f ? minimumShowTime : 0.f;
}

void LevelLoader::PlayLevel(SceneIndex level) { StartCoroutine(GetLoadSceneProgress(level)); }
void LevelLoader::SwitchScene(SceneIndex sceneToLoad) { StartCoroutine(GetLoadSceneProgress(sceneToLoad)); }
void LevelLoader::PlayLevel() { StartCoroutine(GetLoadSceneProgress(currentLevel)); }
void LevelLoader::MoveToNextLevel() { StartCoroutine(GetLoadSceneProgress(currentLevel)); }

platform::Routine LevelLoader::GetLoadSceneProgress(SceneIndex _sceneToLoad) {
    if (loadingScreen) loadingScreen->SetActive(true);
    std::shared_ptr<platform::AsyncOperation> op = engine().scenes().LoadSceneAsync(_sceneToLoad);
    // The minimum counts from the moment the screen went up: a second request
    // while a load runs does not make the player wait longer.
    if (loadsRunning_++ == 0) screenUpSince_ = engine().time().unscaledTime;
    const float minimum = MinimumShowTime();
    if (minimum > 0.f && !op->isDone) op->allowSceneActivation = false;
    held_ = op;
    totalProgress = 0.f;
    for (;;) {
        if (op->isDone) {
            if (--loadsRunning_ == 0 && loadingScreen) loadingScreen->SetActive(false);
            co_return;
        }
        const float shown = engine().time().unscaledTime - screenUpSince_;
        if (shown >= minimum) op->allowSceneActivation = true;  // activated at the next frame's start
        const float loaded = std::clamp(op->progress / kBuiltProgress, 0.f, 1.f);
        const float timed = minimum > 0.f ? std::clamp(shown / minimum, 0.f, 1.f) : 1.f;
        const float p = std::min(loaded, timed);
        totalProgress = p;
        if (loadingBar) loadingBar->fillAmount = p;
        co_await platform::NextFrame();
    }
}

PLATFORM_REGISTER_ENUM(SceneIndex, {"persistantScene", persistantScene}, {"Game_Scene", Game_Scene},
                       {"Main_Menu", Main_Menu});
PLATFORM_REGISTER_COMPONENT(LevelLoader, PLATFORM_FIELD(LevelLoader, loadingScreen),
                            PLATFORM_FIELD(LevelLoader, loadingBar), PLATFORM_FIELD(LevelLoader, currentLevel),
                            PLATFORM_FIELD(LevelLoader, minimumShowTime));
PLATFORM_METHOD(LevelLoader, PlayLevel);
PLATFORM_METHOD(LevelLoader, MoveToNextLevel);
