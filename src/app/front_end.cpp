#include "app/front_end.hpp"

#include <cstdlib>

#include "app/game_session.hpp"
#include "platform/engine/engine.hpp"
#include "platform/render/gl/showcase_scene.hpp"

namespace app {

struct SceneRun::Impl {
    std::unique_ptr<GameSession> session;
    // The showcase runs on a bare engine, fed by the trace here.
    std::unique_ptr<platform::Engine> engine;
    InputTrace trace;
    size_t nextEvent = 0;
    long frame = 0;
};

SceneRun::SceneRun() : impl_(std::make_unique<Impl>()) {}
SceneRun::~SceneRun() = default;

std::string AssetsDir() {
    const char* env = std::getenv("TILLRIDER_ASSETS");
    return env && *env ? env : TILLRIDER_ASSETS_DIR;
}

bool SceneRun::Start(const RunOptions& o, int screenWidth, int screenHeight, std::string& error) {
    if (o.scene == kShowcaseScene) {
        impl_->engine = std::make_unique<platform::Engine>();
        impl_->engine->random().InitState(o.seed);
        impl_->engine->input().SetScreenSize(screenWidth, screenHeight);
        impl_->engine->time().targetFrameRate = 60;
        platform::render::BuildShowcaseScene(*impl_->engine);
        return true;
    }
    impl_->session = std::make_unique<GameSession>();
    if (!impl_->session->Start(o, error, screenWidth, screenHeight)) {
        error = "tillrider: " + error;
        impl_->session.reset();
        return false;
    }
    return true;
}

bool SceneRun::UseTrace(const std::string& path, std::string& error) {
    if (impl_->session) return impl_->session->UseTrace(path, error);
    InputTrace t;
    if (!LoadInputTrace(path, t, error)) return false;
    impl_->trace = std::move(t);
    impl_->nextEvent = 0;
    return true;
}

void SceneRun::UseDefaultTrace() {
    if (impl_->session) impl_->session->SetTrace(DefaultInputTrace());
    else impl_->trace = DefaultInputTrace();
}

const std::string& SceneRun::error() const {
    static const std::string none;
    return impl_->session ? impl_->session->error() : none;
}

bool SceneRun::Step(float dt) {
    if (impl_->session) return impl_->session->Step(dt);
    platform::Input& input = impl_->engine->input();
    const InputTrace& t = impl_->trace;
    const glm::vec2 scale(static_cast<float>(input.screenWidth()) / t.width, static_cast<float>(input.screenHeight()) / t.height);
    while (impl_->nextEvent < t.events.size() && t.events[impl_->nextEvent].frame == impl_->frame) {
        const TraceEvent& e = t.events[impl_->nextEvent++];
        if (!e.button.empty()) continue;  // the showcase has no buttons to press
        input.Queue(e.kind, e.position * scale);
    }
    impl_->engine->Frame(dt);
    ++impl_->frame;
    return true;
}

platform::Engine& SceneRun::engine() { return impl_->session ? impl_->session->engine() : *impl_->engine; }

platform::RecordingHaptics* SceneRun::haptics() { return impl_->session ? &impl_->session->haptics() : nullptr; }

long SceneRun::gameFrame() const { return impl_->session ? impl_->session->gameFrame() : impl_->frame; }

int SceneRun::gameSceneLoads() const { return impl_->session ? impl_->session->gameSceneLoads() : 0; }

bool SceneRun::showcase() const { return !impl_->session; }

}  // namespace app
