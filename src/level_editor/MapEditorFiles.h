// The editor's files: the level file, its Lua export and the editor state file, and the save that
// writes a level and its export.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "level_editor/MapEditorData.h"

namespace MapEditor {

// The Lua export of a level was refused because it would not load as the game's configuration.
class LuaExportError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The level file's text: the record as indented UTF-8 JSON, members in declared order.
std::string LevelFileText(const MapEdJSONData& mapData);
// Reads and parses a level file; a missing file throws "文件不存在" followed by the path, anything
// else that cannot be read (a link that does not resolve, a FIFO, a file over 64 MiB) says why.
MapEdJSONData ReadLevelFile(const std::string& path);

// The Lua export's text for the record and its walkable cells (in grid order). Throws LuaExportError
// when the record's mapId is not decimal digits, since it is written unquoted.
std::string LuaConfigText(const MapEdJSONData& mapData, const std::vector<int>& walkableCells);

// As a level is opened: an item whose key is 0 gets the key of its anchor cell (x, y).
void FillItemKeys(MapEdJSONData& mapData);

// The walkable cells that the editor's grid keeps of a record: keys of tileDataList inside the
// 15 x bgHeight grid, once each, in grid order (rows from 1 up, columns 1 to 15 within a row).
std::vector<int> GridWalkableCells(const MapEdJSONData& mapData);
// The same, with what the grid drops: keys outside it and repeats of a kept key (each in list order).
struct GridCells {
    std::vector<int> cells, outside, repeated;
};
GridCells SortGridWalkableCells(const MapEdJSONData& mapData);

// Whether a level id may name level files: decimal digits, at most 18 of them (the Lua export writes
// it unquoted, and it becomes part of file names).
bool IsLevelId(std::string_view mapId);

// Saves the level opened under `openMapId`: tileDataList becomes walkableCells, the items are sorted
// by key, then the level file and the Lua export are written, in that order. Both texts are built
// before either file is touched, so a refused export writes nothing.
void SaveData(const std::string& openMapId, MapEdJSONData& mapData, const std::vector<int>& walkableCells);
// Writes only the Lua export of the level opened under `openMapId`.
void SaveLuaConfig(const std::string& openMapId, const MapEdJSONData& mapData, const std::vector<int>& walkableCells);

// Opens the level file of `mapId` (item keys filled as on opening) and saves it again as the editor
// does, creating the export's folder when it is missing. Used by the build pipeline's export command.
// An id that is not IsLevelId is refused before any path is built. Returns what the grid dropped.
GridCells ExportLevel(const std::string& mapId);

// What keeps the editor from starting on the data folder `appData`, as one line naming the folder
// and what it lacks (the configuration, the level folder, the UI package) or what is wrong with the
// configuration; empty when nothing does.
std::string EditorDataFolderProblem(const std::string& appData);

// Writes the level's Lua export, as saving last wrote it, into another folder as map_<id>.lua (a
// game's Config/MapConfig), creating the folder when it is missing. Returns the file written.
std::string CopyLuaExport(const std::string& mapId, const std::string& folder);

// Editor state file: data folder + "MapEditor/Config/editor.json".
std::string GetEditorStatePath();
// The state file's exact text for a level id: { "mapId" : "<id>"}. With a game folder remembered,
// its members follow the id's: { "mapId" : "<id>", "gameScripts" : "<dir>", "gameRes" : "<dir>"}.
std::string EditorStateText(const std::string& mapId);
std::string EditorStateText(const MapEditorData& state);
// Writes the state for a level id, keeping the game folders the file remembers.
void WriteEditorState(const std::string& mapId);
void WriteEditorState(const MapEditorData& state);
MapEditorData ReadEditorState(const std::string& path);
// The state file's content, or an empty state when there is none or it does not read.
MapEditorData CurrentEditorState();

// Whole-file helpers. Writing goes to a temporary file in the same folder, renamed over the target,
// so a reader never sees half a file. Both throw EditorFileError naming the path.
std::string ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, std::string_view text);

}  // namespace MapEditor
