#pragma once
// Money and angle helpers of the game manager, as pure functions.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include <glm/glm.hpp>

inline constexpr std::array<std::string_view, 4> kCurrencySuffixes{"", "K", "M", "B"};

// Short money text with thousands suffixes:
//   0 -> "0", 999 -> "999", 1000 -> "1K", 1001 -> "1K", 1500 -> "1.5K",
//   999999 -> "1000K", 1500000 -> "1.5M", 2000000000 -> "2B", -5 -> "-5".
// Group g = trunc(log10(cash) / 3) (0 for cash <= 0), v = cash / 10^(3g).
// Below 1000 the text is v with no decimals; from 1000 on it is v with one
// decimal, unless that text holds ".0" anywhere, then v with no decimals.
//
// Rounding is half away from zero on the exact amount (1250 -> "1.3K"), and
// the decimal separator is always the period: the game shows one number
// format on every device.
//
// Amounts of 10^12 and more have no suffix of their own: they stay in the
// billions group ("B") with the usual rule, so 10^12 reads "1000B" and
// 2.5 * 10^15 reads "2500000B". The text grows with the amount instead of
// inventing a suffix the game never defined, and never rounds a large
// amount down to a smaller-looking one.
std::string PrettyCurrency(int64_t cash);

// Whole currency units of a float total, truncated toward zero, for the
// counters. A total out of the int64 range (an absurd "IncomeValue" can get
// there) saturates and NaN reads 0, instead of the undefined conversion.
int64_t WholeUnits(float total);

// Angle kept between min and max, every value first wrapped into [0, 360)
// (degrees). The bounds test compares on a half-turn folded scale, as the
// game's camera clamp always did; e.g. (350, 10, 20) -> 10, (15, 10, 20) -> 15,
// (-30, 0, 360) -> 0.
float ClampAngleDegrees(float angle, float min, float max);

// Pixel position divided by the screen size (integers, pixels). A screen
// dimension <= 0 gives 0 on that axis rather than a division by zero.
glm::vec2 NormalisedPointer(glm::vec2 pixels, int screenWidth, int screenHeight);
