#include "utils/pooled_object.hpp"

#include "platform/assets/component_registry.hpp"
#include "platform/engine/game_object.hpp"

namespace Kestrel::Utils {

void PooledObject::OnObjectReuse() {
    // Cancelled before the handlers run: a handler that retires the copy
    // again (DestroyMySelf bound to onObjectUse) keeps its own call.
    if (retirePending_) CancelInvoke(kRetireMethod);
    retirePending_ = false;
    // The event copies its lists before calling; skip that when nothing listens.
    if (!onObjectUse.calls.empty() || onObjectUse.listenerCount() != 0) onObjectUse.Invoke();
}

void PooledObject::DestroyMySelf(float delay) {
    const platform::Ref<PooledObject> self(this);
    onObjectDestroy.Invoke();
    if (!self) return;  // a handler removed the copy outright
    Invoke(kRetireMethod, delay);
    retirePending_ = true;
}

void PooledObject::DestroyWithDelay() { gameObject().SetActive(false); }

// DestroyWithDelay stays private: only the delayed call reaches it, by name.
struct PooledObjectMethods {
    static void Register() {
        platform::MethodRegistry::Get().Register(
            "PooledObject", PooledObject::kRetireMethod,
            [](platform::Component& c, const platform::MethodArg&) { static_cast<PooledObject&>(c).DestroyWithDelay(); });
    }
};
namespace {
const bool kRetireRegistered = (PooledObjectMethods::Register(), true);
}  // namespace

PLATFORM_METHOD(PooledObject, OnObjectReuse);
PLATFORM_METHOD_ARG(PooledObject, DestroyMySelf, float);
PLATFORM_REGISTER_COMPONENT(PooledObject, PLATFORM_FIELD(PooledObject, onObjectUse),
                            PLATFORM_FIELD(PooledObject, onObjectDestroy));

}  // namespace Kestrel::Utils
