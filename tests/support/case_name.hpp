#pragma once
// Names the cases of a parameterised test after their row's `name` field, so
// that a failing case says which one it is (`RunnerSteering/ClampedLeft`)
// instead of an index or the row's bytes:
//
//   struct SteerCase { const char* name; float drag, x; };
//   INSTANTIATE_TEST_SUITE_P(Drags, RunnerSteering, ::testing::Values(SteerCase{"Still", 0.f, 0.f}, ...),
//                            support::CaseName());
//
// A table of plain numbers names its rows after the numbers instead, with
// NameToken: 1.5 -> "1p5", -5 -> "Minus5" (`PrettyCurrencyTest/Cash1500`).
//
// GoogleTest refuses a name that is empty, repeated within the suite or not
// made of letters, digits and underscores, so a bad name fails loudly.
#include <sstream>
#include <string>
#include <type_traits>

#include <gtest/gtest.h>

namespace support {

struct CaseName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return std::string(info.param.name);
    }
};

// A number as a piece of a case name: the shortest form `<<` prints (6
// significant digits), '-' as "Minus", '.' as "p", an exponent's '+' left out.
template <class Number, class = std::enable_if_t<std::is_arithmetic_v<Number>>>
std::string NameToken(Number v) {
    std::ostringstream ss;
    if constexpr (std::is_same_v<Number, bool>) ss << (v ? "True" : "False");
    else ss << +v;
    std::string out;
    for (char c : ss.str()) {
        if (c == '-') out += "Minus";
        else if (c == '.') out += 'p';
        else if (c != '+') out += c;
    }
    return out;
}

}  // namespace support
