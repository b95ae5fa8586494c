// The tween stage: scheduling, stepping, kill and complete. See
// tween_record.hpp for the data layout and tween.hpp for the semantics; the id
// index is in tween_ids.cpp.
#include <algorithm>
#include <cmath>

#include "platform/engine/component.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/tween/tween_record.hpp"

namespace platform::tween {

using detail::Entry;
using detail::kNoSlot;
using detail::State;
using detail::Tween;
using detail::Wake;

namespace detail {
std::vector<LiveManager>& LiveManagers() {
    static std::vector<LiveManager> v;
    return v;
}
namespace {
uint32_t& ManagerSerialCounter() {
    static uint32_t n = 0;
    return n;
}
}  // namespace
}  // namespace detail

namespace {
bool Alive(State s) { return detail::IsAlive(s); }
// A function object rather than a function pointer, so the sort and merge
// algorithms inline it.
struct BySeqT {
    bool operator()(const Entry& a, const Entry& b) const { return a.seq < b.seq; }
};
constexpr BySeqT BySeq{};
}  // namespace

// ---------------------------------------------------------------- manager

TweenManager::TweenManager(::platform::Engine& engine) : engine_(&engine), impl_(std::make_unique<Impl>(*this)) {
    impl_->serial = ++detail::ManagerSerialCounter();
    detail::LiveManagers().push_back({this, impl_->serial});
}

TweenManager::~TweenManager() {
    auto& live = detail::LiveManagers();
    live.erase(std::remove_if(live.begin(), live.end(), [&](const detail::LiveManager& l) { return l.manager == this; }),
               live.end());
    detail::ForgetCachedManager(this);
    KillAll();
}

size_t TweenManager::activeCount() const { return impl_->alive; }

void TweenManager::AdvanceTweens(float dt) { impl_->Advance(dt); }

void TweenManager::OnComponentDestroyed(::platform::Component& c) {
    impl_->KillList(c.handle());
    // Value tweens owned by the object itself go with its transform.
    if (&c.gameObject().transform() == &c) impl_->KillList(c.gameObject().handle());
}


int TweenManager::KillTarget(const ::platform::Object& target) {
    int n = impl_->KillList(target.handle());
    if (auto* go = dynamic_cast<const GameObject*>(&target))
        for (auto& c : go->components()) n += impl_->KillList(c->handle());
    return n;
}

int TweenManager::KillScale(const Transform& target) { return impl_->KillList(target.handle(), true); }

int TweenManager::KillAll() {
    return impl_->KillMatching([](const Tween&) { return true; });
}

// ---------------------------------------------------------------- records

Tween* TweenManager::Impl::Resolve(uint32_t slot, uint32_t generation) {
    if (slot >= capacity) return nullptr;
    Tween& t = At(slot);
    return (t.generation == generation && Alive(t.state)) ? &t : nullptr;
}

Tween& TweenManager::Impl::Create(detail::Kind kind, ObjectHandle target, float duration, uint32_t& slotOut) {
    if (freeSlots.empty()) {
        chunks.push_back(std::make_unique<Tween[]>(kChunk));
        for (uint32_t i = kChunk; i-- > 0;) freeSlots.push_back(capacity + i);
        capacity += kChunk;
    }
    const uint32_t slot = freeSlots.back();
    freeSlots.pop_back();
    Tween& t = At(slot);
    t.state = State::Newborn;
    t.kind = kind;
    t.ease = Ease::Unset;
    t.rotateMode = RotateMode::Plain;
    t.axis = 0;
    t.relative = false;
    t.snapping = false;
    t.idKind = detail::IdKind::None;
    t.target = target;
    t.seq = nextSeq++;
    t.startTime = now;
    t.delay = 0.f;
    if (std::isnan(duration)) {
        log::Warning("tween: duration is NaN; using 0 s (the tween completes on its first advance)");
        duration = 0.f;
    } else if (duration < 0.f) {
        log::Warningf("tween: negative duration {} s; using 0 s (the tween completes on its first advance)", duration);
        duration = 0.f;
    } else if (std::isinf(duration)) {
        log::Warning("tween: infinite duration; the tween never completes on its own");
    }
    t.duration = duration;
    t.elapsed = 0.f;
    t.to = glm::vec3(0.f);
    t.power = 0.f;
    t.numJumps = 1;

    // Front of the target's list.
    t.targetPrev = kNoSlot;
    t.targetNext = kNoSlot;
    t.idPrev = t.idNext = kNoSlot;
    t.idList = detail::kNoList;
    if (target.index != 0) {
        if (targetHead.size() <= target.index) targetHead.resize(target.index + 1, kNoSlot);
        t.targetNext = targetHead[target.index];
        if (t.targetNext != kNoSlot) At(t.targetNext).targetPrev = slot;
        targetHead[target.index] = slot;
    }
    ++alive;
    newborn.push_back({t.seq, slot, t.generation});
    slotOut = slot;
    return t;
}

TweenRef TweenManager::Impl::RefTo(uint32_t slot) { return TweenRef(&owner, serial, slot, At(slot).generation); }

void TweenManager::Impl::SetDelay(Tween& t, float seconds) {
    if (t.state != State::Newborn) return;  // the delay already counts down
    if (std::isnan(seconds)) {
        log::Warning("tween: delay is NaN; using 0 s");
        seconds = 0.f;
    }
    t.delay = std::max(seconds, 0.f);
    // A newborn was made since the last stage, and only a stage moves the
    // clock: `now` is still the clock at its creation.
    t.startTime = now + static_cast<double>(t.delay);
}

void TweenManager::Impl::DrainPendingReleases() {
    // Slots released while callbacks ran are recycled now; recycling may
    // release more (destructors), which lands at the back of the same list.
    ++depth;
    for (size_t i = 0; i < pendingRelease.size(); ++i) {
        const uint32_t slot = pendingRelease[i];
        --depth;
        ReleaseNow(slot);
        ++depth;
    }
    pendingRelease.clear();
    --depth;
}

int TweenManager::Impl::KillList(ObjectHandle target, bool onlyScale) {
    if (target.index == 0 || target.index >= targetHead.size()) return 0;
    int n = 0;
    uint32_t s = targetHead[target.index];
    while (s != kNoSlot) {
        const uint32_t next = At(s).targetNext;
        // The list is by slot index; an older object that had the same index
        // may still have tweens here (a value-tween owner without a hook).
        if (At(s).target == target && (!onlyScale || At(s).kind == detail::Kind::Scale) && KillSlot(s)) ++n;
        s = next;
    }
    return n;
}

template <class Match>
int TweenManager::Impl::KillMatching(Match match) {
    int n = 0;
    for (uint32_t s = 0; s < capacity; ++s) {
        const Tween& t = At(s);
        if (Alive(t.state) && match(t) && KillSlot(s)) ++n;
    }
    return n;
}

bool TweenManager::Impl::CompleteSlot(uint32_t slot) {
    Tween& t = At(slot);
    if (!Alive(t.state)) return false;
    BeginCallbacks();
    bool done = false;
    if (!TargetAlive(t)) {
        KillSlot(slot);
    } else if (t.state == State::Running || Startup(t)) {
        const uint32_t generation = t.generation;
        t.state = State::Running;
        t.elapsed = t.duration;
        Apply(t, 1.f);
        if (CallUpdate(t, generation)) Finish(slot);
        done = true;
    } else {
        KillSlot(slot);
    }
    EndCallbacks();
    return done;
}

// ---------------------------------------------------------------- frame

bool TweenManager::Impl::CallUpdate(Tween& t, uint32_t generation) {
    if (t.generation != generation) return false;
    if (!(t.callables & detail::kHasOnUpdate) || !t.onUpdate) return true;
    // Called from a local so that the callback may kill, complete or re-arm
    // its own tween without destroying itself while it runs.
    Callback cb = std::move(t.onUpdate);
    cb();
    if (t.generation != generation) return false;
    if (!t.onUpdate) t.onUpdate = std::move(cb);
    return true;
}

void TweenManager::Impl::Finish(uint32_t slot) {
    Tween& t = At(slot);
    End(slot);
    Callback cb;
    if (t.callables & detail::kHasOnComplete) cb = std::move(t.onComplete);
    Release(slot);
    if (cb) cb();
}

void TweenManager::Impl::Step(uint32_t slot, float dt) {
    Tween& t = At(slot);
    if (!TargetAlive(t)) {
        KillSlot(slot);
        return;
    }
    const uint32_t generation = t.generation;
    t.elapsed += dt;
    const bool done = static_cast<double>(t.elapsed) + detail::kTimeEpsilon >= static_cast<double>(t.duration);
    const float progress = done ? 1.f : t.elapsed / t.duration;
    Apply(t, progress);
    if (!CallUpdate(t, generation)) return;
    if (done) Finish(slot);
}

void TweenManager::Impl::Advance(float dt) {
    if (!(dt > 0.f) || !std::isfinite(dt)) return;  // time scale 0: nothing counts down
    BeginCallbacks();
    now += static_cast<double>(dt);
    const double dueBy = now + detail::kTimeEpsilon;

    // Newborns from before this stage: due now, or into the waiting heap.
    for (const Entry& e : newborn) {
        Tween& t = At(e.slot);
        if (t.generation != e.generation || t.state != State::Newborn) continue;
        t.state = State::Waiting;
        if (t.startTime <= dueBy) {
            due.push_back(e);
        } else {
            waiting.push({t.startTime, e.slot, e.generation});
        }
    }
    newborn.clear();
    // Stale heap entries (killed while waiting) are dropped when they surface;
    // rebuild when they pile up (a scene load kills thousands at once).
    if (waiting.size() > 2 * alive + 64) {
        waiting.EraseIf([&](const Wake& w) { return !Resolve(w.slot, w.generation); });
    }
    // The records of the tweens falling due have been cold since their
    // creation (seconds ago, thousands of records back): they are not read
    // here but fetched ahead of the loop below, which reads each anyway and
    // skips the ones killed while waiting (their generation moved on; a
    // waiting tween that keeps its generation is still waiting).
    // Their creation numbers, which order the merge, are read from the
    // records once all of them are on their way.
    const size_t dueBefore = due.size();
    while (!waiting.empty() && waiting.top().startTime <= dueBy) {
        const Wake w = waiting.top();
        waiting.pop();
        const Tween* t = &At(w.slot);
        __builtin_prefetch(t);
        __builtin_prefetch(reinterpret_cast<const char*>(t) + 64);
        due.push_back({0, w.slot, w.generation});
    }
    for (size_t i = dueBefore; i < due.size(); ++i) due[i].seq = At(due[i].slot).seq;
    if (!due.empty()) {
        std::sort(due.begin(), due.end(), BySeq);
        // `running` and `merged` swap buffers every time; grow both
        // geometrically so that neither reallocates once the load is steady.
        const size_t need = running.size() + due.size();
        if (merged.capacity() < need) merged.reserve(std::max<size_t>(2 * need, 64));
        merged.resize(need);
        std::merge(running.begin(), running.end(), due.begin(), due.end(), merged.begin(), BySeq);
        running.swap(merged);
        merged.clear();
        due.clear();
    }

    // Creation order. Tweens started by the callbacks below are newborns and
    // wait for the next stage; `running` itself does not change in this loop.
    const size_t n = running.size();
    for (size_t i = 0; i < n; ++i) {
        const Entry e = running[i];
        Tween& t = At(e.slot);
        if (t.generation != e.generation) continue;
        if (t.state == State::Waiting) {
            if (!TargetAlive(t) || !Startup(t)) {
                KillSlot(e.slot);
                continue;
            }
            t.state = State::Running;
            // What its end will touch, due in a few frames: its onComplete
            // and the newer tween on the same target, both cold since their
            // creation.
            if (t.callables & detail::kHasOnComplete) __builtin_prefetch(&t.onComplete);
            if (t.targetPrev != kNoSlot) __builtin_prefetch(&At(t.targetPrev).targetNext, 1);
            // The part of this frame past the delay.
            const double used = std::clamp(now - t.startTime, 0.0, static_cast<double>(dt));
            Step(e.slot, static_cast<float>(used));
        } else if (t.state == State::Running) {
            Step(e.slot, dt);
        }
    }
    running.erase(std::remove_if(running.begin(), running.end(),
                                 [&](const Entry& e) {
                                     const Tween& t = At(e.slot);
                                     return t.generation != e.generation || t.state != State::Running;
                                 }),
                  running.end());
    EndCallbacks();
}

}  // namespace platform::tween
