// "sproto.core" against cjson in the host's Lua state: encode then pack, and unpack then decode, of one
// 20-field message (strings, integers, an array of 10 structs) beside cjson.encode and cjson.decode of
// the same table. bench/compare-sproto.sh turns the figures into ratios.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/lua/LuaState.h"
#include "platform/sproto/Schema.h"

namespace lua = platform::lua;
namespace sp = platform::sproto;

namespace {

// Fills in what the scalar fields share. The array flag and typeIndex keep their defaults, so the
// one struct field sets them itself after the call.
sp::Field Scalar(const std::string& name, uint32_t tag, sp::FieldType type) {
    sp::Field f;
    f.name = name;
    f.tag = tag;
    f.type = type;
    return f;
}

// .Report { .Cell { x 0 : integer  y 1 : integer  kind 2 : string  depth 3 : integer }
//           19 scalar fields (tags 0..18)  cells 19 : *Cell }
std::string BenchSchema() {
    sp::Schema s;
    sp::Type report{"Report", {}, 0};
    const char* names[] = {"id",     "player", "level",   "score",   "gold",   "gems", "moves",
                           "time",   "board",  "theme",   "seed",    "streak", "best", "rank",
                           "region", "device", "version", "session", "note"};
    // The loop index is both the position in names and the tag, so reordering names renumbers the
    // fields. The string tags 1, 8, 9, 14, 15, 16 and 18 are player, board, theme, region, device,
    // version and note, and must agree with the value types in MSG.
    for (uint32_t i = 0; i < 19; ++i) {
        bool text = i == 1 || i == 8 || i == 9 || i == 14 || i == 15 || i == 16 || i == 18;
        report.fields.push_back(Scalar(names[i], i, text ? sp::FieldType::String : sp::FieldType::Integer));
    }
    sp::Field cells = Scalar("cells", 19, sp::FieldType::Struct);
    cells.array = true;
    // An index into s.types below: Report is 0 and Report.Cell is 1, so the order of that list
    // must not change on its own.
    cells.typeIndex = 1;
    report.fields.push_back(cells);
    sp::Type cell{"Report.Cell", {}, 0};
    cell.fields = {Scalar("x", 0, sp::FieldType::Integer), Scalar("y", 1, sp::FieldType::Integer),
                   Scalar("kind", 2, sp::FieldType::String), Scalar("depth", 3, sp::FieldType::Integer)};
    s.types = {report, cell};
    s.Link();
    return s.Write();
}

// Needs the global SCHEMA to be set first. What the benchmark bodies use is left global, because
// each body is compiled later as a separate chunk that could not see this chunk's locals.
const char* kSetup = R"(
    core = require "sproto.core"
    cjson = require "cjson"
    local sp = core.newproto(SCHEMA)
    ST = core.querytype(sp, "Report")
    local cells = {}
    for i = 1, 10 do cells[i] = {x = i, y = 20 - i, kind = "ammonite", depth = i * 1000} end
    MSG = {id = 100042, player = "larkmoor-player-7", level = 37, score = 1234567, gold = 98000, gems = 45,
           moves = 31, time = 1766530000, board = "15x22", theme = "cliffs", seed = 77212, streak = 5,
           best = 2300000, rank = 17, region = "eu-west", device = "desktop", version = "1.4.2",
           session = 8812, note = "first dig of the day", cells = cells}
    PACKED = core.pack(core.encode(ST, MSG))
    PLAIN = core.encode(ST, MSG)
    JSON = cjson.encode(MSG)
)";

class Codec {
public:
    Codec() {
        std::string schema = BenchSchema();
        // The length is passed explicitly, so a zero byte in the binary schema does not cut it
        // short.
        lua_pushlstring(env.L(), schema.data(), schema.size());
        lua_setglobal(env.L(), "SCHEMA");
        env.DoString(kSetup, "setup");
    }
    // Runs `body` 100 times per iteration inside one Lua loop.
    void Run(benchmark::State& st, const char* body) {
        lua_State* L = env.L();
        // Copying the globals into locals once per call keeps global table lookups out of the 100
        // passes. A body can use only these seven names this cheaply.
        std::string code =
            std::string(
                "local core, cjson, ST, MSG, PACKED, PLAIN, JSON = core, cjson, ST, MSG, PACKED, PLAIN, JSON "
                "for i = 1, 100 do ") +
            body + " end";
        // Compiled once, before timing starts; luaL_ref pops the function and keeps it in the
        // registry.
        luaL_loadstring(L, code.c_str());
        int chunk = luaL_ref(L, LUA_REGISTRYINDEX);
        for (auto _ : st) {
            // lua_call consumes the function, so it is pushed again for each iteration.
            lua_rawgeti(L, LUA_REGISTRYINDEX, chunk);
            lua_call(L, 0, 0);
        }
        // One iteration is 100 operations: 50 iterations report 5,000 items, while the printed
        // time per iteration still covers 100.
        st.SetItemsProcessed(st.iterations() * 100);
        luaL_unref(L, LUA_REGISTRYINDEX, chunk);
    }
    lua::State env;
};

// The temporary Codec does its setup before the timed loop and lives until Run returns.
void BM_SprotoEncodePack(benchmark::State& st) { Codec().Run(st, "local s = core.pack(core.encode(ST, MSG))"); }
BENCHMARK(BM_SprotoEncodePack);

void BM_CjsonEncode(benchmark::State& st) { Codec().Run(st, "local s = cjson.encode(MSG)"); }
BENCHMARK(BM_CjsonEncode);

void BM_SprotoUnpackDecode(benchmark::State& st) { Codec().Run(st, "local t = core.decode(ST, core.unpack(PACKED))"); }
BENCHMARK(BM_SprotoUnpackDecode);

void BM_CjsonDecode(benchmark::State& st) { Codec().Run(st, "local t = cjson.decode(JSON)"); }
BENCHMARK(BM_CjsonDecode);

// The halves on their own, to see where the time goes.
void BM_SprotoDecodeOnly(benchmark::State& st) { Codec().Run(st, "local t = core.decode(ST, PLAIN)"); }
BENCHMARK(BM_SprotoDecodeOnly);

void BM_SprotoUnpackOnly(benchmark::State& st) { Codec().Run(st, "local s = core.unpack(PACKED)"); }
BENCHMARK(BM_SprotoUnpackOnly);

}  // namespace
