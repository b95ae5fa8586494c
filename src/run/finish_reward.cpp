#include "run/finish_reward.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/render/data/text_mesh.hpp"
#include "core/wallet.hpp"
#include "run/ex_game_manager.hpp"
#include "run/multiplier.hpp"

long long FinishReward(long long pileNotes, float multiplier) {
    if (pileNotes <= 0) return 0;
    const double m = std::isfinite(multiplier) && multiplier > 0.f ? static_cast<double>(multiplier) : 1.0;
    // long double holds every pile exactly; the step labels are short decimals
    // (x1.5, x2.5) whose float is a hair off, so 3 x 1.5 must not read 4.
    const long double product = static_cast<long double>(pileNotes) * static_cast<long double>(m);
    const long double whole = std::floor(product + 1e-6L);
    if (whole >= static_cast<long double>(std::numeric_limits<long long>::max()))
        return std::numeric_limits<long long>::max();
    return static_cast<long long>(whole);
}

namespace finish_reward {

float LabelMultiplier(std::string_view label) {
    std::string s(label);
    size_t at = s.find_first_not_of(" \t");
    if (at == std::string::npos) return 1.f;
    if (s[at] == 'x' || s[at] == 'X') ++at;
    const char* begin = s.c_str() + at;
    char* end = nullptr;
    errno = 0;
    const float v = std::strtof(begin, &end);
    if (end == begin || errno == ERANGE || !std::isfinite(v) || v <= 0.f) return 1.f;
    for (const char* p = end; *p; ++p)
        if (*p != ' ' && *p != '\t') return 1.f;
    return v;
}

float LitMultiplier(const platform::Engine& engine) {
    const Multiplier* highest = nullptr;
    float highestY = 0.f;
    for (const Multiplier* step : engine.FindObjectsOfType<Multiplier>()) {
        if (!step->hit) continue;
        const float y = step->transform().position().y;
        if (!highest || y > highestY) {
            highest = step;
            highestY = y;
        }
    }
    if (!highest) return 1.f;
    const platform::Transform& t = highest->transform();
    for (int i = 0; i < t.childCount(); ++i) {
        const platform::Transform* child = t.GetChild(i);
        if (!child || child->gameObject().name != "Label") continue;
        if (const auto* text = child->gameObject().GetComponent<platform::TextMesh>())
            return LabelMultiplier(text->text);
    }
    return 1.f;
}

long long LevelReward(const EX_GameManager& gm) { return FinishReward(gm.moneyHs, LitMultiplier(gm.engine())); }

bool GrantBonus(EX_GameManager& gm) {
    if (gm.state != GameState::Win || gm.bonusTaken) return false;
    gm.bonusTaken = true;
    const long long reward = gm.levelReward;
    const long long extra = FinishReward(reward, static_cast<float>(kBonusFactor - 1));
    wallet::Add(gm.engine().settings(), extra);
    gm.levelReward = extra >= std::numeric_limits<long long>::max() - reward ? std::numeric_limits<long long>::max()
                                                                              : reward + extra;
    return true;
}

}  // namespace finish_reward
