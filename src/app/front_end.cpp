#include "app/front_end.hpp"

#include <cstdlib>

#include "platform/engine/engine.hpp"
#include "platform/render/gl/showcase_scene.hpp"

namespace app {

struct SceneRun::Impl {
    std::unique_ptr<platform::Engine> engine;
};

SceneRun::SceneRun() : impl_(std::make_unique<Impl>()) {}
SceneRun::~SceneRun() = default;

std::string AssetsDir() {
    const char* env = std::getenv("TILLRIDER_ASSETS");
    return env && *env ? env : TILLRIDER_ASSETS_DIR;
}

bool SceneRun::Start(const RunOptions& o, int screenWidth, int screenHeight, std::string& error) {
    if (!o.scene.empty() && o.scene != kShowcaseScene) {
        error = "tillrider: " + o.scene + ": scene files cannot be loaded by this build yet; run without --scene for the showcase";
        return false;
    }
    impl_->engine = std::make_unique<platform::Engine>();
    impl_->engine->random().InitState(o.seed);
    impl_->engine->input().SetScreenSize(screenWidth, screenHeight);
    impl_->engine->time().targetFrameRate = 60;
    platform::render::BuildShowcaseScene(*impl_->engine);
    return true;
}

bool SceneRun::UseTrace(const std::string& path, std::string& error) {
    error = "tillrider: " + path + ": input traces need a scene file";
    return false;
}

void SceneRun::StepHeadless() { impl_->engine->Frame(1.f / 60.f); }

platform::Engine& SceneRun::engine() { return *impl_->engine; }

}  // namespace app
