// The autopilot's planner on views built by hand: the line it rides past
// what it sees ahead, for each policy. Lanes at x -3, 0 and 3 as in the
// levels; the rider at z 0 with its stack in front of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "bot/planner.hpp"

namespace {

using bot::Kind;
using bot::Policy;

// Builds small scenes and checks the x values that PlanLine returns for them. Object lists made by
// Thing, Notes and Join go through Riding, which adds the stack and sorts by z, and the view is
// then planned with the worths of one policy. Each table row names a single depth and the x range
// the line must keep there, so the rest of the line is left free. Plain tests after the table
// cover an empty view, sideways speed against stack length, and policy names.
bot::Seen Thing(Kind kind, float x, float z) {
    bot::Seen s;
    s.kind = kind;
    s.xz = {x, z};
    switch (kind) {
        case Kind::note: s.halfWidth = 0.45f, s.halfDepth = 0.13f; break;
        case Kind::upGate:
        case Kind::downGate: s.halfWidth = 1.25f, s.halfDepth = 0.2f; break;
        case Kind::atm: s.halfWidth = 1.1f, s.halfDepth = 0.6f; break;
        case Kind::card: s.halfWidth = 0.9f, s.halfDepth = 0.25f; break;
        case Kind::hand: s.halfWidth = 0.7f, s.halfDepth = 0.3f; break;
    }
    return s;
}

// Notes stand 2 apart in z starting at z0, so Notes(-3, 13, 6) gives z 13, 15, 17, 19, 21 and 23,
// a row that runs on both sides of a card at z 20.
std::vector<bot::Seen> Notes(float x, float z0, int count) {
    std::vector<bot::Seen> out;
    for (int i = 0; i < count; ++i) out.push_back(Thing(Kind::note, x, z0 + 2.f * static_cast<float>(i)));
    return out;
}

struct Case {
    std::string name;
    Policy policy;
    int stackNotes;                // riding in front of the rider, 0.3 apart
    std::vector<bot::Seen> ahead;  // what is in view
    float atZ;                     // where the line is looked at
    float lo, hi;                  // the line's x there lies in [lo, hi]
};

// GoogleTest finds this overload by argument type and prints the row's name in a failure instead
// of its raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

bot::View Riding(int stackNotes, std::vector<bot::Seen> ahead) {
    bot::View v;
    v.riderSeen = true;
    v.stackNotes = stackNotes;
    v.stackWorth = static_cast<float>(stackNotes);
    // The first note rides 1.5 ahead and the rest add 0.3 each, so 10 notes put the front at 4.2.
    // With no stack the front is the rider itself, at 0.
    v.frontZ = stackNotes > 0 ? 1.5f + 0.3f * static_cast<float>(stackNotes - 1) : 0.f;
    v.objects = std::move(ahead);
    // Join only appends, so the objects can arrive out of depth order; xz.y holds z. The stable
    // sort keeps objects at equal z, such as three gates side by side, in the order the row wrote
    // them.
    std::stable_sort(v.objects.begin(), v.objects.end(), [](const bot::Seen& a, const bot::Seen& b) { return a.xz.y < b.xz.y; });
    return v;
}

class PlannerLine : public ::testing::TestWithParam<Case> {};

TEST_P(PlannerLine, HeadsWhereThePolicyWants) {
    const Case& c = GetParam();
    const bot::View v = Riding(c.stackNotes, c.ahead);
    const bot::Plan p = bot::PlanLine(v, bot::WorthsOf(c.policy), 1.f / 8.f);
    // The size must hold before indexing, because the clamp below is computed from kSlices and not
    // from the line itself.
    ASSERT_EQ(p.line.size(), static_cast<size_t>(bot::kSlices));
    // Slices are read as one unit apart, counted from the stack's front rather than from the
    // rider. With 10 notes and atZ 20 this is 20 - 4.2 = 15.8, cut to slice 15; depths outside the
    // line use its first or last slice.
    const size_t j = static_cast<size_t>(std::clamp(c.atZ - v.frontZ, 0.f, static_cast<float>(bot::kSlices - 1)));
    EXPECT_GE(p.line[j], c.lo) << "at z " << c.atZ;
    EXPECT_LE(p.line[j], c.hi) << "at z " << c.atZ;
}

std::vector<bot::Seen> Join(std::vector<bot::Seen> a, const std::vector<bot::Seen>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

INSTANTIATE_TEST_SUITE_P(
    Planner, PlannerLine,
    ::testing::Values(
        Case{"CarefulLeavesTheLaneOfACard", Policy::careful, 10,
             Join({Thing(Kind::card, 0.f, 20.f)}, Join(Notes(0.f, 24.f, 2), Notes(3.f, 24.f, 2))), 20.f, 1.9f, 3.f},
        Case{"GreedyRidesThroughACardForTheNotesBehindIt", Policy::greedy, 10,
             Join({Thing(Kind::card, -3.f, 20.f)}, Notes(-3.f, 13.f, 6)), 15.f, -3.f, -2.1f},
        Case{"GreedyStillGoesRoundACardWithTheRider", Policy::greedy, 0,
             Join({Thing(Kind::card, 0.f, 20.f)}, Notes(0.f, 24.f, 4)), 20.f, 1.4f, 3.f},
        Case{"CarefulTakesTheUpgradeGate", Policy::careful, 8,
             {Thing(Kind::downGate, -2.75f, 20.f), Thing(Kind::downGate, 0.f, 20.f), Thing(Kind::upGate, 2.75f, 20.f)},
             20.f, 1.75f, 3.f},
        Case{"CarefulKeepsFromADowngradeGate", Policy::careful, 8,
             Join({Thing(Kind::downGate, 0.f, 20.f)}, Join(Notes(0.f, 24.f, 1), Notes(-3.f, 30.f, 1))), 20.f, -3.f, -1.9f},
        Case{"GreedyIgnoresADowngradeGateForANote", Policy::greedy, 8,
             Join({Thing(Kind::downGate, 0.f, 20.f)}, Notes(0.f, 24.f, 1)), 24.f, -0.5f, 0.5f},
        Case{"CarefulKeepsASmallStackOutOfACashMachine", Policy::careful, 4,
             Join({Thing(Kind::atm, 0.f, 20.f)}, Notes(-3.f, 30.f, 1)), 20.f, -3.f, -1.6f},
        Case{"CarefulDepositsABigStack", Policy::careful, 20, {Thing(Kind::atm, 0.f, 30.f)}, 30.f, -0.5f, 0.5f},
        Case{"BothGoForTheNotes", Policy::careful, 0, Notes(-3.f, 10.f, 5), 14.f, -3.f, -2.1f},
        Case{"AHandIsAnObstacleToo", Policy::careful, 6, Join({Thing(Kind::hand, 3.f, 20.f)}, Notes(3.f, 10.f, 1)),
             20.f, -3.f, 1.5f},
        // Notes on the line x 1.5 on both sides of a card at x 0.03: that line
        // passes the card 1.47 off its middle, where the rider (half width 0.5)
        // and its 0.1 margin still meet the card's half width 0.9, though a
        // note of the stack (0.45) would not.
        Case{"TheRiderKeepsItsOwnWidthFromACard", Policy::greedy, 0,
             Join({Thing(Kind::card, 0.03f, 20.f)}, Join(Notes(1.5f, 12.f, 4), Notes(1.5f, 22.f, 4))), 20.f, 1.6f, 3.f}),
    [](const ::testing::TestParamInfo<Case>& i) { return i.param.name; });

TEST(Planner, SeesNothingRidesStraightOn) {
    bot::View v = Riding(5, {});
    // Riding leaves both x values unset, so they are given together here. 1.5 lies between two
    // lanes, so a plan that drifts to a lane centre fails.
    v.frontX = v.rider.x = 1.5f;
    const bot::Plan p = bot::PlanLine(v, bot::WorthsOf(Policy::careful), 1.f / 8.f);
    for (float x : p.line) EXPECT_FLOAT_EQ(x, 1.5f);
}

// A rider so fast that its sideways reach over one slice is under one grid
// step (6 units/s at one slice a frame): the line still moves, a step a slice.
TEST(Planner, ASidewaysReachUnderAGridStepStillMovesTheLine) {
    const bot::View v = Riding(0, Notes(-3.f, 30.f, 8));
    const bot::Plan p = bot::PlanLine(v, bot::WorthsOf(Policy::careful), 1.f / 60.f);
    EXPECT_GT(p.lateralSpeed, 0.f);
    EXPECT_LT(p.line[36], -2.f) << "within reach of the notes";
}

TEST(Planner, ALongStackMovesSlowerSideways) {
    const bot::PolicyWorths w = bot::WorthsOf(Policy::careful);
    EXPECT_GT(bot::LateralSpeed(w, 2), bot::LateralSpeed(w, 30));
    EXPECT_GE(bot::LateralSpeed(w, 200), bot::kSlowestLateral);
    const bot::PolicyWorths g = bot::WorthsOf(Policy::greedy);
    EXPECT_EQ(bot::LateralSpeed(g, 2), bot::LateralSpeed(g, 30));  // danger is nothing to it
}

TEST(Policies, NamesRoundTrip) {
    for (const std::string& name : bot::PolicyNames()) {
        Policy p;
        // A failed parse must end the test here, since p has no initial value and is read on the
        // next line.
        ASSERT_TRUE(bot::ParsePolicy(name, p)) << name;
        EXPECT_EQ(bot::PolicyName(p), name);
    }
    Policy p;
    EXPECT_FALSE(bot::ParsePolicy("reckless", p));
    EXPECT_FALSE(bot::ParsePolicy("", p));
    // The exact text and order are compared, so adding or reordering a policy changes this line
    // too.
    EXPECT_EQ(bot::PolicyList(), "careful, greedy");
}

}  // namespace
