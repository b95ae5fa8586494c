#include "core/pretty_currency.hpp"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

constexpr int64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};

// |cash| / divisor rounded to a whole number, half away from zero, without
// overflow for any int64 (the quotient and remainder never exceed |cash|).
int64_t RoundedQuotient(int64_t cash, int64_t divisor) {
    int64_t q = cash / divisor;
    int64_t r = cash % divisor;
    if (r < 0) r = -r;
    if (r >= divisor - r) q += cash < 0 ? -1 : 1;
    return q;
}

// v = cash / 10^(3 g) with `decimals` decimals (0 or 1), in the fixed-point
// style of the platform: rounded half away from zero. Computed on the exact
// integer amount, so no binary fraction of a double shifts a 5 either way.
std::string Fixed(int64_t cash, int group, int decimals) {
    const int shift = 3 * group - decimals;
    if (shift <= 0) {
        // Only group 0 with no decimals reaches here (one decimal is never
        // asked below 1000): v is cash itself.
        return fmt::format("{}", cash);
    }
    const int64_t scaled = RoundedQuotient(cash, kPow10[shift]);
    if (decimals == 0) return fmt::format("{}", scaled);
    const int64_t whole = scaled / 10;
    const int64_t tenth = scaled % 10;
    return fmt::format("{}.{}", whole, tenth < 0 ? -tenth : tenth);
}

}  // namespace

std::string PrettyCurrency(int64_t cash) {
    // Group from the double-precision logarithm, as the text rule defines it;
    // amounts of 10^12 and more stay in the last group (see the header).
    int group = 0;
    if (cash > 0) group = static_cast<int>(std::log10(static_cast<double>(cash)) / 3.0);
    group = std::clamp(group, 0, static_cast<int>(kCurrencySuffixes.size()) - 1);
    const std::string_view suffix = kCurrencySuffixes[static_cast<size_t>(group)];

    if (cash < 1000) return Fixed(cash, group, 0) + std::string(suffix);
    std::string oneDecimal = Fixed(cash, group, 1) + std::string(suffix);
    if (oneDecimal.find(".0") != std::string::npos) return Fixed(cash, group, 0) + std::string(suffix);
    return oneDecimal;
}

float ClampAngleDegrees(float angle, float min, float max) {
    auto wrap = [](float x) {
        float w = x - 360.f * std::floor(x / 360.f);
        return w >= 360.f ? 0.f : w;  // a tiny negative input rounds up to 360
    };
    angle = wrap(angle);
    min = wrap(min);
    max = wrap(max);

    {
        const bool angleHigh = angle > 180.f, minHigh = min > 180.f;
        const float a = angleHigh ? angle - 180.f : angle;
        const float m = minHigh ? min - 180.f : min;
        const bool inverse = angleHigh != minHigh;
        const bool passes = (!inverse && a > m) || (inverse && a < m);
        if (!passes) angle = min;
    }
    {
        const bool angleHigh = angle > 180.f, maxHigh = max > 180.f;
        const float a = angleHigh ? angle - 180.f : angle;
        const float m = maxHigh ? max - 180.f : max;
        const bool inverse = angleHigh != maxHigh;
        const bool passes = (!inverse && a < m) || (inverse && a > m);
        if (!passes) angle = max;
    }
    return angle;
}

glm::vec2 NormalisedPointer(glm::vec2 pixels, int screenWidth, int screenHeight) {
    return glm::vec2(screenWidth > 0 ? pixels.x / static_cast<float>(screenWidth) : 0.f,
                     screenHeight > 0 ? pixels.y / static_cast<float>(screenHeight) : 0.f);
}

int64_t WholeUnits(float total) {
    if (std::isnan(total)) return 0;
    const double t = std::trunc(static_cast<double>(total));
    if (t >= 9223372036854775807.0) return std::numeric_limits<int64_t>::max();
    if (t <= -9223372036854775808.0) return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(t);
}
