// The Lua environment's allocator: blocks that grow and shrink across its size classes and past its
// largest keep their bytes, freed blocks are reused, and a script's memory works as Lua's own would.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/lua/LuaAllocator.h"
#include "platform/lua/LuaState.h"

namespace {

using platform::lua::LuaAllocator;

// Grows one block byte by byte to well past the small sizes and back down, checking its contents at
// every step (each step may move it between a size class, another class and the C library).
TEST(LuaAllocator, BlocksKeepTheirBytesAcrossEveryResize) {
    LuaAllocator a;
    void* p = LuaAllocator::Allocate(&a, nullptr, 0, 1);
    ASSERT_NE(p, nullptr);
    static_cast<unsigned char*>(p)[0] = 0;
    auto check = [&](size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i)
            if (b[i] != static_cast<unsigned char>(i * 7)) return false;
        return true;
    };
    const size_t top = 3 * LuaAllocator::kLargest;
    for (size_t n = 1; n < top; ++n) {
        static_cast<unsigned char*>(p)[n - 1] = static_cast<unsigned char>((n - 1) * 7);
        p = LuaAllocator::Allocate(&a, p, n, n + 1);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(check(n)) << "grown to " << n + 1;
    }
    static_cast<unsigned char*>(p)[top - 1] = static_cast<unsigned char>((top - 1) * 7);
    for (size_t n = top; n > 1; --n) {
        p = LuaAllocator::Allocate(&a, p, n, n - 1);
        ASSERT_NE(p, nullptr);
        ASSERT_TRUE(check(n - 1)) << "shrunk to " << n - 1;
    }
    EXPECT_EQ(LuaAllocator::Allocate(&a, p, 1, 0), nullptr);
}

// Blocks of one class are handed out distinct while live and again once freed; different classes
// never overlap.
TEST(LuaAllocator, LiveBlocksAreDistinctAndFreedOnesComeBack) {
    LuaAllocator a;
    std::vector<std::pair<unsigned char*, size_t>> live;
    for (size_t n = 1; n <= LuaAllocator::kLargest; n += 5)
        for (int k = 0; k < 40; ++k) {
            auto* p = static_cast<unsigned char*>(LuaAllocator::Allocate(&a, nullptr, 0, n));
            ASSERT_NE(p, nullptr);
            std::memset(p, static_cast<int>(live.size() & 0xff), n);
            live.emplace_back(p, n);
        }
    for (size_t i = 0; i < live.size(); ++i)
        for (size_t j = 0; j < live[i].second; ++j)
            ASSERT_EQ(live[i].first[j], static_cast<unsigned char>(i & 0xff)) << "block " << i << " was overwritten";
    void* freed = live.back().first;
    const size_t size = live.back().second;
    LuaAllocator::Allocate(&a, freed, size, 0);
    EXPECT_EQ(LuaAllocator::Allocate(&a, nullptr, 0, size), freed);
    live.pop_back();
    for (auto& [p, n] : live) LuaAllocator::Allocate(&a, p, n, 0);
}

TEST(LuaAllocator, ScriptsRunOnItAsOnLuasOwn) {
    platform::lua::State lua;
    lua.DoString(R"(
        local t = {}
        for i = 1, 5000 do t[i] = string.rep(string.char(65 + i % 26), i % 600) end
        for i = 1, 5000, 2 do t[i] = nil end
        collectgarbage()
        local grown = {}
        for i = 1, 3000 do grown['k' .. i] = {i, tostring(i), {i}} end
        for i = 1, 3000, 3 do grown['k' .. i] = nil end
        collectgarbage()
        ok = 0
        for i = 2, 5000, 2 do if t[i] == string.rep(string.char(65 + i % 26), i % 600) then ok = ok + 1 end end
        for i = 1, 3000 do
            local g = grown['k' .. i]
            if g and g[1] == i and g[2] == tostring(i) and g[3][1] == i then ok = ok + 1 end
        end
    )",
                 "churn");
    EXPECT_EQ(testsupport::EvalLua(lua, "ok"), "4500");  // 2500 strings and 2000 kept records
}

// Growth past the limit is refused and remembered; shrinking and freeing never are, and the count
// follows every block across the size classes and the C library.
TEST(LuaAllocator, ALimitRefusesGrowthButNeverShrinking) {
    LuaAllocator a;
    a.SetLimit(1000);
    void* small = LuaAllocator::Allocate(&a, nullptr, 0, 100);
    void* large = LuaAllocator::Allocate(&a, nullptr, 0, 800);
    ASSERT_TRUE(small && large);
    EXPECT_EQ(a.inUse(), 900u);
    EXPECT_EQ(LuaAllocator::Allocate(&a, nullptr, 0, 101), nullptr);
    EXPECT_TRUE(a.refused());
    a.ClearRefused();
    void* last = LuaAllocator::Allocate(&a, nullptr, 0, 100);  // up to the limit itself
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(a.refused());
    LuaAllocator::Allocate(&a, last, 100, 0);
    EXPECT_EQ(LuaAllocator::Allocate(&a, small, 100, 201), nullptr);  // growing a block counts too
    a.ClearRefused();
    large = LuaAllocator::Allocate(&a, large, 800, 10);  // from the C library into a size class
    ASSERT_NE(large, nullptr);
    EXPECT_EQ(a.inUse(), 110u);
    a.SetLimit(50);  // now over: shrinking still works
    small = LuaAllocator::Allocate(&a, small, 100, 20);
    EXPECT_NE(small, nullptr);
    EXPECT_FALSE(a.refused());
    LuaAllocator::Allocate(&a, small, 20, 0);
    LuaAllocator::Allocate(&a, large, 10, 0);
    EXPECT_EQ(a.inUse(), 0u);
}

TEST(LuaAllocator, ScriptsOverTheLimitGetLuasMemoryError) {
    platform::lua::State lua;
    lua.SetMemoryLimit(lua.MemoryInUse() + (size_t{4} << 20));
    EXPECT_NE(testsupport::LuaError(lua, "local s = string.rep('x', 8 << 20)").find("not enough memory"),
              std::string::npos);
    EXPECT_TRUE(lua.MemoryRefused());
    lua.ClearMemoryRefused();
    EXPECT_EQ(testsupport::EvalLua(lua, "#string.rep('x', 1 << 20)"), "1048576");  // the state goes on
    EXPECT_FALSE(lua.MemoryRefused());
}

}  // namespace
