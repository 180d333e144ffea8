// Members that fail loudly: container members edited in place reach the host, a callback member
// refuses what it cannot call, and a development run warns once about a member a class lacks.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/lua/Binding.h"

using namespace platform::lua;

namespace {

struct Shelf : platform::Component {
    std::vector<std::string> names{"a", "b"};
    std::map<int, std::string> byId{{1, "one"}, {2, "two"}};
    FunctionRef onFull;
    static inline std::map<std::string, int> counts{{"x", 1}};
    static inline std::vector<int> ids{7};
};

class MemberSafetyTest : public ::testing::Test {
protected:
    void SetUp() override {
        Bind<Shelf>(lua, "Game.Shelf")
            .ContainerProperty("names", &Shelf::names)
            .ContainerProperty("byId", &Shelf::byId)
            .Property("onFull", &Shelf::onFull)
            .Method("Count", [](Shelf* s) { return static_cast<int>(s->names.size()); })
            .StaticContainer("counts", &Shelf::counts)
            .StaticContainer("ids", &Shelf::ids)
            .StaticGetter("instance", [this] { return shelf.get(); });
        shelf = platform::GameObject::Create("shelf")->AddComponent<Shelf>();
        Shelf::counts = {{"x", 1}};
        Shelf::ids = {7};
        lua.DoString("s = Host.Game.Shelf.instance", "setup");
        platform::EngineLog::SetSink(
            [this](platform::LogLevel, std::string_view line) { log += std::string(line) + "\n"; });
        platform::EngineLog::SetEcho(false);
    }
    void TearDown() override {
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
    }
    void Run(const std::string& code) { lua.DoString(code, "edit"); }
    std::string Error(const std::string& code) { return testsupport::LuaError(lua, code); }
    std::string Eval(const std::string& expr) { return testsupport::EvalLua(lua, expr); }

    platform::Engine engine;
    State lua;
    std::shared_ptr<Shelf> shelf;
    std::string log;
};

TEST_F(MemberSafetyTest, EditsInPlaceReachTheHostsContainers) {
    struct Case {
        const char* code;
        std::vector<std::string> names;
    } lists[] = {
        {"table.insert(s.names, 'c')", {"a", "b", "c"}},
        {"table.insert(s.names, 1, 'z')", {"z", "a", "b"}},
        {"table.remove(s.names, 1)", {"b"}},
        {"table.remove(s.names)", {"a"}},
        {"local n = s.names; n[#n + 1] = 'c'; n[1] = 'A'", {"A", "b", "c"}},
        {"s.names = {'q'}", {"q"}},
        {"s.names = s.names", {"a", "b"}},
        {"table.sort(s.names, function(x, y) return x > y end)", {"b", "a"}},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.code);
        shelf->names = {"a", "b"};
        Run(c.code);
        EXPECT_EQ(shelf->names, c.names);
    }
    Run("s.byId[42] = 'answer'; s.byId[1] = nil");
    EXPECT_EQ(shelf->byId, (std::map<int, std::string>{{2, "two"}, {42, "answer"}}));
    Run("Host.Game.Shelf.counts['y'] = 2; table.insert(Host.Game.Shelf.ids, 8)");
    EXPECT_EQ(Shelf::counts, (std::map<std::string, int>{{"x", 1}, {"y", 2}}));
    EXPECT_EQ(Shelf::ids, (std::vector<int>{7, 8}));

    // Reads see the container as it is now, through #, pairs, ipairs and the table library.
    shelf->names = {"a", "b"};
    EXPECT_EQ(Eval("#s.names .. ':' .. table.concat(s.names, ',')"), "2:a,b");
    EXPECT_EQ(Eval("(function() local t = {} for i, v in ipairs(s.names) do t[#t + 1] = i .. v end "
                   "return table.concat(t) end)()"),
              "1a2b");
    EXPECT_EQ(Eval("(function() local t = {} for k, v in pairs(s.byId) do t[#t + 1] = k .. v "
                   "s.byId[k] = nil end return table.concat(t, ' ') end)()"),
              "2two 42answer");
    EXPECT_TRUE(shelf->byId.empty());
    EXPECT_EQ(Eval("#s.byId"), "0");
    EXPECT_EQ(Eval("s.byId[99]"), "nil");
    EXPECT_EQ(Eval("s.names[99]"), "nil");
}

TEST_F(MemberSafetyTest, WhatAContainerCannotHoldIsRefusedNamingTheMember) {
    struct Case {
        const char* code;
        const char* error;
    } cases[] = {
        {"s.names[2] = 5", "Game.Shelf.names: cannot hold a number"},
        {"s.names[1] = nil", "Game.Shelf.names: cannot leave a hole at 1"},
        {"s.names[9] = 'x'", "Game.Shelf.names: index 9 out of 1..3"},
        {"s.names.x = 'x'", "Game.Shelf.names: a list takes integer keys"},
        {"s.byId.x = 'x'", "Game.Shelf.byId: keys are integers, not string"},
        {"Host.Game.Shelf.counts.y = {}", "Game.Shelf.counts: cannot hold a table"},
    };
    for (const auto& c : cases) {
        shelf->names = {"a", "b"};
        EXPECT_NE(Error(c.code).find(c.error), std::string::npos) << c.code << ": " << Error(c.code);
        EXPECT_EQ(shelf->names, (std::vector<std::string>{"a", "b"})) << c.code;
    }
    // Its metatable stays the host's: no script calls its functions on another value.
    EXPECT_EQ(Eval("getmetatable(s.names)"), "host container");
    // A view outliving its object says so instead of touching freed memory.
    Run("kept = s.names");
    platform::GameObject::DestroyImmediate(shelf->gameObject()->shared_from_this());
    shelf.reset();
    EXPECT_NE(Error("return kept[1]").find("its object has been destroyed"), std::string::npos);
}

TEST_F(MemberSafetyTest, ACallbackMemberTakesAFunctionOrNilAndNamesItselfOtherwise) {
    for (const char* bad : {"5", "'f'", "{}", "true"}) {
        EXPECT_NE(Error(std::string("s.onFull = ") + bad).find("Game.Shelf.onFull: a function or nil expected"),
                  std::string::npos)
            << bad;
        EXPECT_FALSE(shelf->onFull.valid()) << bad;
    }
    Run("s.onFull = function() end");
    EXPECT_TRUE(shelf->onFull.valid());
    Run("s.onFull = setmetatable({}, {__call = function() end})");
    EXPECT_TRUE(shelf->onFull.valid());
    Run("s.onFull = nil");
    EXPECT_FALSE(shelf->onFull.valid());
}

TEST_F(MemberSafetyTest, AMissingMemberWarnsOnceInDevelopmentRunsAndNeverRaises) {
    const char* reads =
        "local a, b, c = s.Names, s.names2, Host.Game.Shelf.Instance\n"
        "local d, e, f = s.Names, s.nothingLikeIt, s.nams2\nreturn tostring(a) .. tostring(c)";
    EXPECT_EQ(Eval("(function() " + std::string(reads) + " end)()"), "nilnil");
    EXPECT_EQ(log, "");

    lua.WarnOnMissingMembers(true);
    Run(reads);
    Run(reads);
    EXPECT_EQ(log,
              "[string \"edit\"]:1: Host.Game.Shelf has no member \"Names\" (did you mean names?)\n"
              "[string \"edit\"]:1: Host.Game.Shelf has no member \"names2\" (did you mean names?)\n"
              "[string \"edit\"]:1: Host.Game.Shelf has no member \"Instance\" (did you mean instance?)\n"
              "[string \"edit\"]:2: Host.Game.Shelf has no member \"nothingLikeIt\"\n"
              "[string \"edit\"]:2: Host.Game.Shelf has no member \"nams2\" (did you mean names?)\n");
}

}  // namespace
