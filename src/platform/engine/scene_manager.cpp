/*
 * Loads scenes in steps, one per Advance. LoadSceneAsync stores a request, each step calls its
 * builder once until that reports Done, and one more step activates the scene. The caller follows
 * the load through the shared AsyncOperation, which ends with isDone set on success and failure
 * alike. LoadScene runs the same steps in a loop.
 */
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
    // Filling index 4 of a two-scene list leaves 2 and 3 without a builder, and LoadSceneAsync
    // refuses those.
    if (index >= static_cast<int>(scenes_.size())) scenes_.resize(static_cast<size_t>(index) + 1);
    scenes_[static_cast<size_t>(index)] = {std::move(name), std::move(builder)};
}

int SceneManager::completedLoads(int index) const {
    // completed_ grows only when a load finishes, so an index beyond it has had none.
    return index >= 0 && static_cast<size_t>(index) < completed_.size() ? completed_[static_cast<size_t>(index)] : 0;
}

const std::string& SceneManager::SceneName(int index) const {
    static const std::string none;
    return Valid(index) ? scenes_[static_cast<size_t>(index)].name : none;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int index) {
    auto op = std::make_shared<AsyncOperation>();
    op->buildIndex = index;
    if (!Valid(index) || !scenes_[static_cast<size_t>(index)].builder) {
        // A refused request returns before the slots are touched, so a load already under way goes
        // on.
        op->failed = op->isDone = true;
        op->error = fmt::format("scenes: no scene with build index {} (the scene list has {})", index, scenes_.size());
        log::Error(op->error);
        return op;
    }
    auto fresh = std::make_unique<Pending>();
    fresh->op = op;
    fresh->sceneId = nextSceneId_++;
    fresh->ctx = std::make_unique<SceneBuildContext>(SceneBuildContext{engine_, index, 0.f, {}, 0});
    // A newer request wins, as the player expects the last button pressed to count.
    // Inside Advance the load in progress is in use (its builder or its new
    // scene's hooks are running), so the request waits until Advance is done with it.
    std::unique_ptr<Pending>& slot = advancing_ ? queued_ : pending_;
    // The replaced operation may still be watched by its caller, so it has to be finished before
    // its Pending is dropped.
    if (slot) Fail(*slot, "scenes: replaced by a newer load");
    slot = std::move(fresh);
    return op;
}

void SceneManager::Fail(Pending& p, const std::string& why) {
    engine_.DiscardScene(p.sceneId);
    p.op->failed = p.op->isDone = true;
    p.op->error = why;
    log::Error(why);
}

void SceneManager::Advance() {
    // A builder or hook that calls Advance gets nothing done, so a step never runs inside another.
    if (advancing_ || !pending_) return;
    struct Guard {
        bool& flag;
        // Also clears the flag when an exception leaves Step; otherwise every later Advance would
        // return at once.
        ~Guard() { flag = false; }
    } guard{advancing_};
    advancing_ = true;
    const bool over = Step(*pending_);
    advancing_ = false;
    // Dropped before queued_ is looked at, so a load that has just ended is not failed as
    // replaced.
    if (over) pending_.reset();
    if (queued_) {
        // Asked for during this step: it replaces a build still in progress.
        if (pending_) Fail(*pending_, "scenes: replaced by a newer load");
        pending_ = std::move(queued_);
    }
}

bool SceneManager::Step(Pending& p) {
    if (p.built) {
        engine_.ActivateScene(p.sceneId);
        // Set after activation, so code run by ActivateScene still sees the previous index and an
        // operation that is not done.
        activeIndex_ = p.op->buildIndex;
        if (static_cast<size_t>(activeIndex_) >= completed_.size()) completed_.resize(static_cast<size_t>(activeIndex_) + 1);
        ++completed_[static_cast<size_t>(activeIndex_)];
        p.op->progress = 1.f;
        p.op->isDone = true;
        return true;
    }
    engine_.SetBuildScene(p.sceneId);
    // Stays Failed if the builder throws, which sends exceptions down the same path as a reported
    // failure.
    BuildStatus st = BuildStatus::Failed;
    try {
        // A copy: the builder may change the scene list (SetScene) while it runs.
        const SceneBuilder builder = scenes_[static_cast<size_t>(p.op->buildIndex)].builder;
        st = builder(*p.ctx);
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
        return true;
    }
    // A builder at 0.5 shows as 0.45 and a finished one as 0.9; the last tenth comes with
    // activation.
    const float own = st == BuildStatus::Done ? 1.f : std::clamp(p.ctx->progress, 0.f, 1.f);
    p.op->progress = 0.9f * own;
    if (st == BuildStatus::Done) p.built = true;
    return false;
}

bool SceneManager::LoadScene(int index) {
    auto op = LoadSceneAsync(index);
    if (advancing_) {
        if (!op->failed)
            log::Warning(fmt::format("scenes: LoadScene({}) inside a scene load's own callbacks is queued and runs "
                                     "after that load (use LoadSceneAsync there)",
                                     index));
        return !op->failed;
    }
    // A builder that needs three calls takes four turns, the last one activating. If the builder
    // itself asks for another scene before it is done, this operation fails as replaced and the
    // loop ends, with the new request left pending.
    for (int guard = 0; guard < 100000 && !op->isDone; ++guard) Advance();
    return !op->failed;
}

}  // namespace platform
