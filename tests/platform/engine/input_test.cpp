// Pointer input: per-frame pressed / held / released, and what the game sees
// of a gesture the UI took.
#include "platform/engine/input.hpp"

#include <gtest/gtest.h>

#include "platform/engine/engine.hpp"

using platform::Input;
using Kind = platform::Input::EventKind;

namespace {

// One frame's button states as the tests compare them. A press and its release can share a frame,
// so down and up may both be true while held is false. The defaulted equality lets a single
// EXPECT_EQ check all three.
struct Seen {
    bool down, held, up;
    friend bool operator==(const Seen&, const Seen&) = default;
};
// Reads button 0 through the getters that hide a gesture the UI took; Raw below reads the same
// frame unfiltered, so comparing the two shows what was hidden.
Seen Game(const Input& in) { return {in.GetMouseButtonDown(0), in.GetMouseButton(0), in.GetMouseButtonUp(0)}; }
Seen Raw(const Input& in) { return {in.GetRawButtonDown(), in.GetRawButton(), in.GetRawButtonUp()}; }

// The rows share one Input and build on each other: the held state in the Move row comes from the
// Down in the row before it. Reordering rows changes what they test.
TEST(Input, FrameByFrameStates) {
    Input in;
    struct Step {
        std::vector<Kind> events;
        Seen seen;
    };
    const Step steps[] = {
        {{}, {false, false, false}},
        {{Kind::Down}, {true, true, false}},
        {{Kind::Move}, {false, true, false}},
        {{}, {false, true, false}},
        {{Kind::Up}, {false, false, true}},
        {{Kind::Down, Kind::Up}, {true, false, true}},  // a tap inside one frame shows both
        {{Kind::Up}, {false, false, false}},            // a release without a press is nothing
        {{Kind::Down, Kind::Down}, {true, true, false}},
    };
    int frame = 0;
    for (const auto& s : steps) {
        // The x coordinate encodes the frame number. The last row is frame 7, so its events carry
        // x = 70, which is the position checked after the loop.
        for (Kind k : s.events) in.Queue(k, {10.f * frame, 20});
        in.BeginFrame();
        EXPECT_EQ(Game(in), s.seen) << "frame " << frame;
        ++frame;
    }
    EXPECT_EQ(in.mousePosition(), glm::vec2(70, 20));
    EXPECT_FALSE(in.GetMouseButtonDown(1));
}

TEST(Input, AGestureTheUITookIsHiddenFromTheGameToItsRelease) {
    Input in;
    in.Queue(Kind::Down, {5, 5});
    in.BeginFrame();
    // The claim comes after BeginFrame because it applies to the press sampled for this frame;
    // while the event is only queued there is no press to take.
    in.ConsumePress();
    EXPECT_EQ(Game(in), (Seen{false, false, false}));
    EXPECT_EQ(Raw(in), (Seen{true, true, false}));
    EXPECT_TRUE(in.pressConsumed());
    EXPECT_TRUE(in.pointerOwnedByUI());

    in.Queue(Kind::Move, {50, 5});
    in.BeginFrame();
    EXPECT_EQ(Game(in), (Seen{false, false, false}));
    EXPECT_FALSE(in.pressConsumed());  // per frame
    EXPECT_TRUE(in.pointerOwnedByUI());

    in.Queue(Kind::Up, {50, 5});
    // Ownership ends in the release frame itself, yet the game still must not see that release: it
    // would get an up for a press it never saw.
    in.BeginFrame();
    EXPECT_EQ(Game(in), (Seen{false, false, false}));
    EXPECT_EQ(Raw(in), (Seen{false, false, true}));
    EXPECT_FALSE(in.pointerOwnedByUI());

    in.Queue(Kind::Down, {5, 5});  // the next gesture belongs to the game again
    in.BeginFrame();
    EXPECT_EQ(Game(in), (Seen{true, true, false}));
    in.Queue(Kind::Up, {5, 5});
    in.BeginFrame();
    EXPECT_EQ(Game(in), (Seen{false, false, true}));
}

TEST(Input, ATapInsideOneFrameTakenByTheUIIsHiddenWhole) {
    Input in;
    in.Queue(Kind::Down, {5, 5});
    in.Queue(Kind::Up, {5, 5});
    in.BeginFrame();
    in.ConsumePress();
    EXPECT_EQ(Game(in), (Seen{false, false, false}));
    EXPECT_EQ(Raw(in), (Seen{true, false, true}));
    EXPECT_FALSE(in.pointerOwnedByUI());
    // A frame without events follows, to show that no late release reaches the game once the UI
    // has let go.
    in.BeginFrame();
    EXPECT_EQ(Game(in), (Seen{false, false, false}));
}

TEST(Input, AReleaseOfTheGamesGestureStaysVisibleWhenTheUITakesTheNextPress) {
    Input in;
    in.Queue(Kind::Down, {5, 5});
    in.BeginFrame();
    // The release ends the game's gesture and the press starts a new one, both in one frame.
    // Taking the press must hide down and held but leave up visible, or the game would believe its
    // button is still down.
    in.Queue(Kind::Up, {5, 5});
    in.Queue(Kind::Down, {9, 9});
    in.BeginFrame();
    in.ConsumePress();
    EXPECT_EQ(Game(in), (Seen{false, false, true}));
    EXPECT_TRUE(in.pointerOwnedByUI());
}

TEST(Input, ConsumingWithoutAPressChangesNothingForTheGame) {
    Input in;
    in.Queue(Kind::Down, {5, 5});
    in.BeginFrame();
    // The second BeginFrame has no events, so the button stays held but is no longer newly
    // pressed.
    in.BeginFrame();
    in.ConsumePress();  // held, but not pressed this frame: not the UI's gesture
    EXPECT_EQ(Game(in), (Seen{false, true, false}));
    EXPECT_FALSE(in.pointerOwnedByUI());
}

TEST(Input, EngineSamplesQueuedEventsAtTheStartOfAFrame) {
    platform::Engine engine;
    engine.input().SetScreenSize(540, 960);
    engine.input().Queue(Kind::Down, {100, 200});
    // Queuing alone changes no state; the press shows after the engine has stepped a frame.
    EXPECT_FALSE(engine.input().GetMouseButtonDown(0));
    engine.StepFrames(1);
    EXPECT_TRUE(engine.input().GetMouseButtonDown(0));
    EXPECT_EQ(engine.input().mousePosition(), glm::vec2(100, 200));
    EXPECT_EQ(engine.input().screenWidth(), 540);
    EXPECT_EQ(engine.input().screenHeight(), 960);
    engine.StepFrames(1);
    EXPECT_FALSE(engine.input().GetMouseButtonDown(0));
    EXPECT_TRUE(engine.input().GetMouseButton(0));
}

}  // namespace
