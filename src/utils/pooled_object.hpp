#pragma once
// PooledObject: the part of a pooled copy that a scene designer wires up.
// onObjectUse runs each time the pool hands the copy out (restart an effect,
// reset a counter); onObjectDestroy runs when the copy is asked to retire
// (DestroyMySelf), before it goes dark. Both are handler lists bound in the
// template file, so a copy's handlers reach that copy's own children.
//
// Retiring only deactivates the object after the delay (a delayed call of
// DestroyWithDelay on scaled time): it is never destroyed, stays in its
// pool's queue and is handed out again in its turn. A retire still pending
// from an earlier use is cancelled when the copy is handed out again, so a
// copy whose turn came back early is not switched off in the middle of its
// new use.
#include "platform/engine/component.hpp"
#include "platform/engine/method_binding.hpp"
#include "utils/i_pooled_object.hpp"

namespace Kestrel::Utils {

class PooledObject : public platform::Component, public IPooledObject {
    PLATFORM_COMPONENT(PooledObject)

    platform::BoundEvent onObjectUse;      // raised by OnObjectReuse
    platform::BoundEvent onObjectDestroy;  // raised by DestroyMySelf

    void OnObjectReuse() override;
    void DestroyMySelf(float delay) override;  // delay in s of game time; < 0 or NaN: the next delayed-call pass

    static constexpr const char* kRetireMethod = "DestroyWithDelay";

private:
    friend struct PooledObjectMethods;
    void DestroyWithDelay();

    // A retire may be pending: set by DestroyMySelf, cleared only by a reuse
    // (which cancels every pending one), so a hand-out of a copy that was
    // never retired spares the delayed-call list a search.
    bool retirePending_ = false;
};

}  // namespace Kestrel::Utils
