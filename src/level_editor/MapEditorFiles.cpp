// The editor's files: level file, Lua export and editor state, read and saved.
#include "level_editor/MapEditorFiles.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fmt/format.h>

#include "level_editor/MapEditorUtils.h"
#include "platform/engine/Application.h"
#include "platform/fs/Files.h"
#include "util/StringUtils.h"

namespace MapEditor {

namespace {

void AppendInt(std::string& out, int v) {
    char buf[16];
    auto r = fmt::format_to_n(buf, sizeof buf, "{}", v);
    out.append(buf, r.out);
}

// Steps 5 and 6 of the layout: one table per line, a comma after every entry but the last.
template <class Record>
void AppendRecordLines(std::string& out, const std::vector<Record>& list) {
    for (size_t i = 0; i < list.size(); ++i) {
        out += "    ";
        out += MapEditorUtils::Obj2LuaStr(list[i]);
        out += i + 1 < list.size() ? ",\n" : "\n";
    }
}

}  // namespace

// Digits only, and few enough that Lua reads the unquoted id as an integer, not a float that other
// long ids would collide with.
bool IsLevelId(std::string_view s) {
    return !s.empty() && s.size() <= 18 && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string ReadWholeFile(const std::string& path) {
    try {
        return platform::fs::ReadAll(path);
    } catch (const platform::fs::FileError& e) {
        throw EditorFileError(e.what());
    }
}

void WriteWholeFile(const std::string& path, std::string_view text) {
    // The folders are the project's own: a missing one is an error, not something to create.
    try {
        platform::fs::WriteAtomic(path, text, false);
    } catch (const platform::fs::FileError& e) {
        throw EditorFileError(e.what());
    }
}

std::string LevelFileText(const MapEdJSONData& mapData) {
    try {
        return platform::DumpIndented(ToJson(mapData), 4);
    } catch (const nlohmann::json::exception& e) {
        // Only a text that is not valid UTF-8 gets here; the level file is UTF-8 JSON.
        throw EditorFileError(fmt::format("level {}: cannot be written as UTF-8 JSON: {}", mapData.mapId, e.what()));
    }
}

MapEdJSONData ReadLevelFile(const std::string& path) {
    // Only a name that is not there at all is "missing"; a link that leads nowhere, a folder or a
    // device is reported by the read with its real reason.
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(path, ec))) throw EditorFileError("文件不存在" + path);
    return ParseMapEdJSONData(ReadWholeFile(path), path);
}

std::string LuaConfigText(const MapEdJSONData& mapData, const std::vector<int>& walkableCells) {
    // The id stands unquoted as the table index and as a value: anything but digits would change the
    // chunk's code, so it is refused rather than written.
    if (!IsLevelId(mapData.mapId))
        throw LuaExportError(fmt::format(
            "level id \"{}\" is not a decimal number of at most 18 digits; the Lua export writes it unquoted "
            "and is refused",
            mapData.mapId));

    std::string out;
    out.reserve(256 + walkableCells.size() * 6 + mapData.itemDataList.size() * 72 + mapData.fossilList.size() * 96 +
                mapData.bigBoomExList.size() * 32);
    out += fmt::format("Config.MapConfig = Config.MapConfig or {{}}\nConfig.MapConfig[{0}] = {{\nmapId = {0},\n",
                       mapData.mapId);
    out += "bgName = \"";
    MapEditorUtils::AppendLuaStringBody(out, mapData.bgName);
    out += "\",\n";
    out += "bgHeight = ";
    AppendInt(out, mapData.bgHeight);
    out += ",\n";

    out += "tileDataList = {";
    for (size_t i = 0; i < walkableCells.size(); ++i) {
        if (i % 10 == 0) out += "\n    ";
        if (i != 0) out += ',';
        AppendInt(out, walkableCells[i]);
    }
    out += "},\n";

    out += "itemDataList = {\n";
    AppendRecordLines(out, mapData.itemDataList);
    out += "},\n";

    out += "fossilList = {\n";
    AppendRecordLines(out, mapData.fossilList);
    out += "},\n";

    out += "bigBoomExList = {\n";
    for (size_t i = 0; i < mapData.bigBoomExList.size(); ++i) {
        const auto& b = mapData.bigBoomExList[i];
        out += "    [";
        AppendInt(out, b.key);
        out += "] = {";
        out += MapEditorUtils::List2LuaStr(b.effKeys);
        out += '}';
        out += i + 1 < mapData.bigBoomExList.size() ? ",\n" : "\n";
    }
    out += "}\n";
    out += "}\n";
    return out;
}

void FillItemKeys(MapEdJSONData& mapData) {
    for (auto& item : mapData.itemDataList)
        if (item.key == 0) item.key = MapEditorUtils::GetTileKey(item.x, item.y);
}

GridCells SortGridWalkableCells(const MapEdJSONData& mapData) {
    GridCells out;
    out.cells.reserve(mapData.tileDataList.size());
    for (int key : mapData.tileDataList) {
        int x = MapEditorUtils::GetTileX(key), y = MapEditorUtils::GetTileY(key);
        if (x >= 1 && x <= MapEditorCfg::lineNum && y >= 1 && y <= mapData.bgHeight)
            out.cells.push_back(key);
        else
            out.outside.push_back(key);
    }
    // Inside the grid, ascending key order is the grid's row-by-row order.
    std::sort(out.cells.begin(), out.cells.end());
    for (size_t i = 1; i < out.cells.size(); ++i)
        if (out.cells[i] == out.cells[i - 1]) out.repeated.push_back(out.cells[i]);
    out.cells.erase(std::unique(out.cells.begin(), out.cells.end()), out.cells.end());
    return out;
}

std::vector<int> GridWalkableCells(const MapEdJSONData& mapData) { return SortGridWalkableCells(mapData).cells; }

void SaveData(const std::string& openMapId, MapEdJSONData& mapData, const std::vector<int>& walkableCells) {
    if (openMapId.empty()) throw EditorFileError("no level is open: nothing to save");
    mapData.tileDataList = walkableCells;
    std::stable_sort(mapData.itemDataList.begin(), mapData.itemDataList.end(),
                     [](const MapEdJSONItemData& a, const MapEdJSONItemData& b) { return a.key < b.key; });

    const std::string jsonPath = MapEditorUtils::GetMapJsonPath(openMapId);
    const std::string luaPath = MapEditorUtils::GetMapLuaPath(openMapId);
    std::string levelText, luaText;
    try {
        levelText = LevelFileText(mapData);
    } catch (const EditorFileError& e) {
        throw EditorFileError(fmt::format("{}: {}", jsonPath, e.what()));
    }
    try {
        luaText = LuaConfigText(mapData, walkableCells);
    } catch (const LuaExportError& e) {
        throw LuaExportError(fmt::format("{}: {}", luaPath, e.what()));
    }
    WriteWholeFile(jsonPath, levelText);
    WriteWholeFile(luaPath, luaText);
}

void SaveLuaConfig(const std::string& openMapId, const MapEdJSONData& mapData, const std::vector<int>& walkableCells) {
    const std::string luaPath = MapEditorUtils::GetMapLuaPath(openMapId);
    std::string luaText;
    try {
        luaText = LuaConfigText(mapData, walkableCells);
    } catch (const LuaExportError& e) {
        throw LuaExportError(fmt::format("{}: {}", luaPath, e.what()));
    }
    WriteWholeFile(luaPath, luaText);
}

GridCells ExportLevel(const std::string& mapId) {
    // The id becomes part of file paths: "x/../../victim" or a line break must never reach them.
    if (!IsLevelId(mapId))
        throw EditorFileError("level id \"" + utils::EscapeForLog(mapId, 64) +
                              "\" is not a decimal number of at most 18 digits; no file is read or written");
    MapEdJSONData mapData = ReadLevelFile(MapEditorUtils::GetMapJsonPath(mapId));
    FillItemKeys(mapData);
    GridCells grid = SortGridWalkableCells(mapData);
    // A fresh checkout may lack the export folder; the pipeline should not have to make it.
    std::filesystem::path luaDir = std::filesystem::path(MapEditorUtils::GetMapLuaPath(mapId)).parent_path();
    std::error_code ec;
    std::filesystem::create_directories(luaDir, ec);
    if (ec) throw EditorFileError(fmt::format("{}: cannot create the folder ({})", luaDir.string(), ec.message()));
    SaveData(mapId, mapData, grid.cells);
    return grid;
}

std::string CopyLuaExport(const std::string& mapId, const std::string& folder) {
    if (!IsLevelId(mapId)) throw EditorFileError(fmt::format("level id \"{}\" is not decimal digits", mapId));
    std::string target = (std::filesystem::path(folder) / fmt::format("map_{0}.lua", mapId)).string();
    const std::string text = ReadWholeFile(MapEditorUtils::GetMapLuaPath(mapId));
    try {
        platform::fs::WriteAtomic(target, text, true);
    } catch (const platform::fs::FileError& e) {
        throw EditorFileError(e.what());
    }
    return target;
}

std::string GetEditorStatePath() {
    return (std::filesystem::path(platform::Application::dataPath) / "MapEditor/Config/editor.json").string();
}

namespace {

// A text as the body of a JSON string, so that any text reads back; a plain one comes out unchanged.
std::string JsonStringBody(const std::string& text, const char* what) {
    std::string quoted;
    try {
        quoted = platform::OrderedJson(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::strict);
    } catch (const nlohmann::json::exception&) {
        throw EditorFileError(fmt::format("{} \"{}\" is not valid UTF-8; the editor state file is not written", what,
                                          utils::EscapeForLog(text, 200)));
    }
    return quoted.substr(1, quoted.size() - 2);
}

}  // namespace

std::string EditorStateText(const std::string& mapId) {
    return fmt::format("{{ \"mapId\" : \"{0}\"}}", JsonStringBody(mapId, "level id"));
}

std::string EditorStateText(const MapEditorData& state) {
    if (state.gameScripts.empty() && state.gameRes.empty()) return EditorStateText(state.mapId);
    return fmt::format("{{ \"mapId\" : \"{0}\", \"gameScripts\" : \"{1}\", \"gameRes\" : \"{2}\"}}",
                       JsonStringBody(state.mapId, "level id"), JsonStringBody(state.gameScripts, "game folder"),
                       JsonStringBody(state.gameRes, "game resource folder"));
}

void WriteEditorState(const std::string& mapId) {
    MapEditorData state = CurrentEditorState();
    state.mapId = mapId;
    WriteEditorState(state);
}

void WriteEditorState(const MapEditorData& state) { WriteWholeFile(GetEditorStatePath(), EditorStateText(state)); }

MapEditorData CurrentEditorState() {
    std::error_code ec;
    const std::string path = GetEditorStatePath();
    if (!std::filesystem::exists(path, ec)) return {};
    try {
        return ReadEditorState(path);
    } catch (const std::exception&) {
        return {};
    }
}

MapEditorData ReadEditorState(const std::string& path) { return ParseMapEditorData(ReadWholeFile(path), path); }

std::string EditorDataFolderProblem(const std::string& appData) {
    namespace fsys = std::filesystem;
    if (appData.empty()) return "--app-data is empty: give the editor's data folder";
    std::error_code ec;
    if (!fsys::is_directory(appData, ec)) return fmt::format("the data folder {} is not a folder", appData);
    struct Need {
        const char* path;
        const char* what;
        bool folder;
    };
    static constexpr Need kNeeds[] = {{"MapEditor/Config/editorCFG.json", "the editor's configuration", false},
                                      {"MapEditor/Config", "the level folder", true},
                                      {"Res/GUI_MapEd/MapEditor/package.json", "the editor's UI package", false}};
    std::string missing;
    for (const Need& n : kNeeds) {
        const fsys::path p = fsys::path(appData) / n.path;
        if (n.folder ? fsys::is_directory(p, ec) : fsys::is_regular_file(p, ec)) continue;
        missing += fmt::format("{}{} ({})", missing.empty() ? "" : ", ", n.path, n.what);
    }
    if (!missing.empty()) return fmt::format("the data folder {} lacks {}", appData, missing);
    const std::string config = (fsys::path(appData) / kNeeds[0].path).string();
    try {
        ParseEditorCFG(ReadWholeFile(config), config);
    } catch (const std::exception& e) {
        return fmt::format("the data folder {}: {}", appData, e.what());
    }
    return {};
}

}  // namespace MapEditor
