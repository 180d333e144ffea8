// Destroying objects from OnDestroy while a hierarchy is being destroyed.
#include <gtest/gtest.h>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

namespace {

struct DestroysOnDestroy : platform::Component {
    platform::GameObjectPtr victim;
    void OnDestroy() override {
        // Holds the victim only for the call, so destroying it frees it.
        if (auto v = std::move(victim)) platform::GameObject::DestroyImmediate(v);
        gameObject()->AddComponent<platform::Component>();
    }
};

struct Counted : platform::Component {
    static inline int alive = 0;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
};

TEST(EngineDestroy, OnDestroyMayDestroySiblingsAndAddComponents) {
    platform::Engine engine;
    auto parent = platform::GameObject::Create("P");
    auto a = platform::GameObject::Create("A");
    auto b = platform::GameObject::Create("B");
    a->transform().SetParent(&parent->transform());
    b->transform().SetParent(&parent->transform());
    a->AddComponent<DestroysOnDestroy>()->victim = b;
    b->AddComponent<Counted>();
    // Nothing else keeps B (not even a weak pointer, which would keep its memory), so a walk that
    // reaches it after A destroyed it reads freed memory.
    b.reset();
    platform::GameObject::DestroyImmediate(parent);
    EXPECT_TRUE(parent->destroyed());
    EXPECT_TRUE(a->destroyed());
    EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
