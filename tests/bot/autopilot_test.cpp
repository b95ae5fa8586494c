// The autopilot's person-like waits, drawn from its seed: on the game's start
// screen it taps after 12 to 36 frames, both ends included.
#include "bot/autopilot.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "support/screens_scene.hpp"

namespace {

class AutopilotWait : public support::ScreensTest {};

TEST_F(AutopilotWait, TheSeedsReachBothEndsOfTheWaitBeforeTheFirstTap) {
    StartGame();
    int shortest = 1000, longest = 0;
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        Ui().playButton->SetActive(true);  // the start screen again
        bot::Autopilot pilot({bot::Policy::careful, seed});
        int acts = 0;
        while (Ui().playButton->activeSelf() && acts < 100) {
            pilot.Act(engine);
            Frames(1);
            ++acts;
        }
        ASSERT_LT(acts, 100) << "seed " << seed << ": no tap";
        shortest = std::min(shortest, acts);
        longest = std::max(longest, acts);
    }
    // The first look sees the screen come up; the tap comes that many frames later.
    EXPECT_EQ(shortest, 1 + 12);
    EXPECT_EQ(longest, 1 + 36);
}

}  // namespace
