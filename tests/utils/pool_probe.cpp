// Registration of the test probe, so that scene files of data/ can bind it.
#include "platform/assets/component_registry.hpp"
#include "platform/engine/method_registry.hpp"
#include "pool_fixture.hpp"

namespace pooltest {
PLATFORM_METHOD(PoolProbe, Used);
PLATFORM_METHOD(PoolProbe, Retired);
PLATFORM_REGISTER_COMPONENT(PoolProbe);
}  // namespace pooltest
