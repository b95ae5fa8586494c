/*
 * Turns an ease and a normalised time into eased progress, and maps eases to and from their text
 * names. Evaluate settles everything outside the open range 0 to 1 itself, then a switch picks a
 * tweeny curve type, which Run calls from 0 to 1. The two name functions scan one constant table
 * and share nothing with the switch, so a new ease has to be added in both places. Nothing here
 * keeps mutable state.
 */
#include "platform/tween/ease.hpp"

#include <array>
#include <cmath>
#include <cstdint>  // tweeny's headers use fixed-width types without including it

#include <tweeny/easing.h>

namespace platform::tween {

namespace {

using E = tweeny::easing;

// Each curve evaluated from 0 to 1; tweeny takes (position, start, end).
template <class Curve>
float Run(const Curve&, float t) {
    // The curve object is passed only so that its type can be deduced. With start 0 and end 1 the
    // result is the progress itself: t = 0.5 gives 0.25 for InQuad and 0.75 for OutQuad.
    return Curve::template run<float>(t, 0.f, 1.f);
}

struct Named {
    Ease ease;
    std::string_view name;
};

// The size is written out: one entry too many fails to compile, but one too few compiles and
// leaves a blank entry at the end.
constexpr std::array<Named, 32> kNames{{
    {Ease::Unset, "Unset"},         {Ease::Linear, "Linear"},
    {Ease::InSine, "InSine"},       {Ease::OutSine, "OutSine"},       {Ease::InOutSine, "InOutSine"},
    {Ease::InQuad, "InQuad"},       {Ease::OutQuad, "OutQuad"},       {Ease::InOutQuad, "InOutQuad"},
    {Ease::InCubic, "InCubic"},     {Ease::OutCubic, "OutCubic"},     {Ease::InOutCubic, "InOutCubic"},
    {Ease::InQuart, "InQuart"},     {Ease::OutQuart, "OutQuart"},     {Ease::InOutQuart, "InOutQuart"},
    {Ease::InQuint, "InQuint"},     {Ease::OutQuint, "OutQuint"},     {Ease::InOutQuint, "InOutQuint"},
    {Ease::InExpo, "InExpo"},       {Ease::OutExpo, "OutExpo"},       {Ease::InOutExpo, "InOutExpo"},
    {Ease::InCirc, "InCirc"},       {Ease::OutCirc, "OutCirc"},       {Ease::InOutCirc, "InOutCirc"},
    {Ease::InElastic, "InElastic"}, {Ease::OutElastic, "OutElastic"}, {Ease::InOutElastic, "InOutElastic"},
    {Ease::InBack, "InBack"},       {Ease::OutBack, "OutBack"},       {Ease::InOutBack, "InOutBack"},
    {Ease::InBounce, "InBounce"},   {Ease::OutBounce, "OutBounce"},   {Ease::InOutBounce, "InOutBounce"},
}};

}  // namespace

// The first test is negated because every comparison with NaN is false: written as t <= 0 it would
// let NaN through to the curves.
float Evaluate(Ease e, float t) {
    // The clamp also pins the endpoints: tweeny's exponential curves stop
    // 2^-10 short of 0 and 1, and a tween must land exactly on its end.
    if (!(t > 0.f)) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (e) {
        // Shares the OutQuad case, which has to stay in step with kDefaultEase in the header.
        case Ease::Unset:
        case Ease::OutQuad: return Run(E::quadraticOut, t);
        case Ease::Linear: return t;
        case Ease::InSine: return Run(E::sinusoidalIn, t);
        case Ease::OutSine: return Run(E::sinusoidalOut, t);
        case Ease::InOutSine: return Run(E::sinusoidalInOut, t);
        case Ease::InQuad: return Run(E::quadraticIn, t);
        case Ease::InOutQuad: return Run(E::quadraticInOut, t);
        case Ease::InCubic: return Run(E::cubicIn, t);
        case Ease::OutCubic: return Run(E::cubicOut, t);
        case Ease::InOutCubic: return Run(E::cubicInOut, t);
        case Ease::InQuart: return Run(E::quarticIn, t);
        case Ease::OutQuart: return Run(E::quarticOut, t);
        case Ease::InOutQuart: return Run(E::quarticInOut, t);
        case Ease::InQuint: return Run(E::quinticIn, t);
        case Ease::OutQuint: return Run(E::quinticOut, t);
        case Ease::InOutQuint: return Run(E::quinticInOut, t);
        case Ease::InExpo: return Run(E::exponentialIn, t);
        case Ease::OutExpo: return Run(E::exponentialOut, t);
        case Ease::InOutExpo: return Run(E::exponentialInOut, t);
        case Ease::InCirc: return Run(E::circularIn, t);
        case Ease::OutCirc: return Run(E::circularOut, t);
        case Ease::InOutCirc: return Run(E::circularInOut, t);
        case Ease::InElastic: return Run(E::elasticIn, t);
        case Ease::OutElastic: return Run(E::elasticOut, t);
        case Ease::InOutElastic: return Run(E::elasticInOut, t);
        case Ease::InBack: return Run(E::backIn, t);
        case Ease::OutBack: return Run(E::backOut, t);
        case Ease::InOutBack: return Run(E::backInOut, t);
        case Ease::InBounce: return Run(E::bounceIn, t);
        case Ease::OutBounce: return Run(E::bounceOut, t);
        case Ease::InOutBounce: return Run(E::bounceInOut, t);
    }
    // Reached only by a value outside the enum, such as one cast from a bad integer; it eases like
    // the default.
    return Run(E::quadraticOut, t);
}

bool EaseFromName(std::string_view name, Ease& out) {
    for (const Named& n : kNames)
        if (n.name == name) {
            out = n.ease;
            return true;
        }
    return false;
}

std::string_view EaseName(Ease e) {
    for (const Named& n : kNames)
        if (n.ease == e) return n.name;
    // No table entry has this name, so EaseFromName does not turn it back into an ease.
    return "?";
}

}  // namespace platform::tween
