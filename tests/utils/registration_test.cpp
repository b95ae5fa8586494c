// One registered manager at a time: a second one created while the first
// lives is reported and removed; the first stays in `current()`.
#include <gtest/gtest.h>

#include "pool_fixture.hpp"

namespace pooltest {
namespace {

// The two managers have different tags and sizes, so a pool built by the second would show up as
// children of its object.
TEST_F(PoolTest, ASecondManagerIsReportedRemovedAndBuildsNothing) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& first = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)}, "First");
    ObjectPoolingManager& second = MakeManager({Entry(PoolObjectTag::GOLD_PARTICAL, &wall, 2)}, "Second");
    // The object outlives its component, so it is fetched now; after the frame below, `second`
    // itself may no longer be touched and only the Ref can tell that it is gone.
    platform::GameObject& secondObject = second.gameObject();
    const platform::Ref<ObjectPoolingManager> secondRef(second);

    // The whole log is compared, so an extra line fails the test just as a missing one does.
    EXPECT_EQ(LogLines(), std::vector<std::string>{"error: ObjectPoolingManager is Found in the Scene"});
    EXPECT_EQ(ObjectPoolingManager::current(), &first);
    EXPECT_EQ(secondObject.transform().childCount(), 0) << "the removed manager made no pool";
    Frames(1);
    EXPECT_FALSE(secondRef) << "the newcomer's component is removed";
    EXPECT_TRUE(engine.Find("Second")) << "its object stays";
    EXPECT_EQ(ObjectPoolingManager::current(), &first);
    EXPECT_NE(ObjectPoolingManager::current()->SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0)), nullptr);
}

TEST_F(PoolTest, AManagerMadeAfterTheRegisteredOneWentRegistersItself) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& first = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)}, "First");
    // Destroy takes effect with the frame that follows, hence the step before current() is
    // checked.
    engine.Destroy(first.gameObject());
    Frames(1);
    EXPECT_EQ(ObjectPoolingManager::current(), nullptr) << "current() never names a dead manager";

    ObjectPoolingManager& next = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)}, "Next");
    EXPECT_EQ(ObjectPoolingManager::current(), &next);
    EXPECT_TRUE(LinesWith("error: ").empty());
    EXPECT_EQ(next.gameObject().transform().childCount(), 1);
}

// current() is shared by all engines in the process. The inner scope ends the other engine without
// destroying its manager first, and that leftover must not make the next manager count as a second
// one.
TEST_F(PoolTest, AManagerLeftFromAnEngineThatIsGoneDoesNotCount) {
    {
        platform::Engine other;
        platform::GameObject& go = other.CreateGameObject("Old");
        go.AddComponent<ObjectPoolingManager>();
        EXPECT_NE(ObjectPoolingManager::current(), nullptr);
    }
    EXPECT_EQ(ObjectPoolingManager::current(), nullptr);
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)});
    EXPECT_EQ(ObjectPoolingManager::current(), &m);
    EXPECT_TRUE(LinesWith("error: ").empty());
}

TEST_F(PoolTest, ACopiedManagerKeepsTheConfigurationAndBuildsItsOwnPools) {
    platform::GameObject& wall = MakeWallTemplate();
    platform::GameObject& t = engine.CreateTemplate("PoolsTemplate");
    auto* config = t.AddComponent<ObjectPoolingManager>();
    // Set before Instantiate, so the copy starts out with its pools already configured.
    config->pools = {Entry(PoolObjectTag::CASH, &wall, 2)};
    platform::GameObject& copy = engine.Instantiate(t);
    auto* m = copy.GetComponent<ObjectPoolingManager>();
    ASSERT_NE(m, nullptr);
    // The manager on the template must not have registered, or the copy would have been turned
    // away as the second.
    EXPECT_EQ(ObjectPoolingManager::current(), m);
    // A pooled copy sits two levels below its manager: its parent is a holder object, and the
    // holder's parent is the manager's object.
    EXPECT_EQ(m->SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0))->transform().parent()->parent(),
              &copy.transform());
    EXPECT_EQ(t.transform().childCount(), 0) << "the template itself never builds";
}

}  // namespace
}  // namespace pooltest
