// UI widgets; registered once the UI layer's sources exist.
#include "platform/assets/component_registry.hpp"

namespace platform::assets::detail {
void RegisterUiComponents(ComponentRegistry&) {}
}  // namespace platform::assets::detail
