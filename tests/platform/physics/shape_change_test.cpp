// Sizes and centres of colliders changed at run time take effect at the next
// step, with no help from the transform: a trigger grown over the rider
// reports an enter, shrunk away from it an exit.
#include "physics_fixture.hpp"

using namespace platform;
using namespace physics_test;

namespace {

enum class Shape { Box, Sphere };

struct ShapeChangeRow {
    const char* name;
    Kind growerKind;
    bool growerTrigger;  // the other side is the opposite, so that the pair reports
    Kind otherKind;
    Shape shape;
    // Changes the grower's collider so that it reaches x = 3 (true) or back to
    // its rest shape of half width 0.5 around the origin (false).
    void (*reach)(Collider&, bool over);
};

void GrowBox(Collider& c, bool over) { static_cast<BoxCollider&>(c).size = over ? glm::vec3(7.f, 1.f, 1.f) : glm::vec3(1.f); }
void ShiftBox(Collider& c, bool over) { c.center = over ? glm::vec3(3.f, 0.f, 0.f) : glm::vec3(0.f); }
void GrowSphere(Collider& c, bool over) { static_cast<SphereCollider&>(c).radius = over ? 3.f : 0.5f; }
void ShiftSphere(Collider& c, bool over) { c.center = over ? glm::vec3(3.f, 0.f, 0.f) : glm::vec3(0.f); }

std::string RowName(const ::testing::TestParamInfo<ShapeChangeRow>& i) { return i.param.name; }

class ShapeChangeTest : public PhysicsTest, public ::testing::WithParamInterface<ShapeChangeRow> {
protected:
    // The grower at the origin with a unit box or a sphere of radius 0.5.
    GameObject& Grower(const ShapeChangeRow& r) {
        GameObject& go = engine.CreateGameObject("grower");
        Collider* c = nullptr;
        if (r.shape == Shape::Box) c = go.AddComponent<BoxCollider>();
        else c = go.AddComponent<SphereCollider>();
        c->isTrigger = r.growerTrigger;
        if (r.growerKind != Kind::Static) {
            auto* rb = go.AddComponent<Rigidbody>();
            rb->SetKinematic(r.growerKind == Kind::Kinematic);
            rb->SetUseGravity(false);
        }
        go.AddComponent<Recorder>();
        return go;
    }
};

TEST_P(ShapeChangeTest, ReachesOverTheOtherWithoutMoving) {
    const ShapeChangeRow& r = GetParam();
    GameObject& grower = Grower(r);
    // A thin box whose near face is at x = 2.6: touched only by the changed shape.
    GameObject& rider = Box("rider", r.otherKind, !r.growerTrigger, {3.f, 0.f, 0.f}, {0.8f, 0.8f, 0.8f});
    Collider& c = *grower.GetComponent<Collider>();
    Step(3);
    ASSERT_TRUE(Journal().empty());

    r.reach(c, true);
    Step();
    EXPECT_EQ(Count("grower+rider"), 1);
    EXPECT_EQ(Count("rider+grower"), 1);
    EXPECT_TRUE(world->IsTouching(c, *rider.GetComponent<Collider>()));
    EXPECT_EQ(grower.transform().position(), glm::vec3(0.f)) << "the shape changed, the object did not move";

    r.reach(c, false);
    // A moved centre of a moving part is swept like any motion, and a sweep
    // that starts on the rider counts as touching for that step.
    Step(2);
    EXPECT_EQ(Count("grower-rider"), 1);
    EXPECT_EQ(Count("rider-grower"), 1);
    EXPECT_FALSE(world->IsTouching(c, *rider.GetComponent<Collider>()));

    Step(3);
    EXPECT_EQ(Rec(grower).enters, 1) << "no second enter";
    EXPECT_EQ(Rec(grower).exits, 1);
}

constexpr Kind S = Kind::Static, K = Kind::Kinematic, D = Kind::Dynamic;
INSTANTIATE_TEST_SUITE_P(
    Changes, ShapeChangeTest,
    ::testing::Values(
        // A static trigger (a gate, a cash machine) grown over a kinematic rider.
        ShapeChangeRow{"StaticTriggerBoxSize", S, true, K, Shape::Box, GrowBox},
        ShapeChangeRow{"StaticTriggerBoxCenter", S, true, K, Shape::Box, ShiftBox},
        ShapeChangeRow{"StaticTriggerSphereRadius", S, true, K, Shape::Sphere, GrowSphere},
        ShapeChangeRow{"StaticTriggerSphereCenter", S, true, K, Shape::Sphere, ShiftSphere},
        // A kinematic trigger grown over a static solid.
        ShapeChangeRow{"KinematicTriggerBoxSize", K, true, S, Shape::Box, GrowBox},
        ShapeChangeRow{"KinematicTriggerBoxCenter", K, true, S, Shape::Box, ShiftBox},
        ShapeChangeRow{"KinematicTriggerSphereRadius", K, true, S, Shape::Sphere, GrowSphere},
        // A trigger on a dynamic body is moved like a kinematic one.
        ShapeChangeRow{"DynamicTriggerBoxSize", D, true, S, Shape::Box, GrowBox},
        ShapeChangeRow{"DynamicTriggerSphereCenter", D, true, S, Shape::Sphere, ShiftSphere},
        // The solid shape of a dynamic body (part of its compound) grown into a static trigger.
        ShapeChangeRow{"DynamicSolidBoxSize", D, false, S, Shape::Box, GrowBox},
        ShapeChangeRow{"DynamicSolidBoxCenter", D, false, S, Shape::Box, ShiftBox},
        ShapeChangeRow{"DynamicSolidSphereRadius", D, false, S, Shape::Sphere, GrowSphere},
        ShapeChangeRow{"DynamicSolidSphereCenter", D, false, S, Shape::Sphere, ShiftSphere}),
    RowName);

// A collider on a child object of a dynamic body, grown while the body rests.
TEST_F(PhysicsTest, ChildColliderOfARestingBodyGrowsOverATrigger) {
    GameObject& body = engine.CreateGameObject("body");
    auto* rb = body.AddComponent<Rigidbody>();
    rb->SetUseGravity(false);
    GameObject& child = engine.CreateGameObject("child");
    child.transform().SetParent(&body.transform(), false);
    auto* box = child.AddComponent<BoxCollider>();
    child.AddComponent<Recorder>();
    GameObject& gate = Box("gate", Kind::Static, true, {3.f, 0.f, 0.f}, {0.8f, 0.8f, 0.8f});
    Step(3);
    ASSERT_TRUE(Journal().empty());
    box->size = {7.f, 1.f, 1.f};
    Step();
    EXPECT_EQ(Count("gate+child"), 1);
    box->size = glm::vec3(1.f);
    Step();
    EXPECT_EQ(Count("gate-child"), 1);
    EXPECT_EQ(Rec(gate).enters, 1);
}

}  // namespace
