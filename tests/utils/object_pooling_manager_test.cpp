// The tagged pool: what it builds when first enabled, the order it hands
// copies out in, and what it does with tags it has no pool for.
#include <gtest/gtest.h>

#include <ostream>

#include <glm/gtc/quaternion.hpp>

#include "platform/engine/transform.hpp"
#include "pool_fixture.hpp"

namespace pooltest {
namespace {

// A quarter turn about the y axis. Unlike the identity, it shows up a hand-out that forgets to set
// the rotation.
const glm::quat kTurned = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));

TEST_F(PoolTest, FirstEnableBuildsInactiveNamedCopiesUnderAHolderPerTag) {
    platform::GameObject& wall = MakeWallTemplate();
    // Away from the origin, so that copies placed at zero could be told from copies that kept the
    // template's placement.
    wall.transform().SetPosition({0, 0, 5});
    platform::GameObject& coin = MakeWallTemplate("Coin");
    // Left inactive, so the manager can be moved before the first enable builds the pools.
    ObjectPoolingManager& m = MakeManager(
        {Entry(PoolObjectTag::CASH, &wall, 3), Entry(PoolObjectTag::GOLD_PARTICAL, &coin, 2)}, "Pools", false);
    // With the manager at x = 10, a holder attached by its local placement would end up at x = 10
    // too. Finding it at the world origin below shows that attaching keeps the world placement.
    m.transform().SetPosition({10, 0, 0});
    m.gameObject().SetActive(true);

    platform::GameObject& pools = m.gameObject();
    ASSERT_EQ(ChildNames(pools), (std::vector<std::string>{"CASH Pooled Object Parent",
                                                            "GOLD_PARTICAL Pooled Object Parent"}));
    platform::GameObject& cash = pools.transform().GetChild(0)->gameObject();
    platform::GameObject& gold = pools.transform().GetChild(1)->gameObject();
    EXPECT_EQ(m.parentObj, &gold) << "parentObj is the holder made last";
    EXPECT_EQ(ChildNames(cash), (std::vector<std::string>{"Wall 0", "Wall 1", "Wall 2"}));
    // The second template is called "Coin", yet its copies are "Wall 0" and "Wall 1": the name
    // does not follow the template, and the numbering starts again in every pool.
    EXPECT_EQ(ChildNames(gold), (std::vector<std::string>{"Wall 0", "Wall 1"}));
    EXPECT_EQ(cash.transform().position(), glm::vec3(0)) << "a holder keeps the world placement it was made with";
    for (platform::Transform* c : cash.transform().children()) {
        EXPECT_FALSE(c->gameObject().activeSelf());
        EXPECT_EQ(c->position(), glm::vec3(0, 0, 5)) << "copies keep the template's world placement";
        EXPECT_NE(c->gameObject().GetComponent<PooledObject>(), nullptr);
    }
    ASSERT_EQ(m.poolDictionary.size(), 2u);
    EXPECT_EQ(m.poolDictionary.at(PoolObjectTag::CASH).Count(), 3u);
    // The dictionary refers to the very objects under the holder, in child order, so the first
    // slot is "Wall 0".
    EXPECT_EQ(m.poolDictionary.at(PoolObjectTag::CASH).At(0), &cash.transform().GetChild(0)->gameObject());
    EXPECT_EQ(ObjectPoolingManager::current(), &m);
    EXPECT_TRUE(LogLines().empty());
}

// The build is bound to the first enable, not to creation. After that the component's switch, the
// object's switch and a direct CreatePool call all leave the existing pools as they are.
TEST_F(PoolTest, BuildsAtTheFirstEnableOnlyAndNeverAgain) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 2)}, "Pools", false);
    EXPECT_EQ(m.gameObject().transform().childCount(), 0) << "nothing is made before the manager is enabled";
    m.gameObject().SetActive(true);
    EXPECT_EQ(m.gameObject().transform().childCount(), 1);
    m.SetEnabled(false);
    m.SetEnabled(true);
    m.gameObject().SetActive(false);
    m.gameObject().SetActive(true);
    // Even called by hand it must not build again, as that would add a second holder and more
    // copies.
    m.CreatePool();
    EXPECT_EQ(m.gameObject().transform().childCount(), 1);
    EXPECT_EQ(m.poolDictionary.at(PoolObjectTag::CASH).Count(), 2u);
}

// Hand-out order does not depend on what the copies went through in between.
struct OrderCase {
    const char* name;
    // What happens to a copy after its hand-out and before the next one.
    enum { LeftActive, RetiredAtOnce, SwitchedOffByOthers, RetiredEveryOther } between;
};
// GoogleTest prints a parameter through this operator in its messages, where it would otherwise
// dump the bytes of the struct.
std::ostream& operator<<(std::ostream& o, const OrderCase& c) { return o << c.name; }
class HandOutOrderTest : public PoolTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(HandOutOrderTest, RotatesWall0Wall1Wall2Wall0WhateverTheirState) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 3)});
    std::vector<std::string> names;
    // Seven hand-outs from three copies make two full rounds and one more, so the order is seen to
    // wrap twice.
    for (int i = 0; i < 7; ++i) {
        // Different on every turn, so a copy handed out again has to be moved and cannot pass with
        // its old position.
        const glm::vec3 at(float(i), 0.f, 2.f * float(i));
        platform::GameObject* go = m.SpawnFromPool(PoolObjectTag::CASH, at, kTurned);
        ASSERT_NE(go, nullptr);
        names.push_back(go->name);
        EXPECT_TRUE(go->activeSelf());
        EXPECT_EQ(go->transform().position(), at);
        // The dot product of two unit quaternions is 1 when they are the same rotation with the
        // same sign; the tolerance allows for float rounding.
        EXPECT_NEAR(glm::dot(go->transform().rotation(), kTurned), 1.f, 1e-5f);
        switch (GetParam().between) {
            case OrderCase::LeftActive: break;
            case OrderCase::RetiredAtOnce: go->GetComponent<PooledObject>()->DestroyMySelf(0.f); break;
            case OrderCase::SwitchedOffByOthers: go->SetActive(false); break;
            case OrderCase::RetiredEveryOther:
                // Retires the copies of turns 0, 2, 4 and 6, so later turns meet a mix: on turn 3
                // "Wall 0" is off, on turn 4 "Wall 1" is still on from turn 1. A pool that
                // preferred inactive copies would break the order here.
                if (i % 2 == 0) go->GetComponent<PooledObject>()->DestroyMySelf(0.f);
                break;
        }
        // Lets a retirement with no delay take effect before the next hand-out.
        Frames(1);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Wall 0", "Wall 1", "Wall 2", "Wall 0", "Wall 1", "Wall 2", "Wall 0"}));
    EXPECT_EQ(m.poolDictionary.at(PoolObjectTag::CASH).Count(), 3u) << "the pool never grows or shrinks";
    // The holder is counted as well as the pool, since a copy made on demand could hang there
    // without being in the queue.
    EXPECT_EQ(m.gameObject().transform().GetChild(0)->childCount(), 3);
}

INSTANTIATE_TEST_SUITE_P(States, HandOutOrderTest,
                         ::testing::Values(OrderCase{"LeftActive", OrderCase::LeftActive},
                                           OrderCase{"RetiredAtOnce", OrderCase::RetiredAtOnce},
                                           OrderCase{"SwitchedOffByOthers", OrderCase::SwitchedOffByOthers},
                                           OrderCase{"RetiredEveryOther", OrderCase::RetiredEveryOther}),
                         [](const auto& info) { return std::string(info.param.name); });

// A pool of two asked three times does not grow or refuse: the third request takes the oldest copy
// from whoever holds it. Callers therefore cannot count on keeping a copy once the pool has gone
// round.
TEST_F(PoolTest, ACopyInUseWhenItsTurnComesIsTakenOverAndReportedAsReused) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 2)});
    platform::GameObject* first = m.SpawnFromPool(PoolObjectTag::CASH, {1, 0, 0}, glm::quat(1, 0, 0, 0));
    m.SpawnFromPool(PoolObjectTag::CASH, {2, 0, 0}, glm::quat(1, 0, 0, 0));
    platform::GameObject* again = m.SpawnFromPool(PoolObjectTag::CASH, {3, 0, 0}, glm::quat(1, 0, 0, 0));
    ASSERT_EQ(again, first);
    EXPECT_EQ(again->transform().position(), glm::vec3(3, 0, 0));
    // The use handlers are raised on every hand-out, including one that takes over a copy still
    // active. Set-up that must happen per use belongs there and not in OnEnable, which does not
    // run again for such a copy.
    EXPECT_EQ(again->GetComponent<PoolProbe>()->uses, 2);
    EXPECT_EQ(again->GetComponent<PoolProbe>()->enables, 2)
        << "enabled when copied, then once by the first hand-out: it was never switched off after that";
}

TEST_F(PoolTest, ACopyIsPlacedBeforeItIsSwitchedOnAndToldOfItsReuseOnceOn) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 1)});
    platform::GameObject* copy = m.SpawnFromPool(PoolObjectTag::CASH, {4, 0, 2}, glm::quat(1, 0, 0, 0));
    ASSERT_NE(copy, nullptr);
    const PoolProbe& probe = *copy->GetComponent<PoolProbe>();
    EXPECT_EQ(probe.enabledAt, glm::vec3(4, 0, 2)) << "its OnEnable sees where it is handed out";
    EXPECT_TRUE(probe.activeWhenUsed);
}

TEST_F(PoolTest, EachCopyRaisesItsOwnBoundHandlers) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 2)});
    platform::GameObject* a = m.SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0));
    platform::GameObject* b = m.SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0));
    // The third request comes back to the first copy, which makes the counts differ: 2 for a, 1
    // for b. A handler shared between the copies would give one probe all three.
    m.SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0));
    EXPECT_EQ(a->GetComponent<PoolProbe>()->uses, 2);
    EXPECT_EQ(b->GetComponent<PoolProbe>()->uses, 1);
    EXPECT_EQ(wall.GetComponent<PoolProbe>()->uses, 0) << "the template's own probe is never called";
}

// Tags the pool has no live copy for: a log line, nothing handed out, and
// the other pools go on in their order.
struct MissingCase {
    const char* name;
    // A function and not a ready list, because the template it refers to is created by each test
    // in its own engine and does not exist yet when the table is built.
    std::vector<ObjectPoolingManager::Pool> (*pools)(platform::GameObject& wall);
    PoolObjectTag asked;
    // The whole log line, level prefix included.
    const char* line;
};
std::ostream& operator<<(std::ostream& o, const MissingCase& c) { return o << c.name; }
class MissingPoolTest : public PoolTest, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingPoolTest, LogsOneLineAndHandsOutNothing) {
    const MissingCase& c = GetParam();
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager(c.pools(wall));
    platform::GameObject* cashFirst = nullptr;
    // Some rows have no CASH pool at all, so the tag's presence is checked before its pool is
    // read. Those rows skip the order check at the end.
    if (m.poolDictionary.count(PoolObjectTag::CASH) && m.poolDictionary.at(PoolObjectTag::CASH).Count() > 0)
        cashFirst = m.poolDictionary.at(PoolObjectTag::CASH).At(0).Get();
    // Taken before the request, to show that a missing pool is not made on demand.
    const size_t children = m.gameObject().transform().childCount();

    EXPECT_EQ(m.SpawnFromPool(c.asked, {1, 2, 3}, glm::quat(1, 0, 0, 0)), nullptr);
    // Compares the complete log, so a second line, or one written during the build, fails too.
    EXPECT_EQ(LogLines(), std::vector<std::string>{c.line});
    EXPECT_EQ(static_cast<size_t>(m.gameObject().transform().childCount()), children);
    if (cashFirst) {
        EXPECT_FALSE(cashFirst->activeSelf());
        // The copy that was first before the failed request is still the next one out: a failure
        // in one pool does not advance another.
        EXPECT_EQ(m.SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0)), cashFirst)
            << "the order of the other pools is untouched";
    }
}

// Two answers are told apart. "not Found" means the manager has no entry for the tag; "is empty"
// means the entry exists but holds no copies, be it through size 0, a negative size such as -4, or
// a missing template with size 3.
INSTANTIATE_TEST_SUITE_P(
    Tags, MissingPoolTest,
    ::testing::Values(
        MissingCase{"NoEntryForTheTag",
                    [](platform::GameObject& w) {
                        return std::vector<ObjectPoolingManager::Pool>{Entry(PoolObjectTag::CASH, &w, 2)};
                    },
                    PoolObjectTag::GEM_PARITCAL, "info: Pool With the GEM_PARITCAL is not Found"},
        MissingCase{"NoPoolsAtAll", [](platform::GameObject&) { return std::vector<ObjectPoolingManager::Pool>{}; },
                    PoolObjectTag::CURRNECY, "info: Pool With the CURRNECY is not Found"},
        MissingCase{"SizeZero",
                    [](platform::GameObject& w) {
                        return std::vector<ObjectPoolingManager::Pool>{
                            Entry(PoolObjectTag::CASH, &w, 1),
                            Entry(PoolObjectTag::MONEY_PARTICAL, &w, 0)};
                    },
                    PoolObjectTag::MONEY_PARTICAL, "info: Pool With the MONEY_PARTICAL is empty"},
        MissingCase{"NegativeSize",
                    [](platform::GameObject& w) {
                        return std::vector<ObjectPoolingManager::Pool>{
                            Entry(PoolObjectTag::GOLD_PARTICAL, &w, -4)};
                    },
                    PoolObjectTag::GOLD_PARTICAL, "info: Pool With the GOLD_PARTICAL is empty"},
        MissingCase{"NoTemplate",
                    [](platform::GameObject& w) {
                        return std::vector<ObjectPoolingManager::Pool>{
                            Entry(PoolObjectTag::CASH, &w, 1),
                            Entry(PoolObjectTag::GEM_PARITCAL, nullptr, 3)};
                    },
                    PoolObjectTag::GEM_PARITCAL, "info: Pool With the GEM_PARITCAL is empty"}),
    [](const auto& info) { return std::string(info.param.name); });

// The holder does not depend on the template, so a tag without copies still has its place in the
// hierarchy, empty.
TEST_F(PoolTest, AHolderIsMadeEvenForAPoolThatGetsNoCopies) {
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, nullptr, 3)});
    ASSERT_EQ(ChildNames(m.gameObject()), std::vector<std::string>{"CASH Pooled Object Parent"});
    EXPECT_EQ(m.gameObject().transform().GetChild(0)->childCount(), 0);
}

TEST_F(PoolTest, DuplicateTagStopsTheBuildAndKeepsTheEarlierPools) {
    platform::GameObject& wall = MakeWallTemplate();
    // The third entry repeats the tag of the first. The fourth is valid in itself and stands there
    // to show that the build stops and does not merely skip the duplicate.
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 2), Entry(PoolObjectTag::GOLD_PARTICAL, &wall, 1),
                                           Entry(PoolObjectTag::CASH, &wall, 5), Entry(PoolObjectTag::GEM_PARITCAL, &wall, 1)});
    const auto errors = LinesWith("error: ");
    ASSERT_EQ(errors.size(), 1u);
    // The message gives the entry's index counted from 0, so the repeated entry is pools[2], along
    // with its tag.
    EXPECT_NE(errors[0].find("pools[2]"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("CASH"), std::string::npos) << errors[0];
    EXPECT_EQ(ChildNames(m.gameObject()), (std::vector<std::string>{"CASH Pooled Object Parent",
                                                                    "GOLD_PARTICAL Pooled Object Parent"}))
        << "nothing is made for the rejected entry or after it";
    EXPECT_EQ(m.poolDictionary.at(PoolObjectTag::CASH).Count(), 2u) << "the first entry of a tag is kept";

    EXPECT_EQ(m.SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0))->name, "Wall 0");
    EXPECT_EQ(m.SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0))->name, "Wall 1");
    // Coming back to "Wall 0" on the third request proves that two copies rotate, without the five
    // of the rejected entry added.
    EXPECT_EQ(m.SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0))->name, "Wall 0");
    EXPECT_NE(m.SpawnFromPool(PoolObjectTag::GOLD_PARTICAL, {}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(m.SpawnFromPool(PoolObjectTag::GEM_PARITCAL, {}, glm::quat(1, 0, 0, 0)), nullptr);
    // "not Found" and not "is empty", because the build never reached this entry and the tag was
    // not registered.
    EXPECT_EQ(LinesWith("info: ").back(), "info: Pool With the GEM_PARITCAL is not Found");
}

TEST_F(PoolTest, ADestroyedCopyIsPassedOverAndKeepsItsPlace) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 3)});
    platform::GameObject& holder = m.gameObject().transform().GetChild(0)->gameObject();
    // Destroys "Wall 1", the middle copy, so the rotation has to step over a gap and not just a
    // missing end.
    engine.DestroyImmediate(&holder.transform().GetChild(1)->gameObject());
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i) names.push_back(m.SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0))->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Wall 0", "Wall 2", "Wall 0", "Wall 2"}));
    // The dead slot still counts: Count gives the number of places, not of live copies.
    EXPECT_EQ(m.poolDictionary.at(PoolObjectTag::CASH).Count(), 3u);

    // Takes the remaining copies with it, as they are its children. The pool itself stays
    // registered, hence the "is empty" answer below; the search for a live copy also has to end
    // when there is none.
    engine.DestroyImmediate(&holder);
    EXPECT_EQ(m.SpawnFromPool(PoolObjectTag::CASH, {}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(LogLines().back(), "info: Pool With the CASH is empty");
}

// A twin generator with the same seed predicts every choice. This holds as long as a random spawn
// draws exactly one number over the same range, so an extra draw anywhere in it would put the two
// out of step.
TEST_F(PoolTest, RandomSpawnDrawsAnEntryFromTheEngineRandomNumbers) {
    platform::GameObject& wall = MakeWallTemplate();
    ObjectPoolingManager& m = MakeManager({Entry(PoolObjectTag::CASH, &wall, 4), Entry(PoolObjectTag::GOLD_PARTICAL, &wall, 4),
                                           Entry(PoolObjectTag::GEM_PARITCAL, &wall, 4)});
    engine.random().InitState(2024u);
    platform::Random same(2024u);
    const PoolObjectTag byEntry[] = {PoolObjectTag::CASH, PoolObjectTag::GOLD_PARTICAL, PoolObjectTag::GEM_PARITCAL};
    int seen[3] = {0, 0, 0};
    for (int i = 0; i < 30; ++i) {
        // The upper bound is exclusive, giving 0, 1 or 2, which index the entries in the order
        // they were listed.
        const int entry = same.Range(0, 3);
        ++seen[entry];
        platform::GameObject* go = m.SpawnRandomFromPool({0, 0, float(i)}, glm::quat(1, 0, 0, 0));
        ASSERT_NE(go, nullptr);
        // The copies of all three pools have the same names, so the holder above a copy is what
        // tells which pool it came from.
        EXPECT_EQ(go->transform().parent()->gameObject().name, ToString(byEntry[entry]) + " Pooled Object Parent");
        EXPECT_EQ(go->transform().position(), glm::vec3(0, 0, float(i)));
    }
    // The product is zero as soon as one of the counts is zero.
    EXPECT_GT(seen[0] * seen[1] * seen[2], 0) << "every entry came up in 30 draws";
}

TEST_F(PoolTest, RandomSpawnWithoutPoolsLogsAndDrawsNothing) {
    ObjectPoolingManager& m = MakeManager({});
    engine.random().InitState(7u);
    EXPECT_EQ(m.SpawnRandomFromPool({}, glm::quat(1, 0, 0, 0)), nullptr);
    EXPECT_EQ(LogLines(), std::vector<std::string>{"info: Pools list is empty: nothing to spawn"});
    // With the same seed both generators give the same first number. Had the failed spawn drawn
    // one, the engine's would be a step ahead and its next number would be compared with the fresh
    // one's first.
    platform::Random fresh(7u);
    EXPECT_EQ(engine.random().Range(0, 1000000), fresh.Range(0, 1000000)) << "no number was drawn";
}

}  // namespace
}  // namespace pooltest
