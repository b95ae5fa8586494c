// Slice: which bills a cut takes, the hand score, and the scatter of the cut
// bills ahead of the obstacle until they are loose again.
#include <gtest/gtest.h>

#include <ostream>

#include "platform/physics/box_collider.hpp"
#include "run/ex_game_manager.hpp"
#include "run/hit_check.hpp"
#include "support/case_name.hpp"
#include "support/game_test.hpp"
#include "support/stack_scene.hpp"

namespace {

// Cuts a stack built through StackScene by calling Slice directly, then compares moneys, handScore
// and the state of each note with what should be left. The parameterised suite looks straight
// after the call, before any frame is stepped, while ScatterTest steps frames until the cut notes
// have landed. Both keep their own pointers in the order of taking, so a cut note can still be
// examined once moneys has dropped it.
struct SliceCase {
    // Passed to Slice unchanged; the cut starts at position index - 1, and 0 cuts the whole stack
    // just as 1 does.
    int index;
    int kept;  // bills left of a stack of five, from position 0
};

// gtest prints the parameter of a failing case through this operator instead of dumping its bytes.
std::ostream& operator<<(std::ostream& os, const SliceCase& c) { return os << "index " << c.index; }

class SliceByIndexTest : public support::GameTest, public ::testing::WithParamInterface<SliceCase> {};

// Tiers of the five bills, position 0 first: worth 1, 2, 4, 1, 2.
const support::Tier kTiers[] = {support::Tier::Money, support::Tier::Gold, support::Tier::Gem, support::Tier::Money,
                                support::Tier::Gold};
// Runs parallel to kTiers, so the two must change together; the sum, 10, is the score expected
// before the cut.
const float kValues[] = {1.f, 2.f, 4.f, 1.f, 2.f};

TEST_P(SliceByIndexTest, CutsFromPositionIndexMinusOne) {
    const SliceCase& c = GetParam();
    support::StackScene scene(engine);
    std::vector<platform::GameObject*> notes;
    for (auto tier : kTiers) notes.push_back(scene.TakeNotes(1, {.tier = tier})[0]);
    ASSERT_FLOAT_EQ(scene.gm.handScore, 10.f);

    scene.gm.Slice(c.index, glm::vec3(0.f, 0.f, 20.f));
    ASSERT_EQ(static_cast<int>(scene.gm.moneys.size()), c.kept);
    float keptValue = 0.f;
    for (int i = 0; i < 5; ++i) {
        auto* hc = notes[static_cast<size_t>(i)]->GetComponent<HitCheck>();
        const bool kept = i < c.kept;
        // A cut note has hit cleared at once, but its collider stays off until it lands, so
        // nothing can collect it in flight.
        EXPECT_EQ(hc->hit, kept) << "position " << i;
        EXPECT_EQ(notes[static_cast<size_t>(i)]->transform().parent() != nullptr, kept) << "position " << i;
        EXPECT_EQ(notes[static_cast<size_t>(i)]->GetComponent<platform::BoxCollider>()->enabled(), kept);
        if (kept) {
            EXPECT_EQ(scene.gm.moneys[static_cast<size_t>(i)].Get(), notes[static_cast<size_t>(i)]);
            // Index 4 keeps positions 0 to 2, so the score must come to 1 + 2 + 4 = 7.
            keptValue += kValues[i];
        }
    }
    EXPECT_FLOAT_EQ(scene.gm.handScore, keptValue);
    EXPECT_TRUE(scene.gm.moneysGround.empty());
}

// Index 6 starts the cut at position 5, one past the last note, so nothing is lost.
INSTANTIATE_TEST_SUITE_P(Cases, SliceByIndexTest,
                         ::testing::Values(SliceCase{0, 0}, SliceCase{1, 0}, SliceCase{2, 1}, SliceCase{3, 2},
                                           SliceCase{4, 3}, SliceCase{5, 4}, SliceCase{6, 5}),
                         [](const ::testing::TestParamInfo<SliceCase>& i) { return "Index" + support::NameToken(i.param.index); });

class ScatterTest : public support::GameTest {};

TEST_F(ScatterTest, CutBillsLandAheadAndAreLooseAgain) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(8);
    Frames(30);
    const glm::vec3 obstacle(0.5f, 0.f, 14.f);
    const float scoreBefore = scene.gm.handScore;
    scene.gm.Slice(3, obstacle);  // positions 2..7
    ASSERT_EQ(scene.gm.moneys.size(), 2u);
    EXPECT_FLOAT_EQ(scene.gm.handScore, scoreBefore - 6.f);
    std::vector<platform::GameObject*> cut(notes.begin() + 2, notes.end());
    for (auto* n : cut) EXPECT_EQ(n->transform().localScale(), glm::vec3(1.f));

    Frames(30);  // mid-jump: no collider yet
    for (auto* n : cut) EXPECT_FALSE(n->GetComponent<platform::BoxCollider>()->enabled());
    Frames(31);  // past 1 s
    for (auto* n : cut) {
        const glm::vec3 p = n->transform().position();
        EXPECT_GE(p.x, -2.f);
        EXPECT_LE(p.x, 2.f);
        // Depth is measured from the obstacle, here 20 to 26, while x stays within -2 to 2
        // although the obstacle stands at x 0.5.
        EXPECT_GE(p.z, obstacle.z + 6.f);
        EXPECT_LE(p.z, obstacle.z + 12.f);
        EXPECT_NEAR(p.y, 1.f, 1e-4f);
        EXPECT_TRUE(n->GetComponent<platform::BoxCollider>()->enabled());
        EXPECT_FALSE(n->GetComponent<HitCheck>()->hit);
    }

    // Collectable again: the stack takes one back at the next free place.
    scene.gm.TakeCash(*cut[0]);
    EXPECT_EQ(scene.gm.moneys.size(), 3u);
    // Two notes were kept, so the retaken one gets position 2, at 0.5 + 0.6 = 1.1.
    EXPECT_FLOAT_EQ(cut[0]->transform().localPosition().z, 0.5f + 0.3f * 2);
    // Six notes worth 1 each were cut and one came back, a net loss of 5.
    EXPECT_FLOAT_EQ(scene.gm.handScore, scoreBefore - 5.f);
}

TEST_F(ScatterTest, LandingPlacesSpreadOverTheRanges) {
    support::StackScene scene(engine);
    auto notes = scene.TakeNotes(60, {.physics = false});
    scene.gm.Slice(0, glm::vec3(0.f));
    Frames(62);
    // Each start value lies beyond the opposite end of its range, so the first note replaces it.
    float minX = 10.f, maxX = -10.f, minZ = 100.f, maxZ = -100.f;
    for (auto* n : notes) {
        const glm::vec3 p = n->transform().position();
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minZ = std::min(minZ, p.z);
        maxZ = std::max(maxZ, p.z);
    }
    EXPECT_GE(minX, -2.f);
    EXPECT_LE(maxX, 2.f);
    // Sixty notes make it very unlikely that an even spread leaves an outer quarter of a range
    // empty, which these inner bounds rely on.
    EXPECT_LT(minX, -1.f);
    EXPECT_GT(maxX, 1.f);
    EXPECT_GE(minZ, 6.f);
    EXPECT_LE(maxZ, 12.f);
    EXPECT_LT(minZ, 7.5f);
    EXPECT_GT(maxZ, 10.5f);
}

}  // namespace
