/*
 * Filters whatever enters the trigger by tag, then by hit flag, and destroys what is left.
 */
#include "run/destroy_ground_moneys.hpp"

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/physics/collider.hpp"
#include "run/hit_check.hpp"

PLATFORM_REGISTER_COMPONENT(DestroyGroundMoneys);

void DestroyGroundMoneys::OnTriggerEnter(platform::Collider& other) {
    platform::GameObject& go = other.gameObject();
    if (!go.CompareTag("Cash")) return;
    const HitCheck* hc = go.GetComponent<HitCheck>();
    // A "Cash" object with no HitCheck is kept, like one already hit.
    if (hc && !hc->hit) engine().Destroy(go);
}
