// Transforms: Euler order and read-back, reparenting, LookAt, cached world
// matrices.
#include "platform/engine/transform.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/engine.hpp"
#include "support/case_name.hpp"

using namespace platform;

namespace {

void ExpectVec(const glm::vec3& a, const glm::vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}
void ExpectSameRotation(const glm::quat& a, const glm::quat& b, float tol = 1e-4f) {
    EXPECT_NEAR(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.f, tol);
}
float AngleGap(float a, float b) {  // degrees, on the circle
    float d = std::fmod(std::abs(a - b), 360.f);
    return std::min(d, 360.f - d);
}

class TransformTest : public ::testing::Test {
protected:
    Transform& Make(const char* name, glm::vec3 pos = {}, glm::vec3 euler = {}, glm::vec3 scale = glm::vec3(1)) {
        Transform& t = engine.CreateGameObject(name).transform();
        t.SetLocalPosition(pos);
        t.SetLocalEulerAngles(euler);
        t.SetLocalScale(scale);
        return t;
    }
    Engine engine;
};

// ---- Euler angles: Z, then X, then Y; read back in [0, 360)

struct AxisCase {
    glm::vec3 euler;
    glm::vec3 in, out;  // in mapped to out by the rotation
};

TEST(EulerOrder, AppliesZThenXThenYAgainstKnownRotations) {
    // Left-handed engine convention: +y turns forward (+z) to the right (+x),
    // +x turns forward down, +z turns right (+x) up.
    const AxisCase cases[] = {
        {{0, 90, 0}, {0, 0, 1}, {1, 0, 0}},
        {{90, 0, 0}, {0, 0, 1}, {0, -1, 0}},
        {{0, 0, 90}, {1, 0, 0}, {0, 1, 0}},
        // Z first then X: right -> up -> forward (X first then Z would give up).
        {{90, 0, 90}, {1, 0, 0}, {0, 0, 1}},
        {{90, 0, 90}, {0, 1, 0}, {-1, 0, 0}},
        // Z first then Y: forward stays under Z, then Y turns it right.
        {{0, 90, 90}, {0, 0, 1}, {1, 0, 0}},
        {{0, 90, 90}, {1, 0, 0}, {0, 1, 0}},
        // X first then Y: forward -> down -> down.
        {{90, 90, 0}, {0, 0, 1}, {0, -1, 0}},
        {{90, 90, 0}, {0, 1, 0}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "euler " << c.euler.x << "," << c.euler.y << "," << c.euler.z);
        ExpectVec(QuatFromEuler(c.euler) * c.in, c.out, 1e-5f);
    }
    // Against the composed matrices (rotation = Ry * Rx * Rz) for a general angle.
    const glm::vec3 e(30, 45, 60);
    const glm::mat4 m = glm::rotate(glm::mat4(1), glm::radians(e.y), glm::vec3(0, 1, 0)) *
                        glm::rotate(glm::mat4(1), glm::radians(e.x), glm::vec3(1, 0, 0)) *
                        glm::rotate(glm::mat4(1), glm::radians(e.z), glm::vec3(0, 0, 1));
    for (glm::vec3 v : {glm::vec3(1, 0, 0), glm::vec3(0, 1, 0), glm::vec3(0, 0, 1), glm::vec3(0.3f, -2, 5)})
        ExpectVec(QuatFromEuler(e) * v, glm::vec3(m * glm::vec4(v, 0)), 1e-5f);
}

struct EulerCase {
    glm::vec3 set, expected;
};

TEST_F(TransformTest, EulerAnglesReadBackInZeroTo360) {
    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 370, 720}, {45, 10, 0}},
        {{0, -90, 0}, {0, 270, 0}},
        {{0, 359.5f, 0}, {0, 359.5f, 0}},
        {{-0.001f, 0, 0}, {359.999f, 0, 0}},
        {{89, 180, 5}, {89, 180, 5}},
        {{-89, 1, 2}, {271, 1, 2}},
        {{0, 0, -180}, {0, 0, 180}},
    };
    Transform& t = Make("t");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "set " << c.set.x << "," << c.set.y << "," << c.set.z);
        t.SetLocalEulerAngles(c.set);
        for (const glm::vec3 got : {t.localEulerAngles(), t.eulerAngles()}) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_GE(got[i], 0.f);
                EXPECT_LT(got[i], 360.f);
                EXPECT_LT(AngleGap(got[i], c.expected[i]), 2e-3f) << "axis " << i << " read " << got[i];
            }
        }
    }
}

TEST_F(TransformTest, EulerReadBackIsTheSameRotationEverywhere) {
    // Pitch beyond +-90 and gimbal lock have other triples for the same
    // rotation; whatever is read must be in range and rebuild the rotation.
    Transform& t = Make("t");
    for (float x : {-270.f, -135.f, -90.f, -45.f, 0.f, 90.f, 100.f, 179.f, 270.f})
        for (float y : {-200.f, 0.f, 33.f, 181.f})
            for (float z : {-90.f, 0.f, 17.f, 300.f}) {
                SCOPED_TRACE(::testing::Message() << x << "," << y << "," << z);
                t.SetEulerAngles({x, y, z});
                const glm::vec3 back = t.eulerAngles();
                for (int i = 0; i < 3; ++i) {
                    EXPECT_GE(back[i], 0.f);
                    EXPECT_LT(back[i], 360.f);
                }
                ExpectSameRotation(QuatFromEuler(back), QuatFromEuler({x, y, z}), 1e-4f);
            }
}

// ---- Euler read-back precision, gimbal region included

// Angle in degrees between two rotations, worked out in double so that the
// measure itself is good to far below the tolerance: 2 atan2(|a - b|, |a + b|)
// with the sign of b chosen so that both lie in one hemisphere.
double RotationGapDegrees(const glm::quat& fa, const glm::quat& fb) {
    glm::dvec4 a(fa.w, fa.x, fa.y, fa.z), b(fb.w, fb.x, fb.y, fb.z);
    a = glm::normalize(a);
    b = glm::normalize(b);
    if (glm::dot(a, b) < 0.0) b = -b;
    return glm::degrees(2.0 * std::atan2(glm::length(a - b), glm::length(a + b)));
}

constexpr double kEulerTolerance = 0.05;  // degrees, for any rotation

struct PitchRow {
    const char* name;
    float pitch;  // degrees; the yaw and roll sweep is the same for every row
};

class EulerPrecisionTest : public TransformTest, public ::testing::WithParamInterface<PitchRow> {};

TEST_P(EulerPrecisionTest, ReadBackRebuildsTheRotationWithinTolerance) {
    const float x = GetParam().pitch;
    // Inside (-90, 90) the Z-X-Y triple is unique, so the angles themselves
    // must come back; the rows right at the pole (and beyond it) only have to
    // give the same rotation. Float rounding of the rotation limits how well
    // yaw and roll are defined within a hair of the pole.
    const bool unique = std::abs(x) <= 89.9f;
    Transform& t = Make("t");
    double worstRotation = 0.0, worstAngle = 0.0;
    glm::vec3 worstAt{0.f};
    for (float y = -180.f; y <= 360.f; y += 7.5f)
        for (float z = -180.f; z <= 360.f; z += 11.25f) {
            const glm::vec3 set{x, y, z};
            t.SetEulerAngles(set);
            for (const glm::vec3 back : {t.eulerAngles(), t.localEulerAngles(), EulerFromQuat(QuatFromEuler(set))}) {
                for (int i = 0; i < 3; ++i) {
                    ASSERT_GE(back[i], 0.f) << "set " << x << "," << y << "," << z;
                    ASSERT_LT(back[i], 360.f) << "set " << x << "," << y << "," << z;
                }
                const double gap = RotationGapDegrees(QuatFromEuler(back), QuatFromEuler(set));
                if (gap > worstRotation) {
                    worstRotation = gap;
                    worstAt = set;
                }
                if (!unique) continue;
                for (int i = 0; i < 3; ++i)
                    worstAngle = std::max(worstAngle, static_cast<double>(AngleGap(back[i], set[i])));
            }
        }
    EXPECT_LT(worstRotation, kEulerTolerance)
        << "worst at " << worstAt.x << "," << worstAt.y << "," << worstAt.z;
    if (unique) {
        EXPECT_LT(worstAngle, kEulerTolerance);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pitches, EulerPrecisionTest,
    ::testing::Values(PitchRow{"Level", 0.f}, PitchRow{"Up1", 1.f}, PitchRow{"Down1", -1.f},
                      PitchRow{"Up30", 30.f}, PitchRow{"Down45", -45.f}, PitchRow{"Up60", 60.f},
                      PitchRow{"Up85", 85.f}, PitchRow{"Down85", -85.f}, PitchRow{"Up89", 89.f},
                      PitchRow{"Down89", -89.f}, PitchRow{"Up89_5", 89.5f}, PitchRow{"Down89_5", -89.5f},
                      PitchRow{"Up89_7", 89.7f}, PitchRow{"Up89_75", 89.75f}, PitchRow{"Down89_75", -89.75f},
                      PitchRow{"Up89_8", 89.8f}, PitchRow{"Up89_9", 89.9f}, PitchRow{"Down89_9", -89.9f},
                      PitchRow{"Up89_95", 89.95f}, PitchRow{"Up89_99", 89.99f}, PitchRow{"Down89_99", -89.99f},
                      PitchRow{"Up89_999", 89.999f}, PitchRow{"Up90", 90.f}, PitchRow{"Down90", -90.f},
                      PitchRow{"Over90_2", 90.2f}, PitchRow{"Over91", 91.f}, PitchRow{"Over135", 135.f},
                      PitchRow{"Back179", 179.f}, PitchRow{"Under269_8", 269.8f}, PitchRow{"Under270", 270.f}),
    [](const ::testing::TestParamInfo<PitchRow>& i) { return std::string(i.param.name); });

TEST(WrapDegrees, WrapsIntoTheHalfOpenRange) {
    const std::pair<float, float> cases[] = {{0, 0}, {360, 0}, {-360, 0}, {725, 5}, {-1, 359}, {359.999f, 359.999f},
                                             {-1e-7f, 0}, {NAN, 0}, {INFINITY, 0}};
    for (auto [in, out] : cases) {
        const float w = WrapDegrees360(in);
        EXPECT_GE(w, 0.f) << in;
        EXPECT_LT(w, 360.f) << in;
        EXPECT_NEAR(w, out, 1e-3f) << in;
    }
}

// ---- SetParent keeps the world placement

struct Placement {
    const char* name;
    glm::vec3 pos, euler, scale;
};

class SetParentTest : public TransformTest, public ::testing::WithParamInterface<Placement> {};

TEST_P(SetParentTest, KeepsWorldPlacementWhenAsked) {
    const Placement& pp = GetParam();
    Transform& parent = Make("parent", pp.pos, pp.euler, pp.scale);
    Transform& grand = Make("grand", {1, -2, 3}, {0, 30, 0}, glm::vec3(1));
    parent.SetParent(&grand, false);
    Transform& child = Make("child", {4, 5, -6}, {10, 200, 30}, glm::vec3(1.5f));
    Transform& grandChild = Make("gc", {0, 0, 1}, {}, glm::vec3(1));
    grandChild.SetParent(&child, false);

    const glm::vec3 wp = child.position(), gcp = grandChild.position();
    const glm::quat wr = child.rotation();
    const glm::vec3 ws = child.lossyScale();
    child.SetParent(&parent);  // worldPositionStays defaults to true
    ExpectVec(child.position(), wp, 1e-3f);
    ExpectSameRotation(child.rotation(), wr);
    ExpectVec(child.lossyScale(), ws, 1e-3f);
    ExpectVec(grandChild.position(), gcp, 1e-3f);  // the subtree moves along unchanged
    EXPECT_EQ(child.parent(), &parent);
    EXPECT_EQ(parent.GetChild(0), &child);

    child.SetParent(nullptr);  // back to the root, still in place
    ExpectVec(child.position(), wp, 1e-3f);
    ExpectSameRotation(child.rotation(), wr);
    ExpectVec(child.localPosition(), wp, 1e-3f);
}

TEST_P(SetParentTest, KeepsLocalValuesWhenWorldPlacementIsNotKept) {
    const Placement& pp = GetParam();
    Transform& parent = Make("parent", pp.pos, pp.euler, pp.scale);
    Transform& child = Make("child", {4, 5, -6}, {10, 20, 30}, glm::vec3(2));
    child.SetParent(&parent, false);
    ExpectVec(child.localPosition(), {4, 5, -6});
    ExpectVec(child.localEulerAngles(), {10, 20, 30}, 1e-3f);
    ExpectVec(child.localScale(), glm::vec3(2));
    ExpectVec(child.position(), parent.TransformPoint({4, 5, -6}), 1e-3f);
}

INSTANTIATE_TEST_SUITE_P(Parents, SetParentTest,
                         ::testing::Values(Placement{"AtTheOrigin", {0, 0, 0}, {0, 0, 0}, glm::vec3(1)},
                                           Placement{"Moved", {10, 0, -5}, {0, 0, 0}, glm::vec3(1)},
                                           Placement{"RaisedAndTurned", {0, 3, 0}, {0, 90, 0}, glm::vec3(1)},
                                           Placement{"TurnedOnThreeAxes", {1, 2, 3}, {35, -120, 15}, glm::vec3(1)},
                                           Placement{"DoubledAndTurned", {-7, 1, 9}, {0, 45, 0}, glm::vec3(2)},
                                           Placement{"QuarterSizeSteeplyTurned", {2, 2, 2}, {80, 10, 170}, glm::vec3(0.25f)}),
                         support::CaseName());

TEST_F(TransformTest, SetParentRefusesCycles) {
    Transform& a = Make("a");
    Transform& b = Make("b");
    b.SetParent(&a);
    a.SetParent(&b);
    EXPECT_EQ(a.parent(), nullptr);
    EXPECT_EQ(b.parent(), &a);
    a.SetParent(&a);
    EXPECT_EQ(a.parent(), nullptr);
}

// ---- LookAt and the direction vectors

struct LookCase {
    glm::vec3 from, target, up;
    glm::vec3 euler;  // expected read-back, degrees
};

TEST_F(TransformTest, LookAtTurnsForwardToTheTarget) {
    const LookCase cases[] = {
        {{0, 0, 0}, {0, 0, 10}, {0, 1, 0}, {0, 0, 0}},
        {{0, 0, 0}, {10, 0, 0}, {0, 1, 0}, {0, 90, 0}},
        {{0, 0, 0}, {-3, 0, 0}, {0, 1, 0}, {0, 270, 0}},
        {{0, 0, 0}, {0, 0, -1}, {0, 1, 0}, {0, 180, 0}},
        {{0, 5, -5}, {0, 0, 0}, {0, 1, 0}, {45, 0, 0}},  // a camera above and behind looks down 45 degrees
        {{1, 1, 1}, {1, 1, 5}, {1, 0, 0}, {0, 0, 270}},  // rolled: up towards +x
    };
    Transform& t = Make("t");
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "to " << c.target.x << "," << c.target.y << "," << c.target.z);
        t.SetPosition(c.from);
        t.LookAt(c.target, c.up);
        ExpectVec(t.forward(), glm::normalize(c.target - c.from), 1e-5f);
        EXPECT_NEAR(glm::dot(t.up(), t.forward()), 0.f, 1e-5f);
        EXPECT_GT(glm::dot(t.up(), c.up), 0.f);
        ExpectVec(t.right(), glm::cross(t.up(), t.forward()), 1e-5f);  // left-handed
        const glm::vec3 e = t.eulerAngles();
        for (int i = 0; i < 3; ++i) EXPECT_LT(AngleGap(e[i], c.euler[i]), 1e-2f) << "axis " << i << ": " << e[i];
    }
}

TEST_F(TransformTest, LookAtWorksUnderARotatedParentAndInDegenerateCases) {
    Transform& parent = Make("parent", {3, 0, 0}, {20, 70, -10}, glm::vec3(2));
    Transform& t = Make("t");
    t.SetParent(&parent, false);
    t.SetLocalPosition({1, 1, 1});
    Transform& target = Make("target", {-4, 2, 8});
    t.LookAt(target);
    ExpectVec(t.forward(), glm::normalize(target.position() - t.position()), 1e-5f);

    t.LookAt(t.position() + glm::vec3(0, -1, 0));  // straight down: up cannot be world up
    ExpectVec(t.forward(), {0, -1, 0}, 1e-5f);
    EXPECT_NEAR(glm::length(t.up()), 1.f, 1e-5f);
    const glm::quat before = t.rotation();
    t.LookAt(t.position());  // at itself: nothing to look at, rotation kept
    ExpectSameRotation(t.rotation(), before);
}

// ---- cached world matrices follow every change

TEST_F(TransformTest, WorldPlacementFollowsChangesAnywhereUpTheChain) {
    std::vector<Transform*> chain;
    for (int i = 0; i < 50; ++i) {
        Transform& t = Make("link", {0, 0, 1}, {0, 3, 0}, glm::vec3(1));
        if (!chain.empty()) t.SetParent(chain.back(), false);
        chain.push_back(&t);
    }
    auto expectedLeaf = [&] {  // the product of every local matrix, computed afresh
        glm::mat4 m(1);
        for (Transform* t : chain)
            m = m * glm::translate(glm::mat4(1), t->localPosition()) * glm::mat4_cast(t->localRotation()) *
                glm::scale(glm::mat4(1), t->localScale());
        return glm::vec3(m[3]);
    };
    ExpectVec(chain.back()->position(), expectedLeaf(), 1e-3f);
    chain[0]->SetLocalPosition({5, 0, 0});
    ExpectVec(chain.back()->position(), expectedLeaf(), 1e-3f);
    chain[20]->SetLocalEulerAngles({0, 90, 0});
    chain[10]->position();  // reads in between must not leave stale caches behind
    chain[30]->SetLocalScale(glm::vec3(2));
    ExpectVec(chain.back()->position(), expectedLeaf(), 1e-3f);
    chain[0]->SetPosition({-1, 2, 3});
    ExpectVec(chain[0]->position(), {-1, 2, 3});
    ExpectVec(chain.back()->position(), expectedLeaf(), 1e-3f);
    chain[49]->Translate({0, 10, 0});
    ExpectVec(chain.back()->position(), expectedLeaf(), 1e-3f);
}

TEST_F(TransformTest, WorldSettersAndPointConversionsUnderAParent) {
    Transform& parent = Make("parent", {10, 0, 0}, {0, 90, 0}, glm::vec3(2));
    Transform& child = Make("child");
    child.SetParent(&parent, false);
    child.SetPosition({0, 0, 0});
    ExpectVec(child.position(), {0, 0, 0});
    ExpectVec(child.localPosition(), {0, 0, -5});  // world -x is the turned parent's -z, halved by its scale
    child.SetRotation(QuatFromEuler({0, 0, 0}));
    ExpectVec(child.eulerAngles(), {0, 0, 0}, 1e-3f);
    ExpectVec(child.localEulerAngles(), {0, 270, 0}, 1e-3f);
    const glm::vec3 p(1, 2, 3);
    ExpectVec(parent.InverseTransformPoint(parent.TransformPoint(p)), p);
    ExpectVec(parent.TransformPoint({0, 0, 1}), {12, 0, 0});
}

}  // namespace
