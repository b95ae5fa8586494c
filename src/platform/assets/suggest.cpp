/*
 * Finds the likely intended name for a misspelt one by edit distance and words the hint for error
 * messages. DidYouMean wraps the result of ClosestName and turns "no close match" into an empty
 * string, so callers can append it unconditionally.
 */
#include "platform/assets/suggest.hpp"

#include <algorithm>
#include <cctype>

namespace platform::assets {

namespace {
// The casts are needed because tolower is undefined for negative char values.
bool Same(char x, char y) {
    return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
}

// Edits, case-insensitive, where swapping two neighbours counts as one
// ("Lable" is one typo away from "Label").
size_t EditDistance(std::string_view a, std::string_view b) {
    std::vector<size_t> prev2(b.size() + 1), prev(b.size() + 1), cur(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) prev[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        cur[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            cur[j] = std::min({prev[j] + 1, cur[j - 1] + 1, prev[j - 1] + (Same(a[i - 1], b[j - 1]) ? 0 : 1)});
            // For "Lable" and "Label" at i = j = 5, prev2[3] is 0 ("Lab" against "Lab"), so the
            // swap gives 1 instead of 2.
            if (i > 1 && j > 1 && Same(a[i - 1], b[j - 2]) && Same(a[i - 2], b[j - 1]))
                cur[j] = std::min(cur[j], prev2[j - 2] + 1);
        }
        // Rotates the rows: the one just filled becomes prev, which is why the result is read from
        // there.
        std::swap(prev2, prev);
        std::swap(prev, cur);
    }
    return prev[b.size()];
}
}  // namespace

std::string ClosestName(std::string_view word, const std::vector<std::string>& candidates) {
    if (word.size() > 64) return {};
    const size_t limit = std::max<size_t>(1, word.size() / 3);
    std::string best;
    // Starts one above the limit: 4 letters allow 1 edit, 9 allow 3. On a tie the earlier
    // candidate stays.
    size_t bestD = limit + 1;
    for (const auto& c : candidates) {
        if (c.size() > 64) continue;
        const size_t d = EditDistance(word, c);
        if (d < bestD) {
            bestD = d;
            best = c;
        }
    }
    return best;
}

std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates) {
    const std::string c = ClosestName(word, candidates);
    return c.empty() ? std::string() : " (did you mean \"" + c + "\"?)";
}

std::string NameList(const std::vector<std::string>& names, size_t max) {
    std::string out;
    for (size_t i = 0; i < names.size() && i < max; ++i) out += (i ? ", " : "") + names[i];
    if (names.size() > max) out += ", ...";
    return out;
}

}  // namespace platform::assets
