#include "platform/assets/component_registry.hpp"

namespace platform::assets::detail {
void RegisterEngineComponents(ComponentRegistry&) {}
}
