#include "platform/engine/routine.hpp"

#include <algorithm>

#include "platform/engine/engine.hpp"

namespace platform {

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.h) e.h.destroy();
}

void RoutineScheduler::Start(Component& owner, Routine r) {
    Routine::Handle h = r.Release();
    if (!h) return;
    h.resume();  // up to the first wait, at once
    if (h.done()) {
        h.destroy();
        return;
    }
    entries_.push_back({owner.handle(), h, owner.engine().time().frameCount});
}

void RoutineScheduler::StopAll(const Component& owner) {
    for (auto& e : entries_)
        if (e.h && e.owner == owner.handle()) {
            if (e.h == current_) currentStopped_ = true;
            else e.h.destroy();
            e.h = {};
        }
}

void RoutineScheduler::Advance(float dt, long frame) {
    frame_ = frame;
    // Index loop: a resumed routine may start others (appended, first run next frame).
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine::Handle h = entries_[i].h;
        if (!h) continue;
        auto* owner = dynamic_cast<Component*>(detail::Objects().Resolve(entries_[i].owner));
        if (!owner || !owner->gameObject().activeInHierarchy()) {  // stopped with its object
            h.destroy();
            entries_[i].h = {};
            continue;
        }
        auto& pr = h.promise();
        if (entries_[i].startedFrame == frame) continue;  // started in this frame's stage
        bool due;
        if (pr.nextFrame) {
            due = true;
        } else {
            pr.wait -= dt;
            due = pr.wait <= 0.f;
        }
        if (!due) continue;
        pr.nextFrame = false;
        current_ = h;
        currentStopped_ = false;
        h.resume();
        current_ = {};
        if (currentStopped_ || h.done()) {
            h.destroy();
            entries_[i].h = {};
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return !e.h; });
}

}  // namespace platform
