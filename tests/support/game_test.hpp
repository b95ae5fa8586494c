#pragma once
// GoogleTest fixture for game behaviour: a fresh engine per test, the
// class-wide singleton state cleared before and after, a recording haptics
// service installed, and log lines captured so tests can check messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/singleton.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/log.hpp"
#include "platform/services/services.hpp"

namespace support {

class GameTest : public ::testing::Test {
protected:
    GameTest() {
        ResetSingletonsForTests();
        platform::Services::Reset();
        haptics = &platform::Services::Install(std::make_unique<platform::RecordingHaptics>());
        platform::log::SetEnabled(true);
        platform::log::StartCapture();
    }
    ~GameTest() override {
        platform::log::StopCapture();
        ResetSingletonsForTests();
    }

    // n frames of `dt` seconds (the headless 1/60 s by default).
    void Frames(int n, float dt = 1.f / 60.f) { engine.StepFrames(n, dt); }
    // Frames of 1/60 s covering at least `seconds`.
    void Seconds(float seconds) { Frames(static_cast<int>(seconds * 60.f + 0.999f)); }
    std::vector<std::string> LogLines() const { return platform::log::Captured(); }

    platform::Engine engine;
    platform::RecordingHaptics* haptics = nullptr;
};

}  // namespace support
