/*
 * Forwards the calls of SceneRun to a GameSession kept behind a private struct, so the header
 * needs no session types. Start has to succeed before any other member is called, because the
 * others use the session pointer without checking it.
 */
#include "app/front_end.hpp"

#include <cstdlib>

#include "app/game_session.hpp"
#include "platform/engine/engine.hpp"

namespace app {

struct SceneRun::Impl {
    // Null until Start, and null again after a Start that failed.
    std::unique_ptr<GameSession> session;
};

SceneRun::SceneRun() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the complete Impl to delete it.
SceneRun::~SceneRun() = default;

std::string AssetsDir() {
    const char* env = std::getenv(kAssetsVariable);
    // A variable that is set but empty counts as unset.
    return env && *env ? env : TILLRIDER_ASSETS_DIR;
}

bool SceneRun::Start(const RunOptions& o, int screenWidth, int screenHeight, std::string& error) {
    // On a second Start this assignment destroys the earlier session before the new one starts.
    impl_->session = std::make_unique<GameSession>();
    if (!impl_->session->Start(o, error, screenWidth, screenHeight)) {
        error = "tillrider: " + error;
        impl_->session.reset();
        return false;
    }
    return true;
}

bool SceneRun::UseTrace(const std::string& path, std::string& error) { return impl_->session->UseTrace(path, error); }

void SceneRun::UseDefaultTrace() { impl_->session->SetTrace(DefaultInputTrace()); }

const std::string& SceneRun::error() const { return impl_->session->error(); }

bool SceneRun::Step() { return impl_->session->Step(); }
bool SceneRun::Step(float dt) { return impl_->session->Step(dt); }

void SceneRun::UseTrace(InputTrace trace) { impl_->session->SetTrace(std::move(trace)); }

const std::string& SceneRun::warning() const { return impl_->session->warning(); }

long SceneRun::gameStartFrame() const { return impl_->session->gameStartFrame(); }

platform::Engine& SceneRun::engine() { return impl_->session->engine(); }

platform::RecordingHaptics* SceneRun::haptics() { return &impl_->session->haptics(); }

long SceneRun::gameFrame() const { return impl_->session->gameFrame(); }

int SceneRun::gameSceneLoads() const { return impl_->session->gameSceneLoads(); }

}  // namespace app
