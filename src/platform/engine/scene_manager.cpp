#include "platform/engine/scene_manager.hpp"

#include <fmt/format.h>

#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"

namespace platform {

int SceneManager::AddScene(std::string name, SceneBuilder builder) {
    scenes_.push_back({std::move(name), std::move(builder)});
    return static_cast<int>(scenes_.size()) - 1;
}

void SceneManager::SetScene(int index, std::string name, SceneBuilder builder) {
    if (index < 0) return;
    if (index >= static_cast<int>(scenes_.size())) scenes_.resize(static_cast<size_t>(index) + 1);
    scenes_[static_cast<size_t>(index)] = {std::move(name), std::move(builder)};
}

const std::string& SceneManager::SceneName(int index) const {
    static const std::string none;
    return Valid(index) ? scenes_[static_cast<size_t>(index)].name : none;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex = index;
    if (!Valid(index) || !scenes_[static_cast<size_t>(index)].builder) {
        op->failed = op->isDone = true;
        op->error = fmt::format("scenes: no scene with build index {} (the scene list has {})", index, scenes_.size());
        log::Error(op->error);
        return op;
    }
    if (pending_) {
        // A newer request wins, as the player expects the last button pressed to count.
        Fail(*pending_, "scenes: replaced by a newer load");
    }
    pending_ = std::make_unique<Pending>();
    pending_->op = op;
    pending_->sceneId = nextSceneId_++;
    pending_->ctx = std::make_unique<SceneBuildContext>(SceneBuildContext{engine_, index, 0.f, {}, 0});
    return op;
}

void SceneManager::Fail(Pending& p, const std::string& why) {
    engine_.DiscardScene(p.sceneId);
    p.op->failed = p.op->isDone = true;
    p.op->error = why;
    log::Error(why);
}

void SceneManager::Advance() {
    if (!pending_) return;
    Pending& p = *pending_;
    if (p.built) {
        engine_.ActivateScene(p.sceneId);
        activeIndex_ = p.op->buildIndex;
        p.op->progress = 1.f;
        p.op->isDone = true;
        pending_.reset();
        return;
    }
    engine_.SetBuildScene(p.sceneId);
    BuildStatus st = BuildStatus::Failed;
    try {
        st = scenes_[static_cast<size_t>(p.op->buildIndex)].builder(*p.ctx);
    } catch (const std::exception& e) {
        p.ctx->error = e.what();
    }
    engine_.SetBuildScene(0);
    p.ctx->step++;
    if (st == BuildStatus::Failed) {
        const std::string why = p.ctx->error.empty()
                                    ? fmt::format("scenes: building scene '{}' failed", SceneName(p.op->buildIndex))
                                    : p.ctx->error;
        Fail(p, why);
        pending_.reset();
        return;
    }
    const float own = st == BuildStatus::Done ? 1.f : std::clamp(p.ctx->progress, 0.f, 1.f);
    p.op->progress = 0.9f * own;
    if (st == BuildStatus::Done) p.built = true;
}

bool SceneManager::LoadScene(int index) {
    auto op = LoadSceneAsync(index);
    for (int guard = 0; guard < 100000 && !op->isDone; ++guard) Advance();
    return !op->failed;
}

}  // namespace platform
