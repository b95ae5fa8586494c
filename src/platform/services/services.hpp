#pragma once
// Service locator for the platform services (haptics, ads SDK, analytics SDK).
//
// There is always a service of each kind: until something is installed,
// haptics is a RecordingHaptics (the desktop records pulses and shows them in
// the debug overlay) and ads / analytics are do-nothing seams (the program
// installs its analytics SDK at start: queue_file_analytics.hpp). Install
// replaces one kind and returns the installed object; Reset puts fresh
// defaults back (test fixtures call it in SetUp / TearDown).
//
//   auto& rec = platform::Services::Install(std::make_unique<platform::RecordingHaptics>());
//   platform::Services::haptics().Pulse(platform::HapticKind::Success);
//   EXPECT_EQ(rec.count(platform::HapticKind::Success), 1);
//
// Main thread only, like everything the game calls.
#include <memory>
#include <type_traits>

#include "platform/services/ads_sdk.hpp"
#include "platform/services/analytics_sdk.hpp"
#include "platform/services/haptics.hpp"

namespace platform {

class Services {
public:
    static Haptics& haptics();
    static AdsSdk& ads();
    static AnalyticsSdk& analytics();

    // Takes ownership and returns the installed object. A null pointer
    // installs a default-constructed T instead.
    template <class T>
    static T& Install(std::unique_ptr<T> service) {
        static_assert(std::is_base_of_v<Haptics, T> || std::is_base_of_v<AdsSdk, T> ||
                          std::is_base_of_v<AnalyticsSdk, T>,
                      "Install takes a Haptics, AdsSdk or AnalyticsSdk implementation");
        if (!service) service = std::make_unique<T>();
        T& ref = *service;
        Set(std::move(service));
        return ref;
    }
    // The installed haptics when it is a RecordingHaptics, else nullptr
    // (debug overlay, simulator summaries).
    static RecordingHaptics* recordingHaptics();
    static void Reset();

private:
    static void Set(std::unique_ptr<Haptics> s);
    static void Set(std::unique_ptr<AdsSdk> s);
    static void Set(std::unique_ptr<AnalyticsSdk> s);
};

}  // namespace platform
