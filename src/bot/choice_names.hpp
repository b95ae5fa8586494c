#pragma once
// The command line's names of an autopilot choice (a policy, what it buys):
// an enum whose values count from 0 in the order of its names.
#include <string>
#include <string_view>
#include <vector>

namespace bot {

// The value named `name` into `out`; false (out untouched) for no such name.
template <class Enum>
bool ParseChoice(const std::vector<std::string>& names, std::string_view name, Enum& out) {
    for (size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) {
            out = static_cast<Enum>(i);
            return true;
        }
    return false;
}

// "a, b, c", for usage texts and messages.
inline std::string ChoiceList(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : ", ") + n;
    return s;
}

}  // namespace bot
