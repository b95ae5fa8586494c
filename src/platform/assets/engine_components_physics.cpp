// Physics components; registered once the physics layer's sources exist.
#include "platform/assets/component_registry.hpp"

namespace platform::assets::detail {
void RegisterPhysicsComponents(ComponentRegistry&) {}
}  // namespace platform::assets::detail
