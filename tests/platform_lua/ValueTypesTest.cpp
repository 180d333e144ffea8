// Value types from scripts (Vector3, Color, ...): each is its own copy, held inside its userdata, that
// lives as long as a script keeps it; the constructors and the members that take and give them.
#include <gtest/gtest.h>

#include <glm/vec3.hpp>

#include "TestSupport.h"
#include "platform/engine/Engine.h"
#include "platform/lua/EngineTypes.h"
#include "platform/lua/SceneTypes.h"

namespace {

using platform::lua::Convert;

class ValueTypes : public ::testing::Test {
protected:
    void SetUp() override { platform::lua::BindEngineTypes(lua); }
    std::string Eval(const std::string& e) { return testsupport::EvalLua(lua, e); }
    std::string Error(const std::string& code) { return testsupport::LuaError(lua, code); }
    platform::Engine engine;
    platform::lua::State lua;
};

TEST_F(ValueTypes, VectorsKeptInTablesSurviveCollectionsWithTheirValues) {
    lua.DoString(R"(
        kept = {}
        for i = 1, 300 do kept[i] = Host.Vector3(i, 2 * i, -i) end
        for k = 1, 30000 do local v = Host.Vector3(k, k, k) end  -- garbage between the kept ones
        collectgarbage() collectgarbage()
        bad = 0
        for i = 1, 300 do
            local v = kept[i]
            if v.x ~= i or v.y ~= 2 * i or v.z ~= -i then bad = bad + 1 end
        end
        kept[7].y = 0.5  -- each keeps its own storage
    )",
                 "keep");
    EXPECT_EQ(Eval("bad"), "0");
    EXPECT_EQ(Eval("kept[7].y .. ' ' .. kept[8].y"), "0.5 16.0");
}

TEST_F(ValueTypes, EachReadOfAMemberIsADistinctCopy) {
    lua.DoString(R"(
        t = Host.GameObject('mover').transform
        local v = Host.Vector3(1, 2, 3)
        t.localPosition = v
        v.x = 50                      -- the transform took a copy
        a, b = t.localPosition, t.localPosition
        a.x = 9                       -- neither the other read nor the transform sees it
    )",
                 "copies");
    EXPECT_EQ(Eval("rawequal(a, b)"), "false");
    EXPECT_EQ(Eval("a.x .. ' ' .. b.x .. ' ' .. t.localPosition.x .. ' ' .. t.localPosition.z"), "9.0 1.0 1.0 3.0");
}

TEST_F(ValueTypes, ConstructorsTakeNumbersDirectlyAndOtherFormsByOverload) {
    platform::lua::BindSceneTypes(lua);
    EXPECT_EQ(Eval("Host.Vector3(1, 2.5, -3):ToString()"), "(1.00, 2.50, -3.00)");
    EXPECT_EQ(Eval("Host.Vector3():ToString()"), "(0.00, 0.00, 0.00)");
    EXPECT_EQ(Eval("Host.Color(1, 0.5, 0).a"), "1.0");  // three numbers: the other overload
    EXPECT_EQ(Eval("Host.Color(1, 0.5, 0, 0.25).a"), "0.25");
    EXPECT_EQ(Eval("Host.Vector2(3, 4).magnitude"), "5.0");
    EXPECT_EQ(Eval("Host.Quaternion(0, 0, 0, 1).w"), "1.0");
    EXPECT_EQ(Eval("Host.Rect(1, 2, 3, 4).xMax"), "4.0");
    EXPECT_EQ(Eval("Host.Bounds(Host.Vector3(1, 1, 1), Host.Vector3(2, 4, 6)).max.z"), "4.0");
    EXPECT_NE(Error("Host.Vector3(1, 'two', 3)").find("no overload matches"), std::string::npos);
    EXPECT_NE(Error("Host.Vector3(1, 2)").find("no overload matches"), std::string::npos);
}

TEST_F(ValueTypes, MembersRefuseOtherTypesAndUnknownNames) {
    lua.DoString("t = Host.GameObject('mover').transform", "t");
    EXPECT_NE(Error("t.localPosition = 5").find("Vector3 expected"), std::string::npos);
    EXPECT_NE(Error("t.localPosition = Host.GameObject('other')").find("Vector3 expected"), std::string::npos);
    EXPECT_NE(Error("t.nothing = Host.Vector3(1, 2, 3)").find("has no writable member 'nothing'"), std::string::npos);
    EXPECT_EQ(Eval("t.localPosition.x"), "0.0");  // nothing was set
}

// A value held inside its userdata needs no finalizer; one the host shares by pointer keeps its own.
TEST_F(ValueTypes, OnlySharedValuesHaveFinalizers) {
    EXPECT_EQ(Eval("getmetatable(Host.Vector3(1, 2, 3)).__gc == nil"), "true");
    Convert<std::shared_ptr<glm::vec3>>::Push(lua.L(), std::make_shared<glm::vec3>(4.0f));
    lua_setglobal(lua.L(), "shared");
    EXPECT_EQ(Eval("getmetatable(shared).__gc ~= nil and shared.x == 4"), "true");
}

// The host asking for a shared pointer to a value held inside a userdata gets a copy of its own,
// still valid after the script's userdata is collected.
TEST_F(ValueTypes, HostTakesValuesOutAsCopies) {
    lua_State* L = lua.L();
    lua.DoString("v = Host.Vector3(7, 8, 9)", "t");
    lua_getglobal(L, "v");
    std::shared_ptr<glm::vec3> p = Convert<std::shared_ptr<glm::vec3>>::Get(L, -1);
    glm::vec3* inside = Convert<glm::vec3*>::Get(L, -1);
    lua_pop(L, 1);
    ASSERT_TRUE(p);
    EXPECT_NE(p.get(), inside);
    lua.DoString("v = nil collectgarbage() collectgarbage()", "t");
    EXPECT_EQ(*p, glm::vec3(7, 8, 9));
}

}  // namespace
