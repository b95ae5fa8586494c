// Bad values from assets or game code: a clear log line or a documented
// clamp, and the world keeps working.
#include "physics_fixture.hpp"

#include <cmath>
#include <limits>

using namespace platform;
using namespace physics_test;

namespace {

// Feeds zero, negative, NaN and infinite values to colliders, transforms and bodies, steps the
// world, then checks the captured log text, the Recorder counts or the body's motion. Capture
// starts in SetUp, before a test builds its scene, so a warning raised while an object is being
// set up is caught as well. Many cases use a trigger box called "gate" at the origin: an enter on
// it shows that the bad object has a usable volume there, and no enter shows that it was kept
// away.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

// Both texts must sit in the same line, which ties a warning to its object. One text in one line
// and the other in the next gives false.
bool AnyLineHas(const std::vector<std::string>& lines, const std::string& a, const std::string& b) {
    for (auto& l : lines)
        if (l.find(a) != std::string::npos && l.find(b) != std::string::npos) return true;
    return false;
}

class BadInputTest : public PhysicsTest {
protected:
    // The base goes first: it clears the journal, which is static and shared by the tests, and
    // fetches the world.
    void SetUp() override {
        PhysicsTest::SetUp();
        log::SetEnabled(true);
        log::StartCapture();
    }
    void TearDown() override { log::StopCapture(); }
};

// The text in logged has to be distinctive, because the test counts every captured line that
// contains it, whichever object the line names.
struct BadShape {
    const char* name;
    std::function<void(GameObject&)> make;  // adds the collider
    std::string logged;                     // part of the warning
};

class BadShapeTest : public BadInputTest, public ::testing::WithParamInterface<BadShape> {};

TEST_P(BadShapeTest, IsClampedWithOneWarningAndStillReports) {
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 0}, {2, 2, 2});
    GameObject& odd = engine.CreateGameObject("odd");
    // Kinematic, so gravity can't carry it out of the gate during the five steps.
    odd.AddComponent<Rigidbody>()->SetKinematic(true);
    GetParam().make(odd);
    odd.AddComponent<Recorder>();
    Step(5);
    const auto lines = log::Captured();
    EXPECT_TRUE(AnyLineHas(lines, "physics:", GetParam().logged)) << "no warning naming the bad value";
    EXPECT_TRUE(AnyLineHas(lines, "'odd'", GetParam().logged));
    // A warning repeated in each step would make this 5.
    long warnings = 0;
    for (auto& l : lines) warnings += l.find(GetParam().logged) != std::string::npos;
    EXPECT_EQ(warnings, 1) << "one warning per bad value, not one per step";
    // The clamped volume is tiny but real: inside the gate it touches.
    EXPECT_EQ(Rec(gate).enters, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, BadShapeTest,
    ::testing::Values(
        BadShape{"ZeroBoxExtent", [](GameObject& g) { g.AddComponent<BoxCollider>()->size = {0, 1, 1}; }, "size"},
        BadShape{"NegativeBoxExtent", [](GameObject& g) { g.AddComponent<BoxCollider>()->size = {1, -2, 1}; },
                 "size"},
        BadShape{"NaNBoxExtent", [](GameObject& g) { g.AddComponent<BoxCollider>()->size = {1, 1, kNaN}; }, "size"},
        BadShape{"NegativeRadius", [](GameObject& g) { g.AddComponent<SphereCollider>()->radius = -0.5f; },
                 "radius"},
        BadShape{"InfiniteRadius", [](GameObject& g) { g.AddComponent<SphereCollider>()->radius = kInf; },
                 "radius"}),
    [](const ::testing::TestParamInfo<BadShape>& i) { return std::string(i.param.name); });

TEST_F(BadInputTest, ZeroScaleIsClampedWithoutAWord) {
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 0}, {2, 2, 2});
    GameObject& flat = Box("flat", Kind::Kinematic, false, {0, 0, 0});
    // The box keeps size 1, but times a scale of 0 its extent is 0 on every axis. The enter below
    // needs some volume to be left.
    flat.transform().SetLocalScale(glm::vec3(0.f));  // a shrink tween's last frame
    Step(2);
    EXPECT_EQ(Rec(gate).enters, 1);
}

struct BadPose {
    const char* name;
    Kind kind;
};
class NotFinitePoseTest : public BadInputTest, public ::testing::WithParamInterface<BadPose> {};

TEST_P(NotFinitePoseTest, KeepsTheLastPoseWarnsOnceAndRecovers) {
    // The gate has a body here, so the Static case, where "odd" has none, still meets one.
    GameObject& gate = Box("gate", Kind::Kinematic, true, {0, 0, 0}, {2, 2, 2});
    // Spans y 4.5 to 5.5, clear of the gate's -1 to 1, so there is no enter until the test moves
    // it.
    GameObject& odd = Box("odd", GetParam().kind, false, {0, 5, 0});
    // One step with a finite pose gives the body a last pose to keep.
    Step();
    odd.transform().SetPosition({kNaN, 0, 0});
    Step(3);
    const auto lines = log::Captured();
    long warnings = 0;
    for (auto& l : lines) warnings += l.find("not finite") != std::string::npos && l.find("'odd'") != std::string::npos;
    EXPECT_EQ(warnings, 1);
    EXPECT_EQ(Rec(gate).enters, 0);
    odd.transform().SetPosition({0, 0, 0});
    Step(2);
    EXPECT_EQ(Rec(gate).enters, 1) << "works again once the transform is finite";
}

INSTANTIATE_TEST_SUITE_P(Kinds, NotFinitePoseTest,
                         ::testing::Values(BadPose{"Static", Kind::Static}, BadPose{"Kinematic", Kind::Kinematic},
                                           BadPose{"Dynamic", Kind::Dynamic}),
                         [](const ::testing::TestParamInfo<BadPose>& i) { return std::string(i.param.name); });

TEST_F(BadInputTest, NaNBeforeTheFirstStepNeverReachesBullet) {
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 0}, {2, 2, 2});
    // Box writes the position before it adds the collider and body, so unlike the test above there
    // is no earlier finite pose to fall back on.
    GameObject& odd = Box("odd", Kind::Dynamic, false, {kNaN, kNaN, kNaN});
    Step(3);
    EXPECT_EQ(Rec(gate).enters, 0);
    odd.transform().SetPosition({0, 0, 0});
    Step();
    EXPECT_EQ(Rec(gate).enters, 1);
}

TEST_F(BadInputTest, NonFiniteVelocityIsRefused) {
    GameObject& r = Box("rider", Kind::Dynamic, false, {0, 0, 0});
    auto* rb = r.GetComponent<Rigidbody>();
    rb->SetVelocity({0, 0, 2});
    // Only x is bad, yet the whole vector must be refused: taking the other two parts would turn z
    // from 2 to 0.
    rb->SetVelocity({kNaN, 0, 0});
    EXPECT_TRUE(AnyLineHas(log::Captured(), "SetVelocity", "'rider'"));
    Step(10);
    // Exact equality works because Box turns gravity off, so nothing else changes the velocity.
    EXPECT_EQ(rb->velocity(), glm::vec3(0, 0, 2));
    EXPECT_TRUE(std::isfinite(r.transform().position().x));
}

TEST_F(BadInputTest, NonPositiveMassIsClamped) {
    GameObject& r = Box("heavy", Kind::Dynamic, false, {0, 3, 0});
    auto* rb = r.GetComponent<Rigidbody>();
    rb->mass = 0.f;
    // Box turned gravity off. Ten steps are 0.2 s, a fall of about 0.2 units.
    rb->SetUseGravity(true);
    Step(10);
    EXPECT_TRUE(AnyLineHas(log::Captured(), "mass", "'heavy'"));
    EXPECT_LT(r.transform().position().y, 3.f) << "still a dynamic body that falls";
}

TEST_F(BadInputTest, CollidersOnTemplatesStayOutOfTheWorld) {
    GameObject& tpl = engine.CreateTemplate("noteTemplate");
    auto* box = tpl.AddComponent<BoxCollider>();
    tpl.AddComponent<Rigidbody>()->SetKinematic(true);
    Step();
    EXPECT_FALSE(box->inWorld());
    EXPECT_EQ(world->stats().colliders, 0);
    EXPECT_EQ(box->attachedRigidbody(), nullptr) << "a template is never active, nor is its body";
    // Its copies are ordinary colliders.
    GameObject& copy = engine.Instantiate(tpl, glm::vec3(0.f), glm::quat(1, 0, 0, 0));
    Step();
    EXPECT_TRUE(copy.GetComponent<BoxCollider>()->inWorld());
    // The copy's collider must find the copy's own body, not the template's.
    EXPECT_EQ(copy.GetComponent<BoxCollider>()->attachedRigidbody(), copy.GetComponent<Rigidbody>());
    // One, not two: the template stays out after being copied.
    EXPECT_EQ(world->stats().colliders, 1);
}

}  // namespace
