/*
 * Forwards each engine frame's end to the analytics SDK currently installed in Services.
 */
#include "platform/services/analytics_frame_module.hpp"

#include "platform/services/services.hpp"

namespace platform {

void AnalyticsFrameModule::EndFrame() { Services::analytics().EndFrame(); }

}  // namespace platform
