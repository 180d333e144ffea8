// What a script pays to touch host objects, beside the same loop in plain Lua: 1,000 objects per
// step, written as scripts write them (globals, `Host.Vector3`), each pair in one process
// (bench/compare-binding.sh turns the pairs into figures).
//   Set:  `ts[i].localPosition = Host.Vector3(x, y, 0)`   against `ts[i].p = {x = x, y = y, z = 0}`
//   Get:  `ts[i].localPosition.x`                        against `ts[i].p.x`
//   Call: `gs[i]:SetActive(true)`                        against a Lua function writing a field
// The floors are the least any binding can pay, with no checks at all: for Get, a C __index that only
// copies the vector into a new userdata, and one on that userdata that only returns x; for Call, a C
// __index that only looks the method up, and a C method that only sets a flag.
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>

#include "platform/engine/Engine.h"
#include "platform/lua/EngineTypes.h"
#include "platform/lua/LuaState.h"

namespace {

constexpr const char* kHostSetup = R"(
    gs, ts = {}, {}
    for i = 1, 1000 do gs[i] = Host.GameObject('t') ts[i] = gs[i].transform end)";
constexpr const char* kLuaSetup = R"(
    gs, ts = {}, {}
    for i = 1, 1000 do gs[i] = {p = {x = 0, y = 0, z = 0}} ts[i] = gs[i] end)";

void RunChunk(benchmark::State& st, const char* setup, const char* body, void (*prepare)(lua_State*) = nullptr) {
    platform::Engine engine;
    platform::lua::State lua;
    platform::lua::BindEngineTypes(lua);
    if (prepare) prepare(lua.L());
    lua.DoString(setup, "setup");
    lua.DoString(std::string("function Step() ") + body + " end", "step");
    lua_State* L = lua.L();
    for (auto _ : st) {
        lua_getglobal(L, "Step");
        lua_call(L, 0, 0);
    }
    st.SetItemsProcessed(st.iterations() * 1000);
}

void BM_Set_Host(benchmark::State& st) {
    RunChunk(st, kHostSetup, "for i = 1, 1000 do ts[i].localPosition = Host.Vector3(i, 2 * i, 0) end");
}
void BM_Set_Lua(benchmark::State& st) {
    RunChunk(st, kLuaSetup, "for i = 1, 1000 do ts[i].p = {x = i, y = 2 * i, z = 0} end");
}
void BM_Get_Host(benchmark::State& st) {
    RunChunk(st, kHostSetup, "local s = 0 for i = 1, 1000 do s = s + ts[i].localPosition.x end");
}
void BM_Get_Lua(benchmark::State& st) {
    RunChunk(st, kLuaSetup, "local s = 0 for i = 1, 1000 do s = s + ts[i].p.x end");
}
void BM_Call_Host(benchmark::State& st) { RunChunk(st, kHostSetup, "for i = 1, 1000 do gs[i]:SetActive(true) end"); }
void BM_Call_Lua(benchmark::State& st) {
    RunChunk(st, kLuaSetup,
             "local function SetActive(o, a) o.active = a end for i = 1, 1000 do SetActive(gs[i], true) end");
}
BENCHMARK(BM_Set_Host)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Set_Lua)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Get_Host)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Get_Lua)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Call_Host)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Call_Lua)->Unit(benchmark::kMicrosecond);

// The floor of Get: `fs[i].p.x` where fs[i] holds a pointer to a host vector.
int FloorVectorIndex(lua_State* L) {
    lua_pushnumber(L, static_cast<float*>(lua_touserdata(L, 1))[0]);
    return 1;
}
int FloorObjectIndex(lua_State* L) {
    const float* p = *static_cast<float**>(lua_touserdata(L, 1));
    std::memcpy(lua_newuserdata(L, 3 * sizeof(float)), p, 3 * sizeof(float));
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_setmetatable(L, -2);
    return 1;
}
void PrepareFloor(lua_State* L) {
    static float vectors[1000][3] = {};
    lua_newtable(L);
    lua_pushcfunction(L, FloorVectorIndex);
    lua_setfield(L, -2, "__index");
    lua_newtable(L);
    lua_pushvalue(L, -2);
    lua_pushcclosure(L, FloorObjectIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_createtable(L, 1000, 0);
    for (int i = 0; i < 1000; ++i) {
        *static_cast<float**>(lua_newuserdata(L, sizeof(float*))) = vectors[i];
        lua_pushvalue(L, -3);
        lua_setmetatable(L, -2);
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "fs");
    lua_pop(L, 2);
}
void BM_Get_Floor(benchmark::State& st) {
    RunChunk(st, kLuaSetup, "local s = 0 for i = 1, 1000 do s = s + fs[i].p.x end", PrepareFloor);
}
BENCHMARK(BM_Get_Floor)->Unit(benchmark::kMicrosecond);

// The floor of Call: `fs[i]:SetActive(true)` where fs[i] holds a pointer to a host flag.
int FloorSetActive(lua_State* L) {
    **static_cast<bool**>(lua_touserdata(L, 1)) = lua_toboolean(L, 2);
    return 0;
}
int FloorMethodIndex(lua_State* L) {
    lua_pushvalue(L, 2);
    lua_rawget(L, lua_upvalueindex(1));
    return 1;
}
void PrepareCallFloor(lua_State* L) {
    static bool flags[1000] = {};
    lua_newtable(L);
    lua_newtable(L);
    lua_pushcfunction(L, FloorSetActive);
    lua_setfield(L, -2, "SetActive");
    lua_pushcclosure(L, FloorMethodIndex, 1);
    lua_setfield(L, -2, "__index");
    lua_createtable(L, 1000, 0);
    for (int i = 0; i < 1000; ++i) {
        *static_cast<bool**>(lua_newuserdata(L, sizeof(bool*))) = &flags[i];
        lua_pushvalue(L, -3);
        lua_setmetatable(L, -2);
        lua_rawseti(L, -2, i + 1);
    }
    lua_setglobal(L, "fs");
    lua_pop(L, 1);
}
void BM_Call_Floor(benchmark::State& st) {
    RunChunk(st, kLuaSetup, "for i = 1, 1000 do fs[i]:SetActive(true) end", PrepareCallFloor);
}
BENCHMARK(BM_Call_Floor)->Unit(benchmark::kMicrosecond);

// The two halves of the set: making the vectors, and setting one made beforehand.
void BM_MakeVector1000(benchmark::State& st) {
    RunChunk(st, kHostSetup, "for i = 1, 1000 do local v = Host.Vector3(i, 2 * i, 0) end");
}
BENCHMARK(BM_MakeVector1000)->Unit(benchmark::kMicrosecond);

void BM_SetMadeVector1000(benchmark::State& st) {
    RunChunk(st, kHostSetup, "local v = Host.Vector3(1, 2, 0) for i = 1, 1000 do ts[i].localPosition = v end");
}
BENCHMARK(BM_SetMadeVector1000)->Unit(benchmark::kMicrosecond);

}  // namespace
