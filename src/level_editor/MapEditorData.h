// The level editor's records: the level and what is placed on it, the editor state, and the read-only
// configuration tables. Members are declared in file order; every file writes them in this order.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "level_editor/MapEditorCfg.h"
#include "platform/json/Json.h"

namespace MapEditor {

// One placed item. A key of 0 in a file means "derive it from x and y" when the level is opened.
struct MapEdJSONItemData {
    int key = 0;
    int x = 0;
    int y = 0;
    int id = 0;
    MapItemType type = MapItemType::Mine;
    int dif = 1;
    std::string exData;

    bool operator==(const MapEdJSONItemData&) const = default;
};

// One placed fossil piece; effKeys are the absolute cells it covers at its rotation.
struct FossilData {
    int key = 0;
    int x = 0;
    int y = 0;
    int id = 0;
    int rotate = 0;
    std::vector<int> effKeys;
    int groupId = 1;

    bool operator==(const FossilData&) const = default;
};

// Extra data of one big bomb, tied to the bomb item by its anchor key.
struct BigBoomExData {
    int key = 0;
    std::vector<int> effKeys;
    int price = 10;

    bool operator==(const BigBoomExData&) const = default;
};

// What a level's numbers may be, checked as every level, recovery and export is read: a key is
// x + 100 y, so a column past 99 names a cell of the next row; and a level's rows are built as scene
// objects, so their count is bounded.
inline constexpr int kMaxLevelColumn = 99;
inline constexpr int kMaxLevelRows = 999;

// The level.
struct MapEdJSONData {
    std::string mapId;
    std::string bgName;
    int bgHeight = 10;
    std::vector<int> tileDataList;
    std::vector<MapEdJSONItemData> itemDataList;
    std::vector<FossilData> fossilList;
    std::vector<BigBoomExData> bigBoomExList;

    bool operator==(const MapEdJSONData&) const = default;
};

// The editor state: the level that was open last.
struct MapEditorData {
    std::string mapId;
    // The game the play button starts (`larkmoor edit --game-scripts DIR [--game-res DIR]`); empty:
    // none was given.
    std::string gameScripts, gameRes;

    bool operator==(const MapEditorData&) const = default;
};

// One kind of placeable item.
struct SceneObjCFG {
    int ID = 0;
    MapItemType Type{};
    int SubType = 0;
    int ActivityID = 0;
    std::string Model;
    std::vector<std::string> ThemeModel;
    std::vector<int> size;
    std::string editorName;
    float Proportion = 0.0f;

    bool operator==(const SceneObjCFG&) const = default;
};

// One kind of fossil piece.
struct SubFossilCFG {
    int ID = 0;
    std::string Model;
    int FossilId = 0;
    std::vector<int> Size;
    std::vector<int> EffKeys;
    std::string ClientName;

    bool operator==(const SubFossilCFG&) const = default;
};

struct StageThemeCFG {
    int ID = 0;
    std::string MapBg;

    bool operator==(const StageThemeCFG&) const = default;
};

struct EditorMsgCFG {
    MapItemType Type{};
    int SubType = 0;  // -1 matches every sub-type
    std::string Des;

    bool operator==(const EditorMsgCFG&) const = default;
};

// The configuration file's root.
struct EditorCFG {
    std::vector<SceneObjCFG> SceneObjectConfig;
    std::vector<SubFossilCFG> SubFossilConfig;
    std::vector<StageThemeCFG> StageThemeConfig;
    std::vector<EditorMsgCFG> EditorMsgConfig;

    bool operator==(const EditorCFG&) const = default;
};

// A file of the editor that is malformed, unreadable or unwritable; the message names the file.
class EditorFileError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// JSON trees of the records, members in declared order.
platform::OrderedJson ToJson(const MapEdJSONItemData& r);
platform::OrderedJson ToJson(const FossilData& r);
platform::OrderedJson ToJson(const BigBoomExData& r);
platform::OrderedJson ToJson(const MapEdJSONData& r);
platform::OrderedJson ToJson(const MapEditorData& r);
platform::OrderedJson ToJson(const SceneObjCFG& r);
platform::OrderedJson ToJson(const SubFossilCFG& r);
platform::OrderedJson ToJson(const StageThemeCFG& r);
platform::OrderedJson ToJson(const EditorMsgCFG& r);
platform::OrderedJson ToJson(const EditorCFG& r);

// Parse a file's text into a record. A member absent from the text (or null) keeps the record's
// default; an unknown member is ignored. Malformed JSON, a root that is not an object, or a member of
// the wrong type throws (platform::JsonParseError or EditorFileError) naming `source`.
MapEdJSONData ParseMapEdJSONData(std::string_view text, const std::string& source);
MapEditorData ParseMapEditorData(std::string_view text, const std::string& source);
EditorCFG ParseEditorCFG(std::string_view text, const std::string& source);

}  // namespace MapEditor
