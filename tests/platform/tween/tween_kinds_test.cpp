// What each kind of tween reads and writes: one table of kinds, then jumps
// and rotations, which have shapes of their own.
#include "tween_fixture.hpp"

namespace tween_test {
namespace {

using tw::Ease;
using tw::RotateMode;

// A parent at (5, 0, 0) with a child at local (1, 1, 1), an image and a float.
struct Scene {
    Engine& engine;
    GameObject& parent;
    GameObject& obj;
    Transform& tr;
    ui::Image& image;
    Holder& holder;
};

// The expected values are whole vectors, so axes or channels that must stay put are checked along
// with the one that moves. Components a reader does not use are filled with 0 on both sides.
struct KindCase {
    const char* name;
    // Called with the scene already set up, so it may still change the starting state before it
    // creates the tween, as the turned parent and the fill from 0 do.
    std::function<tw::TweenRef(Scene&)> start;  // a 1 s tween; the test makes it Linear
    std::function<glm::vec4(Scene&)> read;
    glm::vec4 mid;  // after 0.5 s
    glm::vec4 end;  // after 1 s
};

// World position, so the parent's offset counts: the child starts at (6, 1, 1), and a move to x 10
// reads 8 midway.
glm::vec4 Pos(Scene& s) { return glm::vec4(s.tr.position(), 0.f); }
glm::vec4 LocalPos(Scene& s) { return glm::vec4(s.tr.localPosition(), 0.f); }

class KindTest : public ::testing::TestWithParam<KindCase> {
protected:
    // Declared first because the members below are built from it in this order; scene comes last
    // since it dereferences image and holder.
    Engine engine;
    GameObject& parent = engine.CreateGameObject("parent");
    GameObject& obj = engine.CreateGameObject("obj");
    ui::Image* image = obj.AddComponent<ui::Image>();
    Holder* holder = obj.AddComponent<Holder>();
    Scene scene{engine, parent, obj, obj.transform(), *image, *holder};

    void SetUp() override {
        parent.transform().SetPosition({5.f, 0.f, 0.f});
        // The local position is set after the parenting, so the child ends up at local (1, 1, 1)
        // whatever the attachment does to its position.
        obj.transform().SetParent(&parent.transform(), false);
        obj.transform().SetLocalPosition({1.f, 1.f, 1.f});
        // Four different channel values, so a fade that wrote to the wrong channel or to all of
        // them would show up in the comparison.
        image->color = {0.2f, 0.4f, 0.6f, 1.f};
        image->fillAmount = 1.f;
        holder->value = 2.f;
    }
};

void ExpectNear(glm::vec4 got, glm::vec4 want, const char* when) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], want[i], 1e-3f) << when << ", component " << i;
}

// Relies on a linear ease, set before the first frame: with the default OutQuad the value at half
// time would be three quarters of the way, not half.
TEST_P(KindTest, ReadsItsStartAndWritesOnlyItsField) {
    const KindCase& c = GetParam();
    c.start(scene).SetEase(Ease::Linear);
    engine.StepFrames(1, 0.5f);
    ExpectNear(c.read(scene), c.mid, "midway");
    engine.StepFrames(1, 0.5f);
    ExpectNear(c.read(scene), c.end, "at the end");
}

// Start values come from SetUp. The relative case adds its end to the start: (1, 1, 1) + (1, 0,
// -2) = (2, 1, -1), with (1.5, 1, 0) midway. Snapping rounds what is written, the end included:
// from x 6 to 8.6 the midpoint 7.3 reads 7 and the end reads 9.
INSTANTIATE_TEST_SUITE_P(
    Tween, KindTest,
    ::testing::Values(
        KindCase{"move", [](Scene& s) { return tw::Move(s.tr, {10.f, 1.f, 1.f}, 1.f); }, Pos, {8, 1, 1, 0},
                 {10, 1, 1, 0}},
        KindCase{"local_move", [](Scene& s) { return tw::LocalMove(s.tr, {3.f, 1.f, 1.f}, 1.f); }, LocalPos,
                 {2, 1, 1, 0}, {3, 1, 1, 0}},
        KindCase{"local_move_relative",
                 [](Scene& s) { return tw::LocalMove(s.tr, {1.f, 0.f, -2.f}, 1.f).SetRelative(); }, LocalPos,
                 {1.5f, 1, 0, 0}, {2, 1, -1, 0}},
        KindCase{"move_snapping", [](Scene& s) { return tw::Move(s.tr, {8.6f, 1.f, 1.f}, 1.f, true); }, Pos,
                 {7, 1, 1, 0}, {9, 1, 1, 0}},
        KindCase{"move_x", [](Scene& s) { return tw::MoveX(s.tr, 10.f, 1.f); }, Pos, {8, 1, 1, 0}, {10, 1, 1, 0}},
        KindCase{"move_y", [](Scene& s) { return tw::MoveY(s.tr, 3.f, 1.f); }, Pos, {6, 2, 1, 0}, {6, 3, 1, 0}},
        KindCase{"move_z", [](Scene& s) { return tw::MoveZ(s.tr, -1.f, 1.f); }, Pos, {6, 1, 0, 0}, {6, 1, -1, 0}},
        KindCase{"local_move_x", [](Scene& s) { return tw::LocalMoveX(s.tr, 3.f, 1.f); }, LocalPos, {2, 1, 1, 0},
                 {3, 1, 1, 0}},
        KindCase{"local_move_y", [](Scene& s) { return tw::LocalMoveY(s.tr, 0.f, 1.f); }, LocalPos,
                 {1, 0.5f, 1, 0}, {1, 0, 1, 0}},
        KindCase{"local_move_z", [](Scene& s) { return tw::LocalMoveZ(s.tr, 5.f, 1.f); }, LocalPos, {1, 1, 3, 0},
                 {1, 1, 5, 0}},
        KindCase{"scale_vector", [](Scene& s) { return tw::Scale(s.tr, glm::vec3{2.f, 3.f, 4.f}, 1.f); },
                 [](Scene& s) { return glm::vec4(s.tr.localScale(), 0.f); }, {1.5f, 2, 2.5f, 0}, {2, 3, 4, 0}},
        KindCase{"scale_uniform", [](Scene& s) { return tw::Scale(s.tr, 3.f, 1.f); },
                 [](Scene& s) { return glm::vec4(s.tr.localScale(), 0.f); }, {2, 2, 2, 0}, {3, 3, 3, 0}},
        KindCase{"rotate", [](Scene& s) { return tw::Rotate(s.tr, {0.f, 90.f, 0.f}, 1.f); },
                 [](Scene& s) { return glm::vec4(s.tr.eulerAngles(), 0.f); }, {0, 45, 0, 0}, {0, 90, 0, 0}},
        KindCase{"local_rotate_under_a_turned_parent",
                 [](Scene& s) {
                     // The parent turns before the tween exists, so world yaw is 90 plus the local
                     // yaw. The reader puts it in the fourth component: local 15 gives 105, local
                     // 30 gives 120.
                     s.parent.transform().SetEulerAngles({0.f, 90.f, 0.f});
                     return tw::LocalRotate(s.tr, {0.f, 30.f, 0.f}, 1.f);
                 },
                 [](Scene& s) { return glm::vec4(s.tr.localEulerAngles(), s.tr.eulerAngles().y); },
                 {0, 15, 0, 105}, {0, 30, 0, 120}},
        KindCase{"fade_changes_alpha_only", [](Scene& s) { return tw::Fade(s.image, 0.f, 1.f); },
                 [](Scene& s) { return s.image.color; }, {0.2f, 0.4f, 0.6f, 0.5f}, {0.2f, 0.4f, 0.6f, 0.f}},
        KindCase{"fill", [](Scene& s) { return tw::FillAmount(s.image, 0.f, 1.f); },
                 [](Scene& s) { return glm::vec4(s.image.fillAmount, 0, 0, 0); }, {0.5f, 0, 0, 0}, {0, 0, 0, 0}},
        KindCase{"fill_end_clamped_to_one",
                 [](Scene& s) {
                     // Starting from 0 makes the midpoint tell where the clamp applies. With the
                     // end clamped to 1, half time reads 0.5; clamping only the written value
                     // would give 1 there already.
                     s.image.fillAmount = 0.f;
                     return tw::FillAmount(s.image, 2.f, 1.f);
                 },
                 [](Scene& s) { return glm::vec4(s.image.fillAmount, 0, 0, 0); }, {0.5f, 0, 0, 0}, {1, 0, 0, 0}},
        KindCase{"fill_end_clamped_to_zero", [](Scene& s) { return tw::FillAmount(s.image, -1.f, 1.f); },
                 [](Scene& s) { return glm::vec4(s.image.fillAmount, 0, 0, 0); }, {0.5f, 0, 0, 0}, {0, 0, 0, 0}},
        KindCase{"value",
                 [](Scene& s) {
                     // The getter and setter run in later frames, after this lambda has returned,
                     // so they capture the pointer by value. The Holder lives on the fixture's
                     // object and outlasts the tween's run here.
                     Holder* h = &s.holder;
                     return tw::Value(
                         *h, [h] { return h->value; }, [h](float v) { h->value = v; }, 4.f, 1.f);
                 },
                 [](Scene& s) { return glm::vec4(s.holder.value, 0, 0, 0); }, {3, 0, 0, 0}, {4, 0, 0, 0}}),
    [](const auto& i) { return std::string(i.param.name); });

// ---- one-axis moves leave the other axes to whoever else moves them

TEST_F(TweenTest, AnAxisMoveKeepsTheOtherAxesLive) {
    // Two tweens run on one transform at once. If either wrote the whole position from its own
    // start, it would undo the other's axis.
    tw::MoveX(tr, 10.f, 1.f).SetEase(Ease::Linear);
    tw::MoveY(tr, 4.f, 1.f).SetEase(Ease::Linear);
    Frames(1, 0.5f);
    EXPECT_NEAR(tr.position().x, 5.f, 1e-4f);
    EXPECT_NEAR(tr.position().y, 2.f, 1e-4f);
    // Changes z from outside between two frames. The 7 must survive the last writes of both
    // tweens, so they have to take the untouched axes from the current position and not from a
    // stored one.
    tr.SetPosition({tr.position().x, tr.position().y, 7.f});
    Frames(1, 0.5f);
    EXPECT_EQ(tr.position(), glm::vec3(10.f, 4.f, 7.f));
}

// ---- eases

TEST_F(TweenTest, TheDefaultEaseIsOutQuad) {
    // No SetEase here. OutQuad at half time is 0.5 * (2 - 0.5) = 0.75, where a linear ease would
    // give 0.5.
    tw::MoveX(tr, 1.f, 1.f);
    Frames(1, 0.5f);
    EXPECT_NEAR(tr.position().x, 0.75f, 1e-4f);
}

// ---- jump

struct JumpSample {
    float t, x, y, z;
};

TEST_F(TweenTest, AJumpRisesByThePowerAsOftenAsAskedWhileXAndZGoLinearly) {
    tr.SetPosition({0.f, 0.f, 0.f});
    // Power 2, three jumps, 3 s in all: one jump takes 1 s and peaks at its half. x covers 12 in 3
    // s, so 4 per second, and z covers 6, so 2 per second.
    tw::Jump(tr, {12.f, 0.f, 6.f}, 2.f, 3, 3.f).SetEase(Ease::Linear);
    // The start is stored as sample 0, so index i stands for time i * 0.01. The indices used for
    // tops and landings below depend on this.
    std::vector<JumpSample> s{{0.f, 0.f, 0.f, 0.f}};
    for (int i = 1; i <= 300; ++i) {
        engine.StepFrames(1, 0.01f);
        glm::vec3 p = tr.position();
        s.push_back({i * 0.01f, p.x, p.y, p.z});
    }
    int peaks = 0;
    float highest = 0.f;
    // Leaves out the first and last samples, which lack a neighbour on one side.
    for (size_t i = 1; i + 1 < s.size(); ++i) {
        highest = std::max(highest, s[i].y);
        // Strictly above the left neighbour but only at least equal to the right one, so a flat
        // top of two equal samples counts as one peak.
        if (s[i].y > s[i - 1].y && s[i].y >= s[i + 1].y) ++peaks;
        EXPECT_NEAR(s[i].x, 4.f * s[i].t, 1e-3f) << "x at t=" << s[i].t;
        EXPECT_NEAR(s[i].z, 2.f * s[i].t, 1e-3f) << "z at t=" << s[i].t;
        EXPECT_GE(s[i].y, -1e-4f);
    }
    EXPECT_EQ(peaks, 3);
    EXPECT_NEAR(highest, 2.f, 1e-3f);
    // Tops fall at samples 50, 150 and 250, landings at 100, 200 and 300.
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(s[50 + 100 * k].y, 2.f, 1e-3f) << "top of jump " << k;
        EXPECT_NEAR(s[100 + 100 * k].y, 0.f, 1e-3f) << "landing of jump " << k;
    }
    EXPECT_EQ(tr.position(), glm::vec3(12.f, 0.f, 6.f));
}

TEST_F(TweenTest, AJumpDriftsToTheEndHeightAndTheEaseShapesTheWholeTimeline) {
    tr.SetPosition({0.f, 1.f, 0.f});
    // InQuad over 2 s: at 1 s the timeline is a quarter through, the top of
    // the only jump's rise is at the half, so the bill is still rising.
    tw::Jump(tr, {8.f, 5.f, 0.f}, 2.f, 1, 2.f).SetEase(Ease::InQuad);
    Frames(1, 1.f);
    // InQuad of half the time: 0.5 * 0.5. Everything below is computed from this eased value, not
    // from the elapsed time.
    const float u = 0.25f;
    // The drift towards the end height follows its own OutQuad: 0.25 * 1.75 = 0.4375 of the 4
    // units, which is 1.75.
    const float outQuad = [](float f) { return f * (2.f - f); }(u);
    // The rise fills the first half of the single jump, hence u * 2 = 0.5. OutQuad gives 0.75,
    // times power 2 is 1.5, so y is 1 + 1.75 + 1.5 = 4.25.
    const float rise = 2.f * [](float f) { return f * (2.f - f); }(u * 2.f);
    EXPECT_NEAR(tr.position().x, 8.f * u, 1e-3f);
    EXPECT_NEAR(tr.position().y, 1.f + 4.f * outQuad + rise, 1e-3f);
    Frames(1, 1.f);
    EXPECT_EQ(tr.position(), glm::vec3(8.f, 5.f, 0.f));
}

// ---- rotations

struct RotationCase {
    const char* name;
    RotateMode mode;
    // May lie outside 0 to 360; how such an end is treated depends on the mode, and that is what
    // the table checks.
    float from, to;  // y angle, degrees
    float midway;    // y read back after half the time (linear)
    bool relative = false;  // `to` is an offset from `from`
};

class RotationTest : public TweenTest, public ::testing::WithParamInterface<RotationCase> {};

TEST_P(RotationTest, TurnsTheExpectedWay) {
    const RotationCase& c = GetParam();
    // Both axes use the same object, so the start angles are set anew in each pass, once the
    // previous tween has run its full second.
    for (int axis : {1, 2}) {  // about y, then about z (x would meet the pole)
        glm::vec3 from(0.f), to(0.f);
        from[axis] = c.from;
        to[axis] = c.to;
        tr.SetLocalEulerAngles(from);
        tw::LocalRotate(tr, to, 1.f, c.mode).SetEase(Ease::Linear).SetRelative(c.relative);
        Frames(1, 0.5f);
        EXPECT_LT(AngleGap(tr.localEulerAngles()[axis], c.midway), 1e-2f)
            << "axis " << axis << " midway read " << tr.localEulerAngles()[axis];
        Frames(1, 0.5f);
        // Can be 450 or -180, while the angle read back may differ from it by whole turns, so the
        // comparison has to go through AngleGap and not a plain difference.
        const float end = c.relative ? c.from + c.to : c.to;
        EXPECT_LT(AngleGap(tr.localEulerAngles()[axis], end), 1e-2f) << "axis " << axis;
    }
}

// Fast reduces the difference to the short way, a half turn going positive: 0 to 190 becomes -170,
// so midway is -85, read as 275. From 180 to 0 it is +180, midway 270. Plain takes the difference
// as it is: 350 to 10 is -340, midway 180. The relative case adds half its offset: 10 + 135 = 145.
INSTANTIATE_TEST_SUITE_P(
    Tween, RotationTest,
    ::testing::Values(RotationCase{"fast_across_zero_up", RotateMode::Fast, 350.f, 10.f, 0.f},
                      RotationCase{"fast_across_zero_down", RotateMode::Fast, 10.f, 350.f, 0.f},
                      RotationCase{"fast_half_turn_goes_positive", RotateMode::Fast, 0.f, 180.f, 90.f},
                      RotationCase{"fast_minus_half_turn_wraps_to_plus", RotateMode::Fast, 180.f, 0.f, 270.f},
                      RotationCase{"fast_negative_end_half_turn", RotateMode::Fast, 0.f, -180.f, 90.f},
                      RotationCase{"fast_190_goes_back_170", RotateMode::Fast, 0.f, 190.f, 275.f},
                      RotationCase{"fast_full_turn_is_no_turn", RotateMode::Fast, 90.f, 450.f, 90.f},
                      RotationCase{"fast_past_two_turns", RotateMode::Fast, 0.f, 780.f, 30.f},
                      // A relative turn is the offset as given, however long: no short way.
                      RotationCase{"fast_relative_turns_the_whole_offset", RotateMode::Fast, 10.f, 270.f, 145.f, true},
                      RotationCase{"plain_goes_the_long_way", RotateMode::Plain, 350.f, 10.f, 180.f},
                      RotationCase{"plain_full_turn", RotateMode::Plain, 0.f, 360.f, 180.f}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(TweenTest, WorldAxisAddTurnsAboutTheWorldAxes) {
    // The object starts turned because from an unrotated start the world x axis and its own x axis
    // would coincide, and the test could not tell them apart.
    const glm::quat start = QuatFromEuler({0.f, 90.f, 0.f});
    tr.SetRotation(start);
    tw::Rotate(tr, {90.f, 0.f, 0.f}, 1.f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear);
    Frames(1, 0.5f);
    // The added turn multiplies from the left, which applies it about the world axis after the
    // start rotation.
    const glm::quat half = glm::angleAxis(glm::radians(45.f), glm::vec3(1, 0, 0)) * start;
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped; 1 means equal.
    EXPECT_NEAR(std::fabs(glm::dot(tr.rotation(), half)), 1.f, 1e-5f);
    Frames(1, 0.5f);
    const glm::quat end = glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0)) * start;
    EXPECT_NEAR(std::fabs(glm::dot(tr.rotation(), end)), 1.f, 1e-5f);
    // About the object's own x axis instead, the result would differ.
    const glm::quat local = start * glm::angleAxis(glm::radians(90.f), glm::vec3(1, 0, 0));
    // The two orders of multiplication give a dot product of 0.5 here, well under the limit.
    EXPECT_LT(std::fabs(glm::dot(tr.rotation(), local)), 0.9f);
}

TEST_F(TweenTest, WorldAxisAddAddsAgainOnEveryRun) {
    // The game's traps add the same rotation phase after phase.
    for (int i = 0; i < 3; ++i) {
        // Each tween is created after the last one finished, so it starts from 0, 60 and then 120
        // degrees. One frame covers the whole duration, so the ease does not matter.
        tw::Rotate(tr, {0.f, 0.f, 60.f}, 0.2f, RotateMode::WorldAxisAdd);
        Frames(1, 0.2f);
    }
    // Three turns of 60 add up to 180; an end taken as absolute would have stayed at 60.
    EXPECT_LT(AngleGap(tr.eulerAngles().z, 180.f), 1e-2f);
}

}  // namespace
}  // namespace tween_test
