// Fast bodies through the thinnest trigger the game uses, at 0.02 s steps.
//
// Sizes relied on: the thinnest trigger is 0.2 thick along the motion (the
// spinner trap's blade; gates are 0.4, the finish line 0.6); the movers are a
// note box 0.6 x 0.1 x 0.3, the note template's trigger 0.9 x 0.6 x 0.26 (0.26
// along the motion) and a sphere of radius 0.15. At 40 units/s a step moves
// 0.8, more than the 0.46 to 0.5 window in which plain per-step tests would
// see them overlap, so the physics world sweeps such movers. The spinner's
// blade only turns (tip speed under 4 units/s, 0.08 per step): turning is not
// swept and needs not be.
#include "physics_fixture.hpp"

using namespace platform;
using namespace physics_test;

namespace {

enum class Drive { KinematicTransform, DynamicVelocity, StackParent };
enum class Shape { NoteBox, TemplateNote, SmallSphere };

struct TunnelCase {
    float speed;  // units/s along +z
    float phase;  // start offset as a fraction of one step's travel
    Drive drive;
    Shape shape;
};

std::string TunnelName(const ::testing::TestParamInfo<TunnelCase>& i) {
    const TunnelCase& c = i.param;
    const char* d = c.drive == Drive::KinematicTransform ? "Kinematic"
                    : c.drive == Drive::DynamicVelocity  ? "Dynamic"
                                                         : "StackChild";
    const char* shape = c.shape == Shape::NoteBox ? "Note" : c.shape == Shape::TemplateNote ? "TemplateNote" : "Sphere";
    return std::string(d) + shape + "_" +
           std::to_string(static_cast<int>(c.speed)) + "ups_phase" + std::to_string(static_cast<int>(c.phase * 1000));
}

class TunnellingTest : public PhysicsTest, public ::testing::WithParamInterface<TunnelCase> {};

TEST_P(TunnellingTest, ThinTriggerIsNeverMissed) {
    const TunnelCase& c = GetParam();
    constexpr float kDt = 0.02f;
    const float stepTravel = c.speed * kDt;
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 10}, {3, 2, 0.2f});

    GameObject& mover = engine.CreateGameObject("mover");
    if (c.shape == Shape::NoteBox) mover.AddComponent<BoxCollider>()->size = {0.6f, 0.1f, 0.3f};
    else if (c.shape == Shape::TemplateNote) mover.AddComponent<BoxCollider>()->size = {0.9f, 0.6f, 0.26f};
    else mover.AddComponent<SphereCollider>()->radius = 0.15f;
    mover.AddComponent<Recorder>();
    auto* rb = mover.AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    Transform* driven = &mover.transform();
    const glm::vec3 start{0, 0, c.phase * stepTravel};
    if (c.drive == Drive::StackParent) {
        GameObject& stack = engine.CreateGameObject("stack");
        mover.transform().SetParent(&stack.transform());
        mover.transform().SetLocalPosition(start);
        driven = &stack.transform();
    } else {
        mover.transform().SetPosition(start);
    }
    if (c.drive == Drive::DynamicVelocity) rb->SetVelocity({0, 0, c.speed});
    else rb->SetKinematic(true);

    const int steps = static_cast<int>(20.f / stepTravel) + 2;  // 20 units of travel
    for (int i = 0; i < steps; ++i) {
        if (c.drive != Drive::DynamicVelocity) driven->Translate({0, 0, stepTravel});
        Step();
    }
    ASSERT_GT(mover.transform().position().z, 12.f);
    EXPECT_EQ(Rec(gate).enters, 1);
    EXPECT_EQ(Rec(gate).exits, 1);
    EXPECT_EQ(Rec(mover).enters, 1);
    EXPECT_EQ(Rec(mover).exits, 1);
    // Movers that outrun their own length are swept; slower ones need not be.
    if (stepTravel > 0.31f) {  // beyond every mover's own length along z
        EXPECT_GT(world->stats().sweeps, 0u);
    }
}

std::vector<TunnelCase> TunnelCases() {
    std::vector<TunnelCase> out;
    for (float speed : {8.f, 16.f, 24.f, 32.f, 40.f})
        for (float phase : {0.f, 0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f})
            for (Drive d : {Drive::KinematicTransform, Drive::DynamicVelocity, Drive::StackParent})
                for (Shape s : {Shape::NoteBox, Shape::TemplateNote, Shape::SmallSphere})
                    out.push_back({speed, phase, d, s});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Speeds, TunnellingTest, ::testing::ValuesIn(TunnelCases()), TunnelName);

TEST_F(PhysicsTest, SidewaysDashAcrossAThinTriggerIsSeen) {
    // The rider's sideways target speed tops out at 40 units/s.
    GameObject& post = Box("post", Kind::Static, true, {2, 0, 0}, {0.2f, 2, 2});
    GameObject& rider = Box("rider", Kind::Dynamic, false, {0, 0, 0}, {0.5f, 1, 0.5f});
    rider.GetComponent<Rigidbody>()->SetVelocity({40, 0, 0});
    Step(10);
    EXPECT_EQ(Rec(post).enters, 1);
    EXPECT_EQ(Rec(post).exits, 1);
}

TEST_F(PhysicsTest, TeleportsAreNotSwept) {
    GameObject& gate = Box("gate", Kind::Static, true, {0, 0, 10}, {3, 2, 0.2f});
    GameObject& note = Box("note", Kind::Kinematic, false, {0, 0, 0}, {0.6f, 0.1f, 0.3f});
    Step();
    note.transform().SetPosition({0, 0, 10.f + PhysicsWorld::kMaximumSweep + 1.f});
    Step(2);
    EXPECT_EQ(Rec(gate).enters, 0);
}

}  // namespace
