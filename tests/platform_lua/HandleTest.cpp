// Host objects as scripts hold them: what passes for one, a finalizer a script calls itself, members
// whose read and write come from different classes, methods called on nil.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "platform/engine/Engine.h"
#include "platform/lua/Binding.h"
#include "platform/lua/EngineTypes.h"

using namespace platform::lua;

namespace {

class Handles : public ::testing::Test {
protected:
    void SetUp() override {
        BindEngineTypes(lua);
        lua.DoString("go = Host.GameObject('tree')", "setup");
    }
    std::string Eval(const std::string& expr) { return testsupport::EvalLua(lua, expr); }
    platform::Engine engine;
    State lua;
};

// Userdata of other libraries, and tables dressed in a host class's metatable, reach the host as
// "not a host object", however they are handed over. (Taken for one, they would be read as a handle.)
TEST_F(Handles, OnlyHostObjectsPassForHostObjects) {
    lua.DoString(R"(
        mt = getmetatable(go)
        strangers = {io.stdout, require('lpeg').P('dig'), setmetatable({}, mt), Host.Vector3(1, 2, 3)})",
                 "setup");
    const char* ways[] = {
        "Host.GameObject.Destroy(s)",     // as an argument
        "go.SetActive(s, true)",          // as the object of a method
        "return mt.__index(s, 'name')",   // as the object of a read
        "mt.__newindex(s, 'name', 'x')",  // as the object of a write
    };
    for (const char* way : ways) {
        lua.DoString(std::string("results = {} for i, s in ipairs(strangers) do results[i] = {pcall(function() ") +
                         way + " end)} end",
                     "t");
        for (int i = 1; i <= 4; ++i) {
            const std::string r = "results[" + std::to_string(i) + "]";
            EXPECT_EQ(Eval(r + "[1]"), "false") << way << " with stranger " << i;
            EXPECT_NE(Eval(r + "[2]").find("GameObject expected"), std::string::npos) << way << ": " << Eval(r + "[2]");
        }
    }
    // A finalizer handed a stranger leaves it alone.
    lua.DoString("mt.__gc(io.stdout); io.stdout:write('')", "t");
}

// A script that runs a finalizer itself holds a handle to nothing from then on: it reads as
// destroyed, and the collector's own run of the finalizer later is harmless.
TEST_F(Handles, AFinalizerRunByTheScriptLeavesADestroyedHandle) {
    lua.DoString("getmetatable(go).__gc(go); ok, msg = pcall(function() return go.name end)", "t");
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_NE(Eval("msg").find("has been destroyed"), std::string::npos) << Eval("msg");
    EXPECT_EQ(Eval("Host.Utils == nil or Host.Utils.IsNull(go)"), "true");
    lua.DoString("go = nil collectgarbage()", "t");
}

TEST_F(Handles, MethodsCalledOnNilRaise) {
    // A method written as a lambda and one from a member function.
    for (const char* call : {"go.SetActive(nil, true)", "go.transform.SetParent(nil, nil)"}) {
        lua.DoString(std::string("ok, msg = pcall(function() ") + call + " end)", "t");
        EXPECT_EQ(Eval("ok"), "false") << call;
        EXPECT_NE(Eval("msg").find("called on nil"), std::string::npos) << call << ": " << Eval("msg");
    }
}

struct Shape {
    int x = 1;
    virtual ~Shape() = default;
};
struct Named {
    std::string name = "n";
    virtual ~Named() = default;
};
// Named is the second base: reaching it from a Square moves the pointer.
struct Square : Shape, Named {};

// A class that publishes only the read (or only the write) of a member its base publishes in full
// takes the other half from the base, each half run on the object as its own class.
TEST(BindingMembers, AHalfMemberTakesTheOtherHalfFromItsBase) {
    State lua;
    Bind<Shape>(lua, "Shape").Property("x", &Shape::x);
    Bind<Named>(lua, "Named").Property("name", &Named::name);
    Bind<Square>(lua, "Square")
        .Constructor<>()
        .Base<Shape>()
        .Base<Named>()
        .Getter("x", [](Square* s) { return s->x * 10; })
        .Getter("name", [](Square* s) { return "square " + s->name; });
    lua.DoString("s = Host.Square() s.x = 5 s.name = 'box'", "t");
    EXPECT_EQ(testsupport::EvalLua(lua, "s.x"), "50");
    EXPECT_EQ(testsupport::EvalLua(lua, "s.name"), "square box");
}

// One object handed over as its base and then as itself (both at one address): each push gets a
// handle of the class it was pushed as, or the second could not reach the rest of the object.
TEST(BindingMembers, AnObjectPushedAsItsBaseAndAsItselfGetsAHandleOfEach) {
    Square square;
    State lua;
    Bind<Shape>(lua, "Shape").Property("x", &Shape::x);
    Bind<Named>(lua, "Named").Property("name", &Named::name);
    Bind<Square>(lua, "Square")
        .Base<Shape>()
        .Base<Named>()
        .Static("AsShape", [&square]() -> Shape* { return &square; })
        .Static("Itself", [&square]() -> Square* { return &square; });
    EXPECT_EQ(testsupport::EvalLua(lua, "Host.Square.AsShape().x .. ' ' .. Host.Square.Itself().name"), "1 n");
}

TEST(BindingMembers, AMethodAndAMemberCannotShareAName) {
    State lua;
    struct Tag {
        int n = 0;
    };
    EXPECT_THROW(Bind<Tag>(lua, "Tag").Property("n", &Tag::n).Method("n", [](Tag*) {}), std::logic_error);
}

}  // namespace
