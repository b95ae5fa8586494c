#include "ui/reward_board.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/assets/component_registry.hpp"
#include "platform/engine/engine.hpp"
#include "platform/engine/game_object.hpp"
#include "platform/engine/transform.hpp"
#include "platform/tween/tween.hpp"
#include "core/game_state.hpp"
#include "run/ex_game_manager.hpp"
#include "run/finish_piles.hpp"
#include "run/finish_reward.hpp"
#include "run/multiplier.hpp"

namespace tw = platform::tween;

PLATFORM_REGISTER_COMPONENT(RewardBoard, PLATFORM_FIELD(RewardBoard, amount), PLATFORM_FIELD(RewardBoard, caption),
                            PLATFORM_FIELD(RewardBoard, pileColor), PLATFORM_FIELD(RewardBoard, rewardColor));

namespace {

constexpr float kRiseDoneSlack = 1e-4f;  // world units: the climb's tween ends exactly on the top height
constexpr float kRewardPop = 1.3f;       // peak size of the reward's number, times its own
constexpr float kRewardPopTime = 0.12f;  // s of the swell; it settles in twice that

}  // namespace

void RewardBoard::LateUpdate() {
    if (phase_ == Phase::Reward) return;
    // Found, never created (a level without a game manager has no finish).
    if (!gm_) gm_ = engine().FindObjectOfType<EX_GameManager>();
    const EX_GameManager* gm = gm_.Get();
    const bool rising = gm && gm->finishLine;
    if (!rising) {
        if (amount) amount->text.clear();
        if (caption) caption->text.clear();
        return;
    }
    const platform::GameObject* top = nullptr;
    const platform::GameObject* bottom = nullptr;
    for (const auto& note : gm->moneyAtm)
        if (note) {
            if (!top) top = note.Get();
            bottom = note.Get();
        }
    const bool ended = gm->state == GameState::Win || !bottom ||
                       bottom->transform().position().y >= finish_pile::kTopY - kRiseDoneSlack;
    if (ended) {
        ShowReward();
        return;
    }
    phase_ = Phase::Pile;
    // Note k stands kSpacingY * k below the top one, so the notes at or above
    // the ground are those with k <= topY / kSpacingY.
    const float topY = top->transform().position().y;
    const long long shown = topY < 0.f ? 0
                                       : std::min<long long>(static_cast<long long>(gm->moneyAtm.size()),
                                                             static_cast<long long>(topY / finish_pile::kSpacingY) + 1);
    if (amount) {
        amount->text = std::to_string(shown);
        amount->color = pileColor;
    }
    if (caption) caption->text = "PILE";
}

void RewardBoard::ShowReward() {
    phase_ = Phase::Reward;
    const EX_GameManager* gm = gm_.Get();
    reward_ = FinishReward(gm ? gm->moneyHs : 0, finish_reward::LitMultiplier(engine()));
    if (caption) caption->text = "REWARD";
    if (!amount) return;
    amount->text = std::to_string(reward_);
    amount->color = rewardColor;
    platform::Transform& t = amount->transform();
    const glm::vec3 rest = t.localScale();
    const platform::Ref<platform::Transform> ref(&t);
    tw::Scale(t, rest * kRewardPop, kRewardPopTime).OnComplete([ref, rest] {
        if (ref) tw::Scale(*ref, rest, 2.f * kRewardPopTime);
    });
}
