// The script binding: publishing, overloads, members, callbacks and errors in both directions.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/lua/Binding.h"

using namespace platform::lua;

namespace {

// `created` counts living accounts, so a test can see when the script's last one is gone. The
// implicit copy constructor doesn't raise it but the destructor lowers it, so the count holds only
// as long as accounts aren't copied.
struct Account {
    std::string name = "nobody";
    int score = 0;
    std::function<void(int, std::string)> onChange;
    static inline int created = 0;

    Account() { ++created; }
    explicit Account(std::string n) : name(std::move(n)) { ++created; }
    ~Account() { --created; }
    int Add(int n) { return score += n; }
    std::string Describe() const { return name + ":" + std::to_string(score); }
    // The three overloads differ in argument type or count, and each returns a word that tells
    // which one was chosen.
    std::string Pick(int) { return "int"; }
    std::string Pick(const std::string&) { return "string"; }
    std::string Pick(int, int) { return "two"; }
    void Fire() {
        // An empty callback is skipped, as calling an empty `std::function` would throw.
        if (onChange) onChange(score, name);
    }
    static std::string Shout(int n, const std::string& s) { return s + std::to_string(n); }
    // Shared by the whole process and not restored: once a script has set it to 9, it stays 9 for
    // later tests.
    static inline int limit = 3;
};

enum class Mood { Calm = 0, Angry = 5 };

// Every test gets a fresh state with the classes published again, but the static members of
// `Account` carry over from one test to the next.
class BindingTest : public ::testing::Test {
protected:
    // `&Account::Pick` alone is ambiguous, so each cast selects one overload. Registering them
    // under one name adds alternatives, and the call's arguments decide among them.
    void SetUp() override {
        Bind<Account>(lua, "Game.Account")
            .Constructor<>()
            .Constructor<std::string>()
            .Property("name", &Account::name)
            .Property("score", &Account::score)
            .Property("onChange", &Account::onChange)
            .Method("Add", &Account::Add)
            .Method("Describe", &Account::Describe)
            .Method("Pick", static_cast<std::string (Account::*)(int)>(&Account::Pick))
            .Method("Pick", static_cast<std::string (Account::*)(const std::string&)>(&Account::Pick))
            .Method("Pick", static_cast<std::string (Account::*)(int, int)>(&Account::Pick))
            .Method("Fire", &Account::Fire)
            .Static("Shout", &Account::Shout)
            .StaticProperty("limit", &Account::limit)
            .Static("Sum", [](std::function<int(int)> f) { return f(1) + f(2); });
        BindEnum<Mood>(lua, "Game.Mood", {{"Calm", Mood::Calm}, {"Angry", Mood::Angry}});
    }
    // Results come back as text, which is why numbers and booleans are compared with strings
    // below.
    std::string Eval(const std::string& expr) { return testsupport::EvalLua(lua, expr); }
    State lua;
};

TEST_F(BindingTest, ClassesMembersAndOverloads) {
    lua.DoString(R"(
        a = Host.Game.Account("ann")
        a:Add(4); a:Add(3)
        a.name = a.name .. "!"
    )",
                 "test");
    // 4 and 3 add up to 7, and the name was read, extended and written back through the property.
    EXPECT_EQ(Eval("a:Describe()"), "ann!:7");
    EXPECT_EQ(Eval("Host.Game.Account().name"), "nobody");
    EXPECT_EQ(Eval("a:Pick(1)"), "int");
    EXPECT_EQ(Eval("a:Pick('x')"), "string");
    EXPECT_EQ(Eval("a:Pick(1, 2)"), "two");
    EXPECT_EQ(Eval("Host.Game.Account.Shout(7, 'n')"), "n7");
    EXPECT_EQ(Eval("Host.Game.Mood.Angry"), "5");
    lua.DoString("Host.Game.Account.limit = 9", "test");
    // The script's write must reach the C++ variable itself; the next line checks that reading it
    // from the script agrees.
    EXPECT_EQ(Account::limit, 9);
    EXPECT_EQ(Eval("Host.Game.Account.limit"), "9");
    EXPECT_EQ(Eval("a == a"), "true");
}

TEST_F(BindingTest, ScriptFunctionsBecomeCallbacksReleasedByTheTick) {
    lua.DoString(R"(
        seen = {}
        b = Host.Game.Account("bob")
        b.onChange = function(score, name) seen[#seen + 1] = name .. score end
        b:Add(2); b:Fire()
        total = Host.Game.Account.Sum(function(x) return x * 10 end)
    )",
                 "test");
    EXPECT_EQ(Eval("seen[1]"), "bob2");
    // `Sum` calls the script function with 1 and 2, giving 10 + 20.
    EXPECT_EQ(Eval("total"), "30");
    lua.DoString("b.onChange = nil; b = nil; collectgarbage()", "test");
    // The callback wrapper died with the account; its registry slot waits for the tick.
    EXPECT_EQ(Account::created, 0);
    EXPECT_GT(lua.PendingReleases(), 0u);
    lua.Tick();
    EXPECT_EQ(lua.PendingReleases(), 0u);
}

TEST_F(BindingTest, ErrorsCrossInBothDirections) {
    // A host exception reaches the script as a Lua error with the exception's message.
    lua.DoString("ok, msg = pcall(function() return Host.Game.Account():Pick({}) end)", "test");
    // An empty table fits neither an int nor a string, so no `Pick` can take it. `pcall` catches
    // the error and leaves false in `ok` and the text in `msg`.
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_NE(Eval("msg").find("no overload matches"), std::string::npos);
    lua.DoString("ok, msg = pcall(function() local a = Host.Game.Account(); a.nothing = 1 end)", "test");
    EXPECT_NE(Eval("msg").find("has no writable member 'nothing'"), std::string::npos);

    // A script error reaching the host is a ScriptError with message and traceback.
    try {
        lua.DoString("local function inner() error('boom') end\ninner()", "chunk");
        // Leaves the test at once if the script error was lost.
        FAIL() << "no error";
    } catch (const ScriptError& e) {
        EXPECT_NE(e.message().find("chunk\"]:1: boom"), std::string::npos) << e.message();
        EXPECT_NE(e.traceback().find("stack traceback"), std::string::npos);
        EXPECT_NE(e.traceback().find("inner"), std::string::npos);
    }
    // An error raised inside a callback comes back to the host caller as ScriptError.
    Account acc;
    lua.DoString("function bad() error('from callback') end", "test");
    lua_getglobal(lua.L(), "bad");
    // The conversion reads the function at the top of the stack and leaves it there, hence the pop
    // that follows. The callback keeps its own hold on the function, so it still works after the
    // pop.
    acc.onChange = Convert<std::function<void(int, std::string)>>::Get(lua.L(), -1);
    lua_pop(lua.L(), 1);
    EXPECT_THROW(acc.Fire(), ScriptError);
}

TEST_F(BindingTest, CallbackIntoReleasedStateFailsCleanly) {
    // Declared outside the block so that it outlives the state its function came from.
    std::function<void()> fn;
    {
        State other;
        other.DoString("function f() end", "t");
        lua_getglobal(other.L(), "f");
        fn = Convert<std::function<void()>>::Get(other.L(), -1);
    }
    // The call must notice that the state is gone and throw, because running the function would
    // use a closed Lua state.
    EXPECT_THROW(fn(), BindingError);
}

struct Thing : platform::Component {};

TEST(BindingEngineObjects, DestroyedObjectsAreDetectable) {
    platform::Engine engine;
    State lua;
    Bind<platform::GameObject>(lua, "GameObject").Property("name", &platform::GameObject::name);
    auto obj = platform::GameObject::Create("tree");
    Convert<platform::GameObjectPtr>::Push(lua.L(), obj);
    lua_setglobal(lua.L(), "obj");
    // The script's global still refers to the object when it is destroyed. The host then drops its
    // own pointer too, so the later read of `name` goes through the script's handle alone and must
    // raise an error.
    platform::GameObject::DestroyImmediate(obj);
    obj.reset();
    lua.DoString("ok, msg = pcall(function() return obj.name end)", "t");
    lua_getglobal(lua.L(), "ok");
    EXPECT_FALSE(lua_toboolean(lua.L(), -1));
    lua_pop(lua.L(), 1);
}

}  // namespace

namespace {

struct Plain {
    std::string name = "plain";
};

// The order of the two pushes is the point: the first gives the script a handle that owns nothing,
// and the second must turn that same handle into an owner instead of making another.
TEST(BindingHandles, AnOwningPushUpgradesAHandleFirstPushedByPointer) {
    State lua;
    Bind<Plain>(lua, "Plain").Property("name", &Plain::name);
    auto owned = std::make_shared<Plain>();
    Convert<Plain*>::Push(lua.L(), owned.get());
    lua_setglobal(lua.L(), "a");
    Convert<std::shared_ptr<Plain>>::Push(lua.L(), owned);
    lua_setglobal(lua.L(), "b");
    // A weak pointer watches the object without keeping it alive, so `expired` shows whether the
    // script still holds it.
    std::weak_ptr<Plain> watch = owned;
    owned.reset();
    EXPECT_FALSE(watch.expired());  // the script's handle keeps it
    // `rawequal` compares the userdata themselves, so it proves that both globals are one handle.
    // Reading the name then uses the object after the host has let go.
    lua.DoString("assert(rawequal(a, b)); name = b.name", "t");
    lua.DoString("a = nil; b = nil; collectgarbage()", "t");
    EXPECT_TRUE(watch.expired());
}

struct Point {
    float x = 0;
};

// Values (vectors and the like) get a userdata per push, owned by the script; reference types keep
// one userdata per object. Both find their class's metatable in the state they are pushed into.
TEST(BindingHandles, ValuesGetAUserdataPerPushAndEachStateItsOwnClasses) {
    // Two independent states: the classes are published only in `lua`, and `other` stays empty for
    // the refusals at the end.
    State lua, other;
    Bind<Point>(lua, "Point").Value().Property("x", &Point::x);
    Bind<Plain>(lua, "Plain").Property("name", &Plain::name);
    auto point = std::make_shared<Point>();
    auto plain = std::make_shared<Plain>();
    for (const char* name : {"p1", "p2"}) {
        Convert<std::shared_ptr<Point>>::Push(lua.L(), point);
        lua_setglobal(lua.L(), name);
    }
    for (const char* name : {"r1", "r2"}) {
        Convert<std::shared_ptr<Plain>>::Push(lua.L(), plain);
        lua_setglobal(lua.L(), name);
    }
    std::weak_ptr<Point> watch = point;
    point.reset();
    // The two userdata differ, yet they compare equal and share one `Point`, so 2.5 written
    // through `p1` is read through `p2`.
    lua.DoString("assert(not rawequal(p1, p2)); assert(p1 == p2); p1.x = 2.5; assert(p2.x == 2.5)", "t");
    lua.DoString("assert(rawequal(r1, r2))", "t");
    // `lock` can't return null here, because both script values still own the point.
    EXPECT_FLOAT_EQ(watch.lock()->x, 2.5f);
    lua.DoString("p1 = nil; collectgarbage()", "t");
    EXPECT_FALSE(watch.expired());  // p2 still holds it
    lua.DoString("p2 = nil; collectgarbage()", "t");
    EXPECT_TRUE(watch.expired());
    // Neither class is published in the other state.
    EXPECT_THROW(Convert<std::shared_ptr<Point>>::Push(other.L(), std::make_shared<Point>()), BindingError);
    EXPECT_THROW(Convert<std::shared_ptr<Plain>>::Push(other.L(), plain), BindingError);
    // A refused push must leave nothing behind, or the caller's stack positions would shift.
    EXPECT_EQ(lua_gettop(other.L()), 0);
}

TEST(BindingConversions, IntegersOutOfRangeAreRefused) {
    State lua;
    // Only gives `Bind` a type to publish the static function under; no object of it is made.
    struct Tag {};
    Bind<Tag>(lua, "Ports").Static("Port", [](uint16_t p) { return static_cast<int>(p); });
    lua.DoString("ok1, v = pcall(Host.Ports.Port, 8080)", "t");
    // 4294967376 is 2^32 + 80, so cutting it down to 16 bits would quietly give port 80. It must
    // be refused instead.
    lua.DoString("ok2, e2 = pcall(Host.Ports.Port, 4294967376)", "t");
    // 0/0 is NaN, which has no integer value and needs its own refusal, since comparisons with a
    // lower and an upper bound are all false for it.
    lua.DoString("ok3, e3 = pcall(Host.Ports.Port, 0/0)", "t");
    lua_State* L = lua.L();
    for (const char* name : {"ok1", "ok2", "ok3"}) {
        lua_getglobal(L, name);
        // Only the call with 8080, which fits in 16 bits, may succeed.
        EXPECT_EQ(lua_toboolean(L, -1) != 0, std::string(name) == "ok1") << name;
        lua_pop(L, 1);
    }
    lua_getglobal(L, "e2");
    EXPECT_NE(std::string(lua_tostring(L, -1)).find("out of range"), std::string::npos);
    lua_pop(L, 1);
}

}  // namespace
