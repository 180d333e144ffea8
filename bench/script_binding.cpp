// Script-call cost: a bound static method (int, string) against a hand-written lua_CFunction doing
// the same.
#include <benchmark/benchmark.h>

#include "platform/lua/Binding.h"

namespace lua = platform::lua;

namespace {

// Compares the cost of calling a C++ function from Lua through the binding with that of a plain C
// function. Combine and HandWritten compute the same result, 7 for 1 and 'fossil', and RunLoop
// drives both with the same script.
int Combine(int n, const std::string& s) { return n + static_cast<int>(s.size()); }

int HandWritten(lua_State* L) {
    lua_Integer n = luaL_checkinteger(L, 1);
    size_t len = 0;
    luaL_checklstring(L, 2, &len);
    lua_pushinteger(L, n + static_cast<lua_Integer>(len));
    return 1;
}

struct BenchTag {};

const char* kLoop = "local f = ... ; local s = 'fossil' ; for i = 1, 1000 do f(i, s) end";

void RunLoop(benchmark::State& st, lua::State& env, const char* pushFn) {
    lua_State* L = env.L();
    luaL_loadstring(L, kLoop);
    // Keeps the compiled loop in the registry, so it is compiled once, outside the timing.
    int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : st) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
        luaL_loadstring(L, pushFn);
        // Leaves the function under test above the loop chunk, which then receives it as its
        // argument.
        lua_call(L, 0, 1);
        lua_call(L, 1, 0);
    }
    st.SetItemsProcessed(st.iterations() * 1000);
}

void BM_BoundStatic(benchmark::State& st) {
    lua::State env;
    lua::Bind<BenchTag>(env, "Bench").Static("Combine", &Combine);
    RunLoop(st, env, "return Host.Bench.Combine");
}
BENCHMARK(BM_BoundStatic);

void BM_HandWrittenCFunction(benchmark::State& st) {
    lua::State env;
    lua_register(env.L(), "HandWritten", HandWritten);
    RunLoop(st, env, "return HandWritten");
}
BENCHMARK(BM_HandWrittenCFunction);

}  // namespace
