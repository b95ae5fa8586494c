/*
 * Forwards a component's calls through its GameObject to the engine, which keeps the delayed calls
 * and routines. Except for SetEnabled, isActiveAndEnabled and OnCloned, the methods here need the
 * component to be attached, since they dereference gameObject_ without a test.
 */
#include "platform/engine/component.hpp"

#include "platform/engine/engine.hpp"
#include "platform/engine/invoke.hpp"
#include "platform/engine/routine.hpp"

namespace platform {

namespace {
// One hook for the whole process; while it is null, OnCloned leaves the clone's references as
// copied.
CloneRemapFn g_defaultRemap = nullptr;
}
void SetDefaultCloneRemap(CloneRemapFn fn) { g_defaultRemap = fn; }

void Component::OnCloned(const CloneMap& map) {
    if (g_defaultRemap) g_defaultRemap(*this, map);
}

Transform& Component::transform() const { return gameObject_->transform(); }
Engine& Component::engine() const { return gameObject_->engine(); }
const std::string& Component::name() const { return gameObject_->name; }
const std::string& Component::tag() const { return gameObject_->tag; }
bool Component::CompareTag(std::string_view t) const { return gameObject_->tag == t; }

// The flag is stored before the engine syncs, so the sync sees the new value. On an unattached
// component only the flag changes.
void Component::SetEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    if (gameObject_) gameObject_->engine().SyncComponent(*this);
}

// Reads the state left by the OnEnable and OnDisable calls, not the `enabled_` flag.
bool Component::isActiveAndEnabled() const { return enabledState_; }

void Component::Invoke(std::string_view method, float delay, float repeatRate) {
    engine().invokes().Add(*this, method, delay, repeatRate);
}
void Component::CancelInvoke() { engine().invokes().Cancel(*this); }
void Component::CancelInvoke(std::string_view method) { engine().invokes().Cancel(*this, method); }
bool Component::IsInvoking(std::string_view method) const { return engine().invokes().Pending(*this, method); }

void Component::StartCoroutine(Routine routine) { engine().routines().Start(*this, std::move(routine)); }
void Component::StopAllCoroutines() { engine().routines().StopAll(*this); }

}  // namespace platform
