#pragma once
// AdsType: the ad format of an impression. The ads manager passes it to
// AnalyticsManager::SetAdsEarning; the values are part of the event table.
#include <cstdint>

enum class AdsType : std::int32_t {
    Banner = 0,
    intersteial = 1,
    Rewarded = 2,
};
