// FinishAtm: a note paid into the finish cash machine. The machine's label is
// written by the deposit only (the finish machine runs no counter of its own)
// and shows what was paid in along the track, not what the stack carries.
#include <gtest/gtest.h>

#include <vector>

#include "platform/render/data/text_mesh.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

class FinishAtmTest : public support::GameTest {};

TEST_F(FinishAtmTest, TheLabelShowsTheDepositedTotalAndBothTotalsStay) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(3, {.tier = support::Tier::Gem});  // hand score 12
    platform::GameObject& machine = scene.MakeCashMachine(glm::vec3(0.f, 0.f, 10.f));
    machine.tag = "FinishAtm";
    HitCheck& check = *machine.GetComponent<HitCheck>();
    check.atm = false;  // as the finish machine's template has it
    Frames(1);
    ASSERT_EQ(check.scoreText->text, "");
    scene.gm.atmCollectedMoney = 2500.f;

    scene.gm.FinishAtm(*notes.back(), machine);
    EXPECT_EQ(check.scoreText->text, "2.5K");
    EXPECT_FLOAT_EQ(scene.gm.handScore, 12.f);
    EXPECT_FLOAT_EQ(scene.gm.atmCollectedMoney, 2500.f);
    EXPECT_EQ(scene.gm.moneys.size(), 2u);

    // The next note finds the total as it is then.
    scene.gm.atmCollectedMoney = 40.f;
    scene.gm.FinishAtm(*notes[1], machine);
    Frames(30);
    EXPECT_EQ(check.scoreText->text, "40");
    EXPECT_FLOAT_EQ(scene.gm.handScore, 12.f);
}

class FinishAtmNote : public FinishAtmTest {
protected:
    FinishAtmNote() {
        machine.tag = "FinishAtm";
        machine.GetComponent<HitCheck>()->atm = false;
        Frames(60);  // the take's ripples are over
    }
    support::StackScene scene{engine};
    std::vector<platform::GameObject*> notes = scene.TakeNotes(3);
    platform::GameObject& machine = scene.MakeCashMachine(glm::vec3(0.f, 0.f, 10.f));
};

TEST_F(FinishAtmNote, APaidNoteLowersTheSwayFactorAtOnce) {
    const float before = scene.gm.followDelayValue();
    scene.gm.FinishAtm(*notes.back(), machine);
    EXPECT_FLOAT_EQ(scene.gm.followDelayValue(), before - 0.006f);
}

TEST_F(FinishAtmNote, ASecondTouchOfAPaidNoteLeavesItsShrinkRunning) {
    platform::GameObject& note = *notes.back();
    scene.gm.FinishAtm(note, machine);
    Frames(15);
    scene.gm.FinishAtm(note, machine);  // the note, on its way in, touches the machine again
    Frames(16);                         // just past 0.5 s from the first touch
    EXPECT_FALSE(note.activeSelf());
}

}  // namespace
