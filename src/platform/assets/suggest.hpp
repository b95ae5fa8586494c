#pragma once
// "did you mean ...?" for misspelt keys, fields, components and methods.
#include <string>
#include <string_view>
#include <vector>

namespace platform::assets {

// The candidate closest to `word` when it is close enough to be a typo
// (edit distance at most a third of the word, at least 1), else empty.
std::string ClosestName(std::string_view word, const std::vector<std::string>& candidates);
// " (did you mean \"x\"?)" or "".
std::string DidYouMean(std::string_view word, const std::vector<std::string>& candidates);
// "a, b, c" (at most `max` names, then "...").
std::string NameList(const std::vector<std::string>& names, size_t max = 24);

}  // namespace platform::assets
