// Reads a level file, re-saves it and checks that its Lua export loads in stock Lua 5.3 and reads back
// (or is refused because the level id is not decimal digits).
#include <cstdint>
#include <string>
#include <string_view>

#include "LuaLoadCheck.h"
#include "level_editor/MapEditorFiles.h"

using namespace MapEditor;
using fuzzcheck::Fail;

namespace {

// Compares byte ranges, so the locale plays no part. An empty id is false and must therefore be
// refused by the export, while "007" passes.
bool Digits(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

// Gives the form in which exData is expected back from Lua. Brackets are swapped one by one with
// no check that they pair, so "[1,[2]]" becomes "{1,{2}}" and a lone "]" becomes "}".
std::string Braced(std::string s) {
    for (char& c : s) c = c == '[' ? '{' : c == ']' ? '}' : c;
    return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    MapEdJSONData level;
    try {
        level = ParseMapEdJSONData(text, "fuzz.json");
    } catch (const std::runtime_error&) {
        return 0;  // malformed: reported, nothing else to check
    }

    // The level file reads back as the record it was written from.
    std::string saved = LevelFileText(level);
    // This second parse stands outside any try block, so saved text that the parser rejects
    // escapes as an exception and fails the run, just as a differing record does.
    if (!(ParseMapEdJSONData(saved, "saved.json") == level)) Fail("level file does not round-trip", saved);

    // Runs after the round-trip comparison, so nothing it changes in the level can affect that
    // check.
    FillItemKeys(level);
    auto cells = GridWalkableCells(level);
    std::string lua;
    try {
        lua = LuaConfigText(level, cells);
    } catch (const LuaExportError&) {
        // Together with the check after the catch, this makes the rule two-sided: the export is
        // refused exactly when Digits is false.
        if (Digits(level.mapId)) Fail("refused a decimal level id", level.mapId);
        return 0;
    }
    if (!Digits(level.mapId)) Fail("exported a level id that is not decimal", level.mapId);

    fuzzcheck::LuaRun run(lua);
    lua_State* L = run.L;
    lua_getglobal(L, "Config");
    lua_getfield(L, -1, "MapConfig");
    if (!lua_istable(L, -1)) Fail("no Config.MapConfig", lua);
    lua_pushnil(L);
    // The nil key starts a traversal, so the first entry is fetched without knowing which key the
    // level is stored under. On an empty table lua_next pushes nothing and returns 0.
    if (!lua_next(L, -2)) Fail("Config.MapConfig is empty", lua);
    if (!lua_istable(L, -1)) Fail("level entry is not a table", lua);
    // Kept as an absolute index, because the pushes below would shift a negative one.
    int m = lua_gettop(L);
    if (run.StringField(m, "bgName", lua) != level.bgName) Fail("bgName does not read back", lua);
    lua_getfield(L, m, "tileDataList");
    if (run.Length(-1) != static_cast<lua_Integer>(cells.size())) Fail("tileDataList length", lua);
    lua_pop(L, 1);
    lua_getfield(L, m, "itemDataList");
    int items = lua_gettop(L);
    if (run.Length(items) != static_cast<lua_Integer>(level.itemDataList.size())) Fail("itemDataList length", lua);
    for (size_t i = 0; i < level.itemDataList.size(); ++i) {
        // Lua lists start at 1, so element 0 is read from slot 1. The pop at the end of each round
        // keeps a long item list from filling the Lua stack.
        lua_rawgeti(L, items, static_cast<lua_Integer>(i + 1));
        if (run.StringField(-1, "exData", lua) != Braced(level.itemDataList[i].exData))
            Fail("exData does not read back", lua);
        lua_pop(L, 1);
    }
    lua_getfield(L, m, "fossilList");
    if (run.Length(-1) != static_cast<lua_Integer>(level.fossilList.size())) Fail("fossilList length", lua);
    return 0;
}
