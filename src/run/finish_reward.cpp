/*
 * Turns the finished pile into notes earned and pays the ad bonus on top. LevelReward takes the
 * factor from the labels of lit steps through LitMultiplier and LabelMultiplier, then hands it
 * with the pile to FinishReward. GrantBonus reuses FinishReward on the reward stored in
 * levelReward, so that must be set before it runs.
 */
#include "run/finish_reward.hpp"

#include <algorithm>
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
    if (pileNotes <= 0 || !(multiplier > 0.f)) return 0;
    // Halves round away from zero: 5 notes at 2.5 make 12.5, paid as 13.
    const long double r = std::round(static_cast<long double>(pileNotes) * static_cast<long double>(multiplier));
    constexpr long long kMax = std::numeric_limits<long long>::max();
    // Written as a negated less-than so that an infinite product saturates too; the cast below
    // would be undefined for it.
    if (!(r < static_cast<long double>(kMax))) return kMax;
    return static_cast<long long>(r);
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
    // Only blanks may follow the number: "x2.5 " reads 2.5, "x2.5a" reads 1.
    for (const char* p = end; *p; ++p)
        if (*p != ' ' && *p != '\t') return 1.f;
    return v;
}

float LitMultiplier(const platform::Engine& engine) {
    // Starts at 0, not 1, so that a lone lit "x0.5" still counts as 0.5.
    float best = 0.f;
    for (const Multiplier* step : engine.FindObjectsOfType<Multiplier>()) {
        if (!step->hit) continue;
        const platform::Transform& t = step->transform();
        for (int i = 0; i < t.childCount(); ++i) {
            const platform::Transform* child = t.GetChild(i);
            if (!child || child->gameObject().name != "Label") continue;
            if (const auto* text = child->gameObject().GetComponent<platform::TextMesh>())
                best = std::max(best, LabelMultiplier(text->text));
            break;
        }
    }
    return best > 0.f ? best : 1.f;
}

long long LevelReward(const EX_GameManager& gm) { return FinishReward(gm.moneyHs, LitMultiplier(gm.engine())); }

bool GrantBonus(EX_GameManager& gm) {
    if (gm.state != GameState::Win || gm.bonusTaken) return false;
    gm.bonusTaken = true;
    const long long reward = gm.levelReward;
    // The wallet gains only the difference: a reward of 100 adds 200 here, and levelReward becomes
    // 300.
    const long long extra = FinishReward(reward, static_cast<float>(kBonusFactor - 1));
    wallet::Add(gm.engine().settings(), extra);
    gm.levelReward = extra >= std::numeric_limits<long long>::max() - reward ? std::numeric_limits<long long>::max()
                                                                              : reward + extra;
    return true;
}

}  // namespace finish_reward
