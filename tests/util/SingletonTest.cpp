// Singletons created on first use and component singletons that register when started.
#include "util/Singleton.h"

#include <gtest/gtest.h>

#include "platform/engine/Engine.h"

namespace {

class Counter : public Singleton<Counter> {
    // The constructor is protected, so the base needs friendship to build the instance.
    friend class Singleton<Counter>;

protected:
    Counter() { ++constructed; }

public:
    static inline int constructed = 0;
    int value = 0;
};

TEST(SingletonTest, CreatedOnFirstAccessOnly) {
    Counter::DestroyInstance();
    Counter::constructed = 0;
    EXPECT_FALSE(Counter::HasInstance());
    Counter::Instance().value = 5;
    EXPECT_EQ(Counter::Instance().value, 5);
    EXPECT_EQ(&Counter::Instance(), &Counter::Instance());
    EXPECT_EQ(Counter::constructed, 1);
    Counter::DestroyInstance();
}

class Manager : public SingletonMono<Manager> {
public:
    void Start() override {
        // The base Start does the registering, so it has to run before the instance is read.
        SingletonMono<Manager>::Start();
        startedWithInstance = Instance().get() == this;
    }
    bool startedWithInstance = false;
};

TEST(SingletonMonoTest, RegistersWhenStartedAndLaterOnesReplace) {
    platform::Engine engine;
    auto first = platform::GameObject::Create("first")->AddComponent<Manager>();
    EXPECT_EQ(Manager::Instance(), nullptr);  // added, not started yet
    engine.Step(0.016);
    EXPECT_EQ(Manager::Instance(), first);
    EXPECT_TRUE(first->startedWithInstance);

    auto secondObj = platform::GameObject::Create("second");
    auto second = secondObj->AddComponent<Manager>();
    engine.Step(0.016);
    EXPECT_EQ(Manager::Instance(), second);
    EXPECT_FALSE(first->destroyed());  // the first one stays alive

    platform::GameObject::DestroyImmediate(secondObj);
    // The test gives up its own reference as well. The result is null: the first manager, though
    // alive, does not move back in.
    second.reset();
    EXPECT_EQ(Manager::Instance(), nullptr);
}

}  // namespace
