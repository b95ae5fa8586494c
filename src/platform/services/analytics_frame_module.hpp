#pragma once
// Marks the frame boundary for the installed analytics SDK: at the end of
// every engine frame (EngineModule::EndFrame, after the deferred destroys and
// before rendering) it calls Services::analytics().EndFrame(), where the
// queue file SDK hands the frame's events to its writer thread.
//
// Whoever reports events makes sure it exists for its engine:
//   engine.GetModule<platform::AnalyticsFrameModule>();
#include "platform/engine/engine_module.hpp"

namespace platform {

class Engine;

class AnalyticsFrameModule final : public EngineModule {
public:
    explicit AnalyticsFrameModule(Engine&) {}
    void EndFrame() override;
};

}  // namespace platform
