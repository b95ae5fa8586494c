// Singleton<T>: lookup of the scene's instance, creation of a surviving one,
// scene loads and the quitting warning.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/dp_manager.hpp"
#include "core/ex_time_manager.hpp"
#include "run/ex_game_manager.hpp"
#include "support/game_test.hpp"

namespace {

// Exercises Instance() in its three outcomes: it finds a component in the scene, creates one of
// its own, or returns null once the class has been told of quitting. The tests tell found from
// created by the object's name and by PlayerSpeed, which is 8 on a created DPManager and another
// number on those placed in scenes. A found instance goes with its scene, while a created one
// lives in the scene that loads leave alone. The last two tests turn to what the time manager
// brings with it, the frame rate and the timers.
class SingletonTest : public support::GameTest {
protected:
    // A scene holding one DPManager whose PlayerSpeed is `speed` (0: none).
    int AddSceneWithDP(int speed) {
        // Captures speed by value because the builder runs when the scene is loaded, after this
        // function has returned. The returned number is what LoadScene takes.
        return engine.scenes().AddScene("scene", [speed](platform::SceneBuildContext& ctx) {
            platform::GameObject& go = ctx.engine.CreateGameObject("DP");
            if (speed != 0) go.AddComponent<DPManager>()->PlayerSpeed = speed;
            return platform::BuildStatus::Done;
        });
    }
};

TEST_F(SingletonTest, CreatesNamedInstanceWithDefaultsThatSurvivesLoads) {
    // The next scene holds no DPManager, so after the load only the surviving instance can be
    // returned.
    const int next = AddSceneWithDP(0);
    DPManager* dp = DPManager::Instance();
    ASSERT_NE(dp, nullptr);
    EXPECT_EQ(dp->gameObject().name, "DPManager (Singleton)");
    EXPECT_EQ(dp->gameObject().scene(), platform::kDontDestroyOnLoadScene);
    EXPECT_EQ(dp->PlayerSensivity, 800);
    EXPECT_EQ(dp->PlayerSpeed, 8);
    EXPECT_FLOAT_EQ(dp->IncomeValue, 1.f);

    // Held as a Ref so that the test can ask after the load whether the component still exists
    // before using it.
    const platform::Ref<DPManager> before(dp);
    ASSERT_TRUE(engine.scenes().LoadScene(next));
    ASSERT_TRUE(before);
    EXPECT_EQ(DPManager::Instance(), before.Get());
}

TEST_F(SingletonTest, CreatedInstanceKeepsBeingReturnedOverASceneOfItsOwn) {
    DPManager* created = DPManager::Instance();
    const int next = AddSceneWithDP(20);
    ASSERT_TRUE(engine.scenes().LoadScene(next));
    EXPECT_EQ(DPManager::Instance(), created);
    // Still the default 8: the loaded scene's own DPManager, with 20, does not replace the
    // instance already handed out.
    EXPECT_EQ(DPManager::Instance()->PlayerSpeed, 8);
}

TEST_F(SingletonTest, SceneInstanceGoesWithItsSceneAndTheNextIsFound) {
    platform::GameObject& go = engine.CreateGameObject("DP");
    go.AddComponent<DPManager>()->PlayerSpeed = 12;
    DPManager* first = DPManager::Instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->PlayerSpeed, 12);
    EXPECT_NE(first->gameObject().scene(), platform::kDontDestroyOnLoadScene);  // never marked to survive

    const int next = AddSceneWithDP(20);
    ASSERT_TRUE(engine.scenes().LoadScene(next));
    // The first pointer must not be used after the load, so the new instance is recognised by its
    // speed of 20 and not by comparing addresses.
    DPManager* second = DPManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->PlayerSpeed, 20);
    // Shows that the second instance came from the loaded scene and that none was created along
    // the way.
    EXPECT_EQ(engine.Find("DPManager (Singleton)"), nullptr);
}

TEST_F(SingletonTest, TwoInSceneAlwaysGivesTheSameOne) {
    engine.CreateGameObject("A").AddComponent<DPManager>()->PlayerSpeed = 1;
    engine.CreateGameObject("B").AddComponent<DPManager>()->PlayerSpeed = 2;
    DPManager* first = DPManager::Instance();
    ASSERT_NE(first, nullptr);
    for (int i = 0; i < 5; ++i) {
        Frames(1);
        EXPECT_EQ(DPManager::Instance(), first);
    }
    // The component added first is the one chosen, and the frames in between do not change that.
    EXPECT_EQ(first->PlayerSpeed, 1);
}

TEST_F(SingletonTest, InactiveInstanceIsNotFound) {
    platform::GameObject& hidden = engine.CreateGameObject("Hidden");
    hidden.AddComponent<DPManager>()->PlayerSpeed = 3;
    hidden.SetActive(false);
    DPManager* dp = DPManager::Instance();
    ASSERT_NE(dp, nullptr);
    // The default 8 and not the hidden component's 3: the lookup passes over inactive objects and
    // creates a new instance.
    EXPECT_EQ(dp->PlayerSpeed, 8);
    EXPECT_EQ(dp->gameObject().name, "DPManager (Singleton)");
}

TEST_F(SingletonTest, DestroyedInstanceCountsAsAbsent) {
    platform::GameObject& go = engine.CreateGameObject("DP");
    go.AddComponent<DPManager>();
    ASSERT_EQ(DPManager::Instance()->gameObject().name, "DP");
    engine.Destroy(go);
    // A frame separates Destroy from the lookup, so the case covers an object that is already
    // gone.
    Frames(1);
    DPManager* again = DPManager::Instance();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->gameObject().name, "DPManager (Singleton)");
}

// Tools and tests run engines one inside another; the instance an older
// engine handed out (still alive under the newer one) is as absent as a
// destroyed one.
TEST_F(SingletonTest, AnInstanceOfAnotherEngineIsNeverHandedOut) {
    engine.CreateGameObject("DP").AddComponent<DPManager>()->PlayerSpeed = 12;
    DPManager* outer = DPManager::Instance();
    ASSERT_NE(outer, nullptr);
    {
        // While this engine lives, Instance() works on it and not on the outer one. The pointer
        // created is valid only inside this block.
        platform::Engine inner;
        DPManager* created = DPManager::Instance();
        ASSERT_NE(created, nullptr);
        EXPECT_NE(created, outer);
        EXPECT_EQ(&created->gameObject().engine(), &inner);
        EXPECT_EQ(created->PlayerSpeed, 8);
        EXPECT_EQ(DPManager::Instance(), created);
    }
    // The inner engine's instance went with it; the outer scene's is found again.
    EXPECT_EQ(DPManager::Instance(), outer);
}

TEST_F(SingletonTest, EachClassHasItsOwnInstance) {
    DPManager* dp = DPManager::Instance();
    EX_TimeManager* tm = EX_TimeManager::Instance();
    EX_GameManager* gm = EX_GameManager::Instance();
    // Stops here if one of them is null, since the lines below dereference all three.
    ASSERT_TRUE(dp && tm && gm);
    EXPECT_EQ(tm->gameObject().name, "EX_TimeManager (Singleton)");
    EXPECT_EQ(gm->gameObject().name, "EX_GameManager (Singleton)");
    EXPECT_NE(&dp->gameObject(), &tm->gameObject());
}

TEST_F(SingletonTest, AfterQuitReturnsNullWithWarning) {
    engine.CreateGameObject("DP").AddComponent<DPManager>();
    ASSERT_NE(DPManager::Instance(), nullptr);
    engine.Quit();
    // Without the null, a lookup during shutdown would create a fresh object in an engine that is
    // quitting.
    EXPECT_EQ(DPManager::Instance(), nullptr);
    const auto lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "warning: [Singleton] Instance 'DPManager' already destroyed. Returning null."),
              lines.end());
    // Only the quitting class is affected: the other classes had no component to be told.
    EXPECT_NE(EX_TimeManager::Instance(), nullptr);
}

TEST_F(SingletonTest, QuitWarningNamesTheClass) {
    // Instance() is not called before Quit here, so a component hears of the quitting even when it
    // was never looked up.
    engine.CreateGameObject("TM").AddComponent<EX_TimeManager>();
    engine.Quit();
    EXPECT_EQ(EX_TimeManager::Instance(), nullptr);
    const auto lines = LogLines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "warning: [Singleton] Instance 'EX_TimeManager' already destroyed. Returning null."),
              lines.end());
}

TEST_F(SingletonTest, TimeManagerSetsSixtyFramesAtCreation) {
    EXPECT_EQ(engine.time().targetFrameRate, -1);
    // Called only for its side effect: creating the manager raises the target from -1 to 60.
    EX_TimeManager::Instance();
    EXPECT_EQ(engine.time().targetFrameRate, 60);
}

TEST_F(SingletonTest, TimerOnTheTimeManagerFiresAfterItsDuration) {
    // Counters and not flags, so that a timer firing twice would show as 2. At 1/60 s a frame,
    // 0.25 s falls on frame 15 and 0.5 s on frame 30; the checks stand one frame to either side,
    // which leaves room for float sums.
    int fired = 0;
    time_manager_timer::ToOrigin(0.5f).OnComplete([&] { ++fired; });
    int axisFired = 0;
    time_manager_timer::AlongAxis(1, 0.25f).OnComplete([&] { ++axisFired; });
    Frames(14);  // 0.233 s
    EXPECT_EQ(axisFired, 0);
    Frames(2);  // 0.267 s
    EXPECT_EQ(axisFired, 1);
    Frames(13);  // 0.483 s
    EXPECT_EQ(fired, 0);
    Frames(2);  // 0.517 s
    EXPECT_EQ(fired, 1);
}

}  // namespace
