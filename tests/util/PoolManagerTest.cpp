// Object pools: creation per tick, hand-out order, release and warm pools.
#include "util/PoolManager.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "util/Log.h"

using Hearthwick::ObjectPool;
using Hearthwick::PoolManager;
using platform::GameObject;
using platform::GameObjectPtr;

namespace {

// Collects log text for the life of the object, with the info and warning channels open. The sink
// holds this, so the object must stay where it was built until its destructor removes the sink.
struct LogLines {
    std::vector<std::string> lines;
    LogLines() {
        platform::EngineLog::SetEcho(false);
        platform::EngineLog::SetSink([this](platform::LogLevel, std::string_view m) { lines.emplace_back(m); });
        GM::Log::isLogInfo = true;
        GM::Log::isLogWarning = true;
    }
    ~LogLines() {
        GM::Log::isLogInfo = false;
        GM::Log::isLogWarning = false;
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
    }
};

// Member order matters: the engine is built before the prefab and outlives it. TearDown runs
// before the members are destroyed, so the manager lets go of its pools while engine, prefab and
// log sink still exist.
class PoolTest : public ::testing::Test {
protected:
    void TearDown() override { PoolManager::DestroyInstance(); }
    PoolManager& pm() { return PoolManager::Instance(); }
    platform::Engine engine;
    GameObjectPtr prefab = GameObject::Create("Gem");
    LogLines log;
};

// A pool of ints whose factory counts up: the order of creation is visible in the items.
struct CountingPool {
    // Declared before the pool, because the factory increments it through this. That capture also
    // means a CountingPool must not be copied or moved.
    int made = 0;
    ObjectPool<int> pool{[this] { return ++made; }, 0};
};

TEST(ObjectPool, CreatesOneItemPerTickOnThreeTicksOutOfFour) {
    CountingPool c;
    c.pool.Warm(6);
    std::vector<int> madeAfterTick;
    for (int t = 0; t < 8; ++t) {
        c.pool.Update();
        madeAfterTick.push_back(c.made);
    }
    // Ticks 4 and 8 create nothing, so six queued items need seven ticks: 1, 2, 3, pause, 4, 5, 6.
    EXPECT_EQ(madeAfterTick, (std::vector<int>{1, 2, 3, 3, 4, 5, 6, 6}));
    EXPECT_EQ(c.pool.Count(), 6);
    EXPECT_EQ(c.pool.CountUsedItems(), 0);
}

TEST(ObjectPool, HandOutScansFromAfterTheLastSlotAndGrowsWhenAllAreUsed) {
    CountingPool c;
    c.pool.Warm(2);
    c.pool.Update();
    c.pool.Update();  // items 1 (slot 0) and 2 (slot 1)
    c.pool.Update();  // third tick of the cycle: nothing queued
    // Filled by the completions, so its order shows which slot was given out and its size shows
    // whether a completion has run yet.
    std::vector<int> got;
    auto take = [&](int item) {
        got.push_back(item);
        return item;
    };
    // The scan starts one past the last slot used, which is slot 0 at first, so slot 1 comes
    // before slot 0.
    c.pool.GetItemAsync(take);  // slot 1
    c.pool.GetItemAsync(take);  // slot 0
    EXPECT_EQ(got, (std::vector<int>{2, 1}));
    c.pool.GetItemAsync(take);  // a third slot, waiting for its item
    EXPECT_EQ(got.size(), 2u);
    // The new slot counts as a slot and as used from the moment of the request, although its item
    // does not exist yet.
    EXPECT_EQ(c.pool.Count(), 3);
    EXPECT_EQ(c.pool.CountUsedItems(), 3);
    c.pool.Update();  // the fourth tick of the cycle creates nothing
    EXPECT_EQ(got.size(), 2u);
    // The fifth tick opens a new cycle and creates item 3, which goes straight to the waiting
    // completion.
    c.pool.Update();
    EXPECT_EQ(got, (std::vector<int>{2, 1, 3}));
}

TEST(ObjectPool, ReleasedSlotIsHandedOutAgainAndUnknownItemsWarn) {
    LogLines log;
    CountingPool c;
    c.pool.Warm(1);
    c.pool.Update();
    int got = 0;
    c.pool.GetItemAsync([&](int i) { return got = i; });
    c.pool.Release(1);
    EXPECT_EQ(c.pool.CountUsedItems(), 0);
    // A released slot must drop its completion, otherwise captures of the former user would stay
    // alive inside the pool.
    EXPECT_EQ(c.pool.list[0]->func, nullptr);
    // Reset so that the next check can pass only if the completion runs again.
    got = 0;
    c.pool.GetItemAsync([&](int i) { return got = i; });
    EXPECT_EQ(got, 1);
    EXPECT_EQ(c.pool.Count(), 1);
    // The pool never made 42, so the release changes no slot and only logs. The text says "item"
    // because an int has no name to print.
    c.pool.Release(42);
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "This object pool does not contain the item provided: item");
}

TEST(ObjectPool, AFailingCompletionDoesNotCreateTheSameSlotTwice) {
    CountingPool c;
    // There is no warmed slot, so the request adds one and its completion runs inside Update,
    // where the exception surfaces.
    c.pool.GetItemAsync([](int) -> int { throw std::runtime_error("completion failed"); });
    EXPECT_THROW(c.pool.Update(), std::runtime_error);
    // Two more ticks fall in the creating part of the cycle, so a slot left in the queue by the
    // exception would be built again and raise made to 2.
    c.pool.Update();
    c.pool.Update();
    EXPECT_EQ(c.made, 1);
    EXPECT_TRUE(c.pool.queue.empty());
}

TEST_F(PoolTest, WarmPoolCreatesClonesOnTheFirstThreeTicks) {
    pm().WarmPool(prefab, 3);
    auto pool = pm().PoolOf(prefab);
    ASSERT_NE(pool, nullptr);
    // The size of lookup stands for the number of clones made so far, since slots still waiting
    // have no entry there.
    std::vector<size_t> created;
    for (int t = 0; t < 4; ++t) {
        pm().Update();
        created.push_back(pool->lookup.size());
    }
    EXPECT_EQ(created, (std::vector<size_t>{1, 2, 3, 3}));
    // A fresh clone keeps the template's placement and active state until it is handed out.
    EXPECT_EQ(pool->list[0]->Item()->name, "Gem(Clone)");
    EXPECT_TRUE(pool->list[0]->Item()->activeSelf());
}

TEST_F(PoolTest, SpawnWithoutPoolCompletesInTheFirstTickWithTheActivatedClone) {
    // With an inactive template, an active clone proves that handing out does the activation and
    // that the state was not simply copied.
    prefab->SetActive(false);
    GameObjectPtr got;
    pm().SpawnObjectAsync(prefab, [&](GameObjectPtr c) { return got = c; });
    // Even a first spawn does not clone within the call. It only makes a pool with one waiting
    // slot, and the next tick does the work.
    EXPECT_EQ(got, nullptr);
    ASSERT_NE(pm().PoolOf(prefab), nullptr);
    EXPECT_EQ(pm().PoolOf(prefab)->Count(), 1);
    pm().Update();
    ASSERT_NE(got, nullptr);
    EXPECT_TRUE(got->activeSelf());
    EXPECT_EQ(pm().instanceLookup.count(got), 1u);
}

TEST_F(PoolTest, ReleaseThenSpawnReusesTheCloneAndABusySlotAddsOne) {
    GameObjectPtr first, second;
    pm().SpawnObjectAsync(prefab, [&](GameObjectPtr c) { return first = c; });
    pm().Update();
    ASSERT_NE(first, nullptr);
    pm().ReleaseObject(first);
    EXPECT_FALSE(first->activeSelf());
    // instanceLookup tracks just the clones in use, so a release removes the entry and a second
    // release would find no pool.
    EXPECT_EQ(pm().instanceLookup.count(first), 0u);
    pm().SpawnObjectAsync(prefab, [&](GameObjectPtr c) { return second = c; });
    // The completion ran inside the spawn call, without a tick, because the released clone was
    // free and ready.
    EXPECT_EQ(second, first);
    EXPECT_TRUE(second->activeSelf());
    GameObjectPtr third;
    // The only slot is busy again, so the pool grows from 1 to 2 and this spawn has to wait for a
    // tick.
    pm().SpawnObjectAsync(prefab, [&](GameObjectPtr c) { return third = c; });
    EXPECT_EQ(third, nullptr);
    EXPECT_EQ(pm().PoolOf(prefab)->Count(), 2);
    pm().Update();
    ASSERT_NE(third, nullptr);
    EXPECT_NE(third, first);
}

TEST_F(PoolTest, ReleasingAnObjectNoPoolGaveOutDeactivatesItAndWarns) {
    auto stray = GameObject::Create("Stray");
    pm().ReleaseObject(stray);
    EXPECT_FALSE(stray->activeSelf());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_EQ(log.lines[0], "No pool contains the object: Stray");
}

TEST_F(PoolTest, SecondWarmOfATemplateFailsAndKeepsTheFirstPool) {
    pm().WarmPool(prefab, 2);
    auto pool = pm().PoolOf(prefab);
    try {
        // The second call must throw before it touches the existing pool: the same pool pointer
        // and the size 2, not 5 or 7, are checked below.
        pm().WarmPool(prefab, 5);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Pool for prefab Gem has already been created");
    }
    EXPECT_EQ(pm().PoolOf(prefab), pool);
    EXPECT_EQ(pool->Count(), 2);
}

TEST_F(PoolTest, StatusIsPrintedOnceAfterEachChange) {
    auto other = GameObject::Create("Bone");
    pm().logStatus = true;
    pm().WarmPool(prefab, 1);
    pm().WarmPool(other, 2);
    pm().Update();
    // One tick can have made at most one of the two Bone clones, yet the total is 2, because it
    // counts slots and not finished clones.
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Object Pool for Prefab: Gem In Use: 0 Total 1",
                                                   "Object Pool for Prefab: Bone In Use: 0 Total 2"}));
    log.lines.clear();
    // The second Bone clone is created in these ticks. Filling a slot is no change of status, so
    // nothing is printed.
    pm().Update();
    pm().Update();
    EXPECT_TRUE(log.lines.empty());
    GameObjectPtr got;
    pm().SpawnObjectAsync(prefab, [&](GameObjectPtr c) { return got = c; });  // completes now
    ASSERT_NE(got, nullptr);
    pm().Update();
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Object Pool for Prefab: Gem In Use: 1 Total 1",
                                                   "Object Pool for Prefab: Bone In Use: 0 Total 2"}));
    log.lines.clear();
    pm().ReleaseObject(got);
    pm().Update();
    EXPECT_EQ(log.lines.front(), "Object Pool for Prefab: Gem In Use: 0 Total 1");
}

TEST_F(PoolTest, ClonesGoUnderRootKeepingTheirWorldPlacement) {
    auto root = GameObject::Create("PoolRoot");
    root->transform().localPosition = {10, 0, 0};
    prefab->transform().localPosition = {1, 2, 3};
    // The root is set before warming, so the clone made in the next tick is placed under it.
    pm().set_root(&root->transform());
    pm().WarmPool(prefab, 1);
    pm().Update();
    auto clone = pm().PoolOf(prefab)->list[0]->Item();
    EXPECT_EQ(clone->transform().parent(), &root->transform());
    EXPECT_NEAR(clone->transform().position().x, 1.0f, 1e-5);
    // World x stays 1 while the parent sits at 10, so the local x becomes 1 - 10 = -9.
    EXPECT_NEAR(clone->transform().localPosition.x, -9.0f, 1e-5);
}

TEST_F(PoolTest, DestroyedTemplatesMakeNoPoolAndAWaitingSpawnNeverCompletes) {
    auto gone = GameObject::Create("Gone");
    GameObject::DestroyImmediate(gone);
    pm().WarmPool(gone, 2);
    EXPECT_EQ(pm().PoolOf(gone), nullptr);
    EXPECT_THROW(pm().SpawnObjectAsync(gone, [](GameObjectPtr c) { return c; }), std::invalid_argument);

    bool called = false;
    pm().SpawnObjectAsync(prefab, [&](GameObjectPtr c) {
        called = true;
        return c;
    });
    // The template dies after the request was queued but before a tick could clone it.
    GameObject::DestroyImmediate(prefab);
    // Four ticks cover a full cycle including the pause. The request must leave the queue without
    // its completion being called.
    for (int t = 0; t < 4; ++t) pm().Update();
    EXPECT_FALSE(called);
    EXPECT_TRUE(pm().PoolOf(prefab)->queue.empty());
}

}  // namespace
