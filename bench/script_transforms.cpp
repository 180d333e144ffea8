// What a script pays to move transforms: 1,000 `t.localPosition = Host.Vector3(x, y, 0)` through the
// engine types' binding (the per-sprite step of bench/larkmoor-sprites), and reading them back.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/engine/Engine.h"
#include "platform/lua/EngineTypes.h"
#include "platform/lua/LuaState.h"

namespace {

void RunChunk(benchmark::State& st, const char* body) {
    platform::Engine engine;
    platform::lua::State lua;
    platform::lua::BindEngineTypes(lua);
    lua.DoString("ts = {} for i = 1, 1000 do ts[i] = Host.GameObject('t').transform end", "setup");
    lua.DoString(std::string("function Step() local V = Host.Vector3 ") + body + " end", "step");
    lua_State* L = lua.L();
    for (auto _ : st) {
        lua_getglobal(L, "Step");
        lua_call(L, 0, 0);
    }
    st.SetItemsProcessed(st.iterations() * 1000);
}

void BM_SetLocalPosition1000(benchmark::State& st) {
    RunChunk(st, "for i = 1, 1000 do ts[i].localPosition = V(i, 2 * i, 0) end");
}
BENCHMARK(BM_SetLocalPosition1000)->Unit(benchmark::kMicrosecond);

void BM_GetLocalPosition1000(benchmark::State& st) {
    RunChunk(st, "local s = 0 for i = 1, 1000 do s = s + ts[i].localPosition.x end");
}
BENCHMARK(BM_GetLocalPosition1000)->Unit(benchmark::kMicrosecond);

// The two halves of the set: making the vectors, and setting one made beforehand.
void BM_MakeVector1000(benchmark::State& st) { RunChunk(st, "for i = 1, 1000 do local v = V(i, 2 * i, 0) end"); }
BENCHMARK(BM_MakeVector1000)->Unit(benchmark::kMicrosecond);

void BM_SetMadeVector1000(benchmark::State& st) {
    RunChunk(st, "local v = V(1, 2, 0) for i = 1, 1000 do ts[i].localPosition = v end");
}
BENCHMARK(BM_SetMadeVector1000)->Unit(benchmark::kMicrosecond);

}  // namespace
