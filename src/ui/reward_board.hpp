#pragma once
// RewardBoard: the board above the finish tower. It keeps what the player
// earned for the moment it is earned: blank through the ride and the finish
// line, then, while the column rises, the pile growing (the notes of the
// column above the ground so far) under the caption "PILE", and once the
// rise has ended the reward under the caption "REWARD", in the reward colour
// with a pop: the pile notes times the multiplier of the highest step lit
// (FinishReward; x1 when no step was lit).
//
// It writes its labels every frame after the updates, so it has the last word
// over the game manager's own board text (written at the finish line). A
// pile of no notes builds no column: the board stays blank.
//
// Lives on the level's RewardBoard object (assets/levels/*.json).
#include <string>

#include <glm/glm.hpp>

#include "platform/engine/component.hpp"
#include "platform/engine/ref.hpp"
#include "platform/render/data/text_mesh.hpp"

class EX_GameManager;

class RewardBoard : public platform::Component {
    PLATFORM_COMPONENT(RewardBoard)

    platform::Ref<platform::TextMesh> amount;   // the number: the game manager's rewardedMoney; editor value
    platform::Ref<platform::TextMesh> caption;  // what the number is; editor value
    glm::vec4 pileColor{1.f};                        // the number while the pile grows (RGBA)
    glm::vec4 rewardColor{1.f, 0.82f, 0.4f, 1.f};    // the number once it is the reward (RGBA)

    void LateUpdate() override;

    enum class Phase { Blank, Pile, Reward };
    Phase phase() const { return phase_; }
    long long reward() const { return reward_; }

private:
    void ShowReward();

    Phase phase_ = Phase::Blank;
    long long reward_ = 0;
    platform::Ref<EX_GameManager> gm_;
};
