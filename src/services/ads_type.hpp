#pragma once
// The ad format of an impression, as analytics reports it.
#include <cstdint>

enum class AdsType : std::int32_t { Banner = 0, intersteial = 1, Rewarded = 2 };
