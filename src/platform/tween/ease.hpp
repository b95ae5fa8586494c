#pragma once
// Ease curves: the standard Penner set under their usual names. Pure functions
// of the normalised time; the curves themselves come from tweeny (see ease.cpp,
// the only file that includes it).
#include <string_view>

namespace platform::tween {

enum class Ease {
    Unset,  // no ease chosen: the default, OutQuad
    Linear,
    InSine, OutSine, InOutSine,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InElastic, OutElastic, InOutElastic,
    InBack, OutBack, InOutBack,
    InBounce, OutBounce, InOutBounce,
};

inline constexpr Ease kDefaultEase = Ease::OutQuad;

// Eased progress for normalised time t. t <= 0 gives exactly 0 and t >= 1
// exactly 1 for every curve (a finished tween lands on its end value); in
// between, Elastic and Back leave [0, 1] as their shapes require. NaN counts as 0.
float Evaluate(Ease e, float t);

// "OutQuad" -> Ease::OutQuad, for asset files. Exact, case-sensitive names as
// in the enum ("Unset" included). False (and `out` untouched) for anything else.
bool EaseFromName(std::string_view name, Ease& out);
// The enum's name ("OutQuad"); "?" for a value outside the enum.
std::string_view EaseName(Ease e);

}  // namespace platform::tween
