// Reads an editor configuration file, builds the tables and runs the lookups on them, and checks that
// the Lua table text of every record loads in stock Lua 5.3 and reads its texts back.
#include <cstdint>
#include <string>
#include <string_view>

#include "LuaLoadCheck.h"
#include "level_editor/MapEditorCFGMgr.h"
#include "level_editor/MapEditorUtils.h"

using namespace MapEditor;
using fuzzcheck::Fail;

namespace {

std::string Braced(std::string s) {
    for (char& c : s) c = c == '[' ? '{' : c == ']' ? '}' : c;
    return s;
}

// The record's table text must load; each named text must read back (brackets turned into braces).
template <class Record>
void CheckTable(const Record& r, std::initializer_list<std::pair<const char*, const std::string*>> texts) {
    std::string table = MapEditorUtils::Obj2LuaStr(r);
    fuzzcheck::LuaRun run("return " + table);
    if (!lua_istable(run.L, -1)) Fail("record is not a table", table);
    for (const auto& [name, value] : texts)
        if (run.StringField(-1, name, table) != Braced(*value)) Fail("text does not read back", table);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    MapEditorCFGMgr mgr;
    try {
        mgr.Config = ParseEditorCFG(text, "editorCFG.json");
    } catch (const std::runtime_error&) {
        return 0;
    }
    try {
        mgr.BuildTables();
    } catch (const ConfigError&) {
        // repeated id: the entries before it stay loaded
    }
    for (const auto& t : mgr.list_type)
        for (const auto& s : mgr.list_subtype)
            for (const auto& a : mgr.list_actId) (void)mgr.GetListByCond(t, s, a);
    for (const auto& f : mgr.list_fossil) (void)mgr.GetSubFossilListByCond(f);
    for (const auto& [bg, id] : mgr.mapBg2ThemeId) {
        mgr.UpdateThemeId(bg);
        for (const auto& cfg : mgr.Config.SceneObjectConfig) (void)mgr.GetThemeModel(cfg);
    }
    for (const auto& cfg : mgr.Config.SceneObjectConfig) {
        (void)mgr.GetModDes(cfg);
        CheckTable(cfg, {{"Model", &cfg.Model}, {"editorName", &cfg.editorName}});
    }
    for (const auto& cfg : mgr.Config.SubFossilConfig)
        CheckTable(cfg, {{"Model", &cfg.Model}, {"ClientName", &cfg.ClientName}});
    for (const auto& cfg : mgr.Config.StageThemeConfig) CheckTable(cfg, {{"MapBg", &cfg.MapBg}});
    for (const auto& cfg : mgr.Config.EditorMsgConfig) CheckTable(cfg, {{"Des", &cfg.Des}});
    CheckTable(mgr.Config, {});
    return 0;
}
