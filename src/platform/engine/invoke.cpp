#include "platform/engine/invoke.hpp"

#include <algorithm>
#include <cmath>

#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/log.hpp"
#include "platform/engine/method_registry.hpp"

namespace platform {

void InvokeScheduler::Add(Component& owner, std::string_view method, float delay, float repeatRate) {
    if (!MethodRegistry::Get().Find(owner.TypeName(), method)) {
        log::Warning(fmt::format("engine: Invoke: {} has no method '{}' registered (PLATFORM_METHOD); ignored",
                                 owner.TypeName(), method));
        return;
    }
    if (!(delay >= 0.f)) delay = 0.f;  // negative or NaN: the next delayed-call stage
    if (!(repeatRate >= 0.f)) repeatRate = 0.f;
    entries_.push_back(
        {owner.handle(), std::string(method), delay, repeatRate, seq_++, owner.engine().time().frameCount});
}

void InvokeScheduler::Cancel(const Component& owner) {
    for (auto& e : entries_)
        if (e.owner == owner.handle()) e.cancelled = true;
}

void InvokeScheduler::Cancel(const Component& owner, std::string_view method) {
    for (auto& e : entries_)
        if (e.owner == owner.handle() && e.method == method) e.cancelled = true;
}

bool InvokeScheduler::Pending(const Component& owner, std::string_view method) const {
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return !e.cancelled && e.owner == owner.handle() && e.method == method; });
}

void InvokeScheduler::Advance(float dt, long frame) {
    if (!(dt >= 0.f) || !std::isfinite(dt)) dt = 0.f;  // a bad delta must not stop every call for good
    // Entries added by a call land after `n` and wait for the next frame.
    const size_t n = entries_.size();
    std::vector<size_t> due;
    for (size_t i = 0; i < n; ++i) {
        if (entries_[i].cancelled) continue;
        if (entries_[i].frame != frame) entries_[i].remaining -= dt;
        if (entries_[i].remaining <= 0.f) due.push_back(i);
    }
    std::stable_sort(due.begin(), due.end(),
                     [&](size_t a, size_t b) { return entries_[a].remaining < entries_[b].remaining; });
    for (size_t i : due) {
        Entry e = entries_[i];  // copy: the vector may grow during the call
        if (entries_[i].cancelled) continue;
        auto* owner = dynamic_cast<Component*>(detail::Objects().Resolve(e.owner));
        if (!owner) {
            entries_[i].cancelled = true;
            continue;
        }
        if (e.repeatRate > 0.f) entries_[i].remaining += e.repeatRate;
        else entries_[i].cancelled = true;
        // Engines skip calls on inactive objects but keep the schedule.
        if (owner->gameObject().activeInHierarchy()) MethodRegistry::Get().Call(*owner, e.method);
    }
    std::erase_if(entries_, [](const Entry& e) { return e.cancelled; });
}

}  // namespace platform
