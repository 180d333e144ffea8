// Stateless helpers of the level editor: file paths, tile keys, scene positions and the Lua table text
// of a record.
#pragma once

#include <glm/vec3.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "assets/PathType.h"
#include "level_editor/MapEditorCfg.h"
#include "level_editor/MapEditorData.h"

namespace MapEditor {

class MapEditorUtils {
public:
    // Data folder joined with "MapEditor/Config/map_{0}.json" / "lua/Config/MapConfig/map_{0}.lua".
    static std::string GetMapJsonPath(const std::string& mapId);
    static std::string GetMapLuaPath(const std::string& mapId);

    // x + 100 * y. Arguments are not checked: keys outside the grid are computed like any other.
    static int GetTileKey(int x, int y);
    // Decoding truncates, so key -1 is column -1 of row 0.
    static int GetTileX(int key) { return key % 100; }
    static int GetTileY(int key) { return key / 100; }

    // Centre of a width x height rectangle anchored at (x, y), relative to the level's root.
    static glm::vec3 GetObjPos(int x, int y, int width, int height);
    // The cell whose own position is (X, Y); the inverse of GetObjPos(x, y, 1, 1).
    static void GetTileByPos(float X, float Y, int& x, int& y);

    // A record's Lua table text: compact JSON with "[" "]" turned into "{" "}" and every "name":
    // turned into name=. Texts are escaped so that they stay one Lua string whatever they hold.
    static std::string Obj2LuaStr(const platform::OrderedJson& record);
    template <class Record>
    static std::string Obj2LuaStr(const Record& record) {
        return Obj2LuaStr(ToJson(record));
    }

    // The values in decimal joined by "," ("" for an empty list).
    static std::string List2LuaStr(const std::vector<int>& list);

    // MapStatic for obstacles, MapItem for every other kind.
    static PathType GetPathType(MapItemType type);

    // The body of a double-quoted Lua string that reads back as `text`: quote, backslash and control
    // characters are escaped, everything else (UTF-8 included) is kept as is.
    static void AppendLuaStringBody(std::string& out, std::string_view text);
};

}  // namespace MapEditor
