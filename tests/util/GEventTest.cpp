// Game events: listeners added once, compared, removed and cleared.
#include "util/GEvent.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Global because A, B and C are plain functions and cannot capture a local list.
std::vector<std::string> calls;

void A() { calls.push_back("A"); }
void B() { calls.push_back("B"); }
void C() { calls.push_back("C"); }

// The two methods store the value with opposite signs, so got shows which one ran and in what
// order. Events refer to a receiver by address, so it must outlive their calls.
struct Receiver {
    std::string name;
    std::vector<int> got;
    void OnValue(int v) { got.push_back(v); }
    void OnOther(int v) { got.push_back(-v); }
};

class GEventTest : public ::testing::Test {
protected:
    void SetUp() override { calls.clear(); }
};

TEST_F(GEventTest, SameListenerIsAddedOnce) {
    GEvent<> e;
    e.AddListener(A);
    e.AddListener(A);
    e.Invoke();
    // The second add found an equal listener and left the list alone.
    EXPECT_EQ(e.SlotCount(), 1u);
    EXPECT_EQ(calls, std::vector<std::string>{"A"});
}

TEST_F(GEventTest, MemberListenersCompareByReceiverAndFunction) {
    Receiver r1, r2;
    GEvent<int> e;
    // The braces build a listener from a receiver and a member function.
    e += {&r1, &Receiver::OnValue};
    e += {&r1, &Receiver::OnValue};  // same receiver, same function
    e += {&r2, &Receiver::OnValue};  // other receiver
    e += {&r1, &Receiver::OnOther};  // other function
    EXPECT_EQ(e.SlotCount(), 3u);
    e.Invoke(7);
    EXPECT_EQ(r1.got, (std::vector<int>{7, -7}));
    EXPECT_EQ(r2.got, std::vector<int>{7});

    e -= {&r1, &Receiver::OnValue};
    e.Invoke(1);
    // Only OnOther is left on r1, so the second call adds -1 and no 1.
    EXPECT_EQ(r1.got, (std::vector<int>{7, -7, -1}));
    EXPECT_EQ(r2.got, (std::vector<int>{7, 1}));
}

TEST_F(GEventTest, RemovedSlotStaysUntilClearEvent) {
    GEvent<> e;
    e.AddListener(A);
    e.AddListener(B);
    e.RemoveListener(A);
    e.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"B"});
    // The removed listener still counts as a slot, although it is no longer called.
    EXPECT_EQ(e.SlotCount(), 2u);
    e.ClearEvent();
    EXPECT_EQ(e.SlotCount(), 1u);
    EXPECT_EQ(e.ListenerCount(), 1u);
}

TEST_F(GEventTest, ReAddedListenerGoesToTheEnd) {
    GEvent<> e;
    e.AddListener(A);
    e.AddListener(B);
    e.RemoveListener(A);
    e.AddListener(A);
    // The emptied slot is not reused: the list is now empty, B, A.
    EXPECT_EQ(e.SlotCount(), 3u);
    e.Invoke();
    EXPECT_EQ(calls, (std::vector<std::string>{"B", "A"}));
    e.ClearEvent();
    calls.clear();
    e.Invoke();
    // Closing up the slots keeps the order of the listeners that remain.
    EXPECT_EQ(calls, (std::vector<std::string>{"B", "A"}));
}

TEST_F(GEventTest, RemoveAllListenersEmptiesTheList) {
    GEvent<> e;
    e += A;
    e += B;
    e.RemoveAllListeners();
    // Unlike RemoveListener, this leaves no empty slots behind when no call is running.
    EXPECT_EQ(e.SlotCount(), 0u);
    e.Invoke();
    EXPECT_TRUE(calls.empty());
}

TEST_F(GEventTest, OperatorsReturnTheSameEvent) {
    GEvent<> e;
    // The named static forms change the event passed to them and return that same object, as +=
    // and -= do.
    EXPECT_EQ(&GEvent<>::op_Addition(e, A), &e);
    EXPECT_EQ(&(e += B), &e);
    EXPECT_EQ(&GEvent<>::op_Subtraction(e, A), &e);
    e.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"B"});
}

TEST_F(GEventTest, ListenerRemovingALaterOneDuringInvokePreventsThatCall) {
    GEvent<> e;
    auto remover = Listener<>::Unique([&] {
        calls.push_back("remover");
        e.RemoveListener(B);
    });
    e += remover;
    e += B;
    e.Invoke();
    // B was in the list when the call began, but its slot is looked at only when its turn comes,
    // and by then it is empty.
    EXPECT_EQ(calls, std::vector<std::string>{"remover"});
}

TEST_F(GEventTest, ListenerAddedDuringInvokeIsCalledNextTime) {
    GEvent<> e;
    e += Listener<>::Unique([&] {
        calls.push_back("adder");
        e.AddListener(C);
    });
    e.Invoke();
    EXPECT_EQ(calls, std::vector<std::string>{"adder"});
    e.Invoke();
    // The second call runs the adder and then C. The adder's repeated AddListener(C) has no
    // effect, as C is already in the list.
    EXPECT_EQ(calls, (std::vector<std::string>{"adder", "adder", "C"}));
}

TEST_F(GEventTest, ListenerMayRemoveItselfWhileRunning) {
    // The captured state must survive the removal of its own slot (checked under AddressSanitizer).
    GEvent<> e;
    std::string seen;
    // Only the address of token matters: it is the key by which the listener finds itself again.
    int token = 0;
    // The event holds the only reference to the listener.
    e += Listener<>::Keyed(nullptr, &token, [&e, &token, &seen, text = std::string(64, 'x')] {
        // An empty body is enough here, since keyed listeners compare by their keys and not by
        // what they run.
        e.RemoveListener(Listener<>::Keyed(nullptr, &token, [] {}));
        seen = text;
    });
    e.Invoke();
    EXPECT_EQ(seen, std::string(64, 'x'));
    EXPECT_EQ(e.ListenerCount(), 0u);
}

TEST_F(GEventTest, RemoveAllOrClearDuringInvokeStaysConsistent) {
    struct Case {
        const char* name;
        bool removeAll;
        std::vector<std::string> expectCalls;
        size_t slotsAfter;
    };
    // With "remove all", B is gone before its turn and only the newly added C is left. With
    // "clear", B still runs; of the four slots the empty one in front is closed up after the call,
    // leaving first, B and C.
    for (const Case& c : {Case{"remove all", true, {"first"}, 1u}, Case{"clear", false, {"first", "B"}, 3u}}) {
        SCOPED_TRACE(c.name);
        calls.clear();
        GEvent<> e;
        e += A;
        // Must happen before the next add, so that ClearEvent has a slot to close in front of the
        // running listener. Closing it at once would shift the positions under the loop.
        e.RemoveListener(A);  // an empty slot in front
        e += Listener<>::Unique([&] {
            calls.push_back("first");
            if (c.removeAll)
                e.RemoveAllListeners();
            else
                e.ClearEvent();
            e.AddListener(C);  // added while invoking: not called now
        });
        e += B;
        e.Invoke();
        EXPECT_EQ(calls, c.expectCalls);
        EXPECT_EQ(e.SlotCount(), c.slotsAfter);
        calls.clear();
        e.Invoke();
        // C was held back in the first call and runs last in the second.
        EXPECT_EQ(calls.back(), "C");
    }
}

TEST_F(GEventTest, ArgumentsReachEveryListenerUnchanged) {
    GEvent<int, std::string, double, char> e;
    std::vector<std::string> seen;
    // Takes the string by value and clears it. The second listener must still see "two", so the
    // event may not hand over its argument by moving it.
    auto take = [&](int i, std::string s, double d, char ch) {
        seen.push_back(std::to_string(i) + s + std::to_string(static_cast<int>(d)) + ch);
        s.clear();  // a listener's copy, not the next listener's
    };
    e += Listener<int, std::string, double, char>::Unique(take);
    // Unique gives each listener its own identity, so the same callable can be in the list twice.
    e += Listener<int, std::string, double, char>::Unique(take);
    e.Invoke(1, "two", 3.0, '4');
    EXPECT_EQ(seen, (std::vector<std::string>{"1two34", "1two34"}));
}

TEST_F(GEventTest, ListenerIdentityOfCallables) {
    int n = 0;
    auto body = [&] { ++n; };
    auto u1 = Listener<>::Unique(body);
    auto u2 = Listener<>::Unique(body);
    EXPECT_TRUE(u1 == u1);
    EXPECT_FALSE(u1 == u2);
    Listener<> copy = u1;  // NOLINT(performance-unnecessary-copy-initialization): the copy is what is compared
    EXPECT_TRUE(copy == u1);

    int tokenA = 0, tokenB = 0;
    EXPECT_TRUE(Listener<>::Keyed(&n, &tokenA, body) == Listener<>::Keyed(&n, &tokenA, [] {}));
    EXPECT_FALSE(Listener<>::Keyed(&n, &tokenA, body) == Listener<>::Keyed(&n, &tokenB, body));

    GEvent<> e;
    e += Listener<>::Keyed(&n, &tokenA, body);
    e -= Listener<>::Keyed(&n, &tokenA, [] {});
    e.Invoke();
    EXPECT_EQ(n, 0);
}

TEST_F(GEventTest, NullListenersAreRefused) {
    // Typed null pointers, so that the function and the member constructor are each chosen. The
    // error comes when the listener is built, not later during a call.
    void (*none)(int) = nullptr;
    Receiver* nobody = nullptr;
    EXPECT_THROW(Listener<int>{none}, std::invalid_argument);
    EXPECT_THROW((Listener<int>{nobody, &Receiver::OnValue}), std::invalid_argument);
}

TEST_F(GEventTest, BaseInvokeSkipsListenersOfAnotherShape) {
    GEvent<int> e;
    Receiver r;
    e += {&r, &Receiver::OnValue};
    // Through the base class no arguments are passed. The listener expects an int, so it is passed
    // over without a call and without an exception.
    static_cast<GEventBase&>(e).Invoke();
    EXPECT_TRUE(r.got.empty());
}

TEST_F(GEventTest, ExceptionFromAListenerLeavesTheEventUsable) {
    GEvent<> e;
    // A is removed and the closing of slots is requested before the throw, so both slots are still
    // there when the exception leaves Invoke.
    e += Listener<>::Unique([&] {
        e.RemoveListener(A);
        e.ClearEvent();
        throw std::runtime_error("boom");
    });
    e += A;
    EXPECT_THROW(e.Invoke(), std::runtime_error);
    // The compaction asked for inside the failed invocation has been applied.
    EXPECT_EQ(e.SlotCount(), 1u);
    e.ClearEvent();
    // The slot count stays the same on a later ClearEvent, which shows that nothing was left to
    // close up.
    EXPECT_EQ(e.SlotCount(), 1u);
}

}  // namespace

namespace {

// Listeners A, B, C: whatever B removes during the call, and whenever the event would close up its
// slots, C still runs in that same call; slots close up only after the outermost Invoke.
TEST_F(GEventTest, RemovalsDuringInvokeNeverSkipALaterListener) {
    struct Case {
        const char* name;
        bool removeItself;
        bool removeA;
        bool clear;   // ClearEvent from inside the call
        bool nested;  // B raises the event once more from inside the call
        std::vector<std::string> expectCalls;
        size_t slotsAfter;
    };
    // In the nested rows the inner call finds A already removed and runs B and C, then the outer
    // call goes on to C: A, B, B, C, C. The slot count is 3 while an emptied slot remains and 2
    // once ClearEvent has closed it up.
    const Case cases[] = {
        {"B removes itself", true, false, false, false, {"A", "B", "C"}, 3u},
        {"B removes A", false, true, false, false, {"A", "B", "C"}, 3u},
        {"B removes itself and A", true, true, false, false, {"A", "B", "C"}, 3u},
        {"B removes itself, then clears", true, false, true, false, {"A", "B", "C"}, 2u},
        {"B removes A, then clears", false, true, true, false, {"A", "B", "C"}, 2u},
        {"B removes A inside a nested call", false, true, false, true, {"A", "B", "B", "C", "C"}, 3u},
        {"B removes A and clears inside a nested call", false, true, true, true, {"A", "B", "B", "C", "C"}, 2u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        GEvent<> e;
        int token = 0;
        int depth = 0;
        // Keyed by token, so that B can name itself for removal from inside its own body.
        auto b = Listener<>::Keyed(nullptr, &token, [&] {
            calls.push_back("B");
            // In the nested call B only records that it ran; without this return it would raise
            // the event again and again.
            if (depth > 0) return;
            if (c.removeItself) e.RemoveListener(Listener<>::Keyed(nullptr, &token, [] {}));
            if (c.removeA) e.RemoveListener(A);
            if (c.clear) e.ClearEvent();
            if (c.nested) {
                ++depth;
                e.Invoke();
                --depth;
            }
        });
        e += A;
        e += b;
        e += C;
        e.Invoke();
        EXPECT_EQ(calls, c.expectCalls);
        // Read after the outermost call has ended, as a requested closing of slots is not applied
        // before that.
        EXPECT_EQ(e.SlotCount(), c.slotsAfter);
    }
}

}  // namespace
