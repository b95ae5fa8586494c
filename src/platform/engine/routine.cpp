#include "platform/engine/routine.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"

namespace platform {

RoutineScheduler::~RoutineScheduler() {
    for (auto& e : entries_)
        if (e.h) e.h.destroy();
}

bool RoutineScheduler::IsRunning(Routine::Handle h) const {
    return std::any_of(running_.begin(), running_.end(), [&](const Running& r) { return r.h == h; });
}

bool RoutineScheduler::Resume(Routine::Handle h, ObjectHandle owner) {
    running_.push_back({h, owner, false});
    h.resume();
    const bool stopped = running_.back().stopped;
    running_.pop_back();
    if (stopped || h.done()) return false;
    // Its owner may be gone or switched off by now without a StopAll
    // reaching it (a removed owner that started it): it stops all the same.
    auto* c = dynamic_cast<Component*>(detail::Objects().Resolve(owner));
    return c && c->gameObject().activeInHierarchy();
}

void RoutineScheduler::Start(Component& owner, Routine r) {
    Routine::Handle h = r.Release();
    if (!h) return;
    // Read before the first segment, which may remove the owner at once.
    const ObjectHandle ownerHandle = owner.handle();
    const long frame = owner.engine().time().frameCount;
    if (!Resume(h, ownerHandle)) {  // up to the first wait, at once
        h.destroy();
        return;
    }
    entries_.push_back({ownerHandle, h, frame});
}

void RoutineScheduler::StopAll(const Component& owner) {
    const ObjectHandle o = owner.handle();
    for (auto& r : running_)
        if (r.owner == o) r.stopped = true;
    for (auto& e : entries_)
        if (e.h && e.owner == o) {
            if (!IsRunning(e.h)) e.h.destroy();
            e.h = {};
        }
}

void RoutineScheduler::Advance(float dt, long frame) {
    frame_ = frame;
    if (!(dt >= 0.f) || !std::isfinite(dt)) dt = 0.f;  // a bad delta must not stop every wait for good
    // Index loop: a resumed routine may start others (appended, first run next frame).
    const size_t n = entries_.size();
    for (size_t i = 0; i < n; ++i) {
        Routine::Handle h = entries_[i].h;
        if (!h) continue;
        const ObjectHandle ownerHandle = entries_[i].owner;
        auto* owner = dynamic_cast<Component*>(detail::Objects().Resolve(ownerHandle));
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
        if (!Resume(h, ownerHandle)) {
            if (entries_[i].h == h) entries_[i].h = {};
            h.destroy();
        }
    }
    std::erase_if(entries_, [](const Entry& e) { return !e.h; });
}

}  // namespace platform
