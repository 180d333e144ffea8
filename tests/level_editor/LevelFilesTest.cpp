// Level files: member order, defaults, malformed files, and the save of a level and its export.
#include <gtest/gtest.h>

#include <filesystem>

#include "LuaReadBack.h"
#include "TestSupport.h"
#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/Application.h"

using namespace MapEditor;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// Every list is filled and members such as bgHeight (12, default 10) and price (7, default 10)
// differ from their defaults, so a member lost in a round trip shows up as a difference. The items
// stand in descending key order, 505 before 101, which leaves SaveData something to sort. Keys are
// row * 100 + column: 308 is x 8, y 3.
MapEdJSONData SampleLevel() {
    MapEdJSONData d;
    d.mapId = "1001";
    d.bgName = "bg_雪";
    d.bgHeight = 12;
    d.tileDataList = {101, 305};
    d.itemDataList = {{505, 5, 5, 1301, MapItemType::SpObstacle, 2, "405|505"},
                      {101, 1, 1, 102, MapItemType::Mine, 1, "a3"}};
    d.fossilList = {{308, 8, 3, 1, 90, {308, 408}, 2}};
    d.bigBoomExList = {{210, {209, 211}, 7}};
    return d;
}

// A data folder with the two folders the editor writes into.
struct DataFolder {
    // Owns the folder, so every path handed out below is good only while this struct lives.
    TempDir dir;
    DataFolder() {
        std::filesystem::create_directories(dir / "MapEditor/Config");
        std::filesystem::create_directories(dir / "lua/Config/MapConfig");
        // A process-wide setting: the functions under test find their files through it, not
        // through an argument.
        platform::Application::dataPath = dir.str();
    }
    std::filesystem::path level(const std::string& id) const { return dir / ("MapEditor/Config/map_" + id + ".json"); }
    std::filesystem::path lua(const std::string& id) const { return dir / ("lua/Config/MapConfig/map_" + id + ".lua"); }
    size_t FileCount() const {
        size_t n = 0;
        // The bool adds 1 for a regular file and 0 for a directory, so the folders made in the
        // constructor do not count.
        for (auto& e : std::filesystem::recursive_directory_iterator(dir.path())) n += e.is_regular_file();
        return n;
    }
};

}  // namespace

TEST(LevelFile, IndentedMembersInDeclaredOrderAndRoundTrip) {
    auto d = SampleLevel();
    std::string text = LevelFileText(d);
    const char* order[] = {
        "\"mapId\"",      "\"bgName\"", "\"bgHeight\"", "\"tileDataList\"", "\"itemDataList\"",  "\"key\"",
        "\"x\"",          "\"y\"",      "\"id\"",       "\"type\"",         "\"dif\"",           "\"exData\"",
        "\"fossilList\"", "\"rotate\"", "\"effKeys\"",  "\"groupId\"",      "\"bigBoomExList\"", "\"price\""};
    // Each search starts at the previous hit, so a name that stands only earlier in the text is
    // not found and the test stops there. Names that occur in several lists, such as "key", are
    // listed once, for their first place.
    size_t pos = 0;
    for (const char* name : order) {
        size_t at = text.find(name, pos);
        ASSERT_NE(at, std::string::npos) << name << " out of order in\n" << text;
        pos = at;
    }
    // rfind with position 0 can match only at the very start, which makes this a prefix check.
    EXPECT_EQ(text.rfind("{\n    \"mapId\": \"1001\",\n    \"bgName\": \"bg_雪\",\n", 0), 0u) << text;  // UTF-8 as is
    EXPECT_EQ(ParseMapEdJSONData(text, "x"), d);
}

TEST(LevelFile, AbsentMembersTakeDefaultsAndUnknownOnesAreIgnored) {
    auto d = ParseMapEdJSONData(
        R"({"mapId":"5","extra":{"a":[1]},"itemDataList":[{"x":4,"y":2,"note":1}],
            "fossilList":[{}],"bigBoomExList":[{"key":3,"effKeys":null}]})",
        "f");
    EXPECT_EQ(d.mapId, "5");
    EXPECT_EQ(d.bgName, "");
    EXPECT_EQ(d.bgHeight, 10);
    ASSERT_EQ(d.itemDataList.size(), 1u);
    // The key stays 0 when absent; it is not worked out from x 4 and y 2, which would give 204.
    EXPECT_EQ(d.itemDataList[0], (MapEdJSONItemData{0, 4, 2, 0, MapItemType::Mine, 1, ""}));
    EXPECT_EQ(d.fossilList[0], FossilData{});
    // A null effKeys reads as an empty list, whereas an object in its place is refused in the next
    // test.
    EXPECT_EQ(d.bigBoomExList[0], (BigBoomExData{3, {}, 10}));
    EXPECT_EQ(ParseMapEdJSONData("{}", "f"), MapEdJSONData{});
}

TEST(LevelFile, MalformedFilesNameThePathAndTheFault) {
    struct Case {
        const char* text;
        const char* fragment;
    } cases[] = {
        {"{\"mapId\": \"1\",\n \"bgHeight\": }", "/lv.json: malformed JSON at byte 29: syntax error"},
        {"", "/lv.json: malformed JSON at byte"},
        {"[1,2]", "/lv.json: document: expected an object"},
        {R"({"bgHeight": "10"})", "/lv.json: bgHeight: expected an integer"},
        {R"({"bgHeight": 1.5})", "/lv.json: bgHeight: expected an integer"},
        {R"({"bgHeight": 4294967296})", "/lv.json: bgHeight: integer out of range"},
        {R"({"mapId": 1001})", "/lv.json: mapId: expected a string"},
        {R"({"tileDataList": [101, "x"]})", "/lv.json: tileDataList[1]: expected an integer"},
        {R"({"itemDataList": [{}, {"exData": 3}]})", "/lv.json: itemDataList[1].exData: expected a string"},
        {R"({"fossilList": [{"effKeys": {}}]})", "/lv.json: fossilList[0].effKeys: expected a list"},
        {R"({"bigBoomExList": [7]})", "/lv.json: bigBoomExList[0]: expected an object"},
        {R"({"bgHeight": 1e999})", "/lv.json: malformed JSON"},
        // Rows past the format's: the grid of 100000 rows aborted the editor, 1000 took 349 MB, and
        // -5 dropped every walkable cell from the export.
        {R"({"bgHeight": 100000})", "/lv.json: bgHeight: out of range (1 to 999)"},
        {R"({"bgHeight": 2147483647})", "/lv.json: bgHeight: out of range (1 to 999)"},
        {R"({"bgHeight": 1000})", "/lv.json: bgHeight: out of range (1 to 999)"},
        {R"({"bgHeight": 0})", "/lv.json: bgHeight: out of range (1 to 999)"},
        {R"({"bgHeight": -5})", "/lv.json: bgHeight: out of range (1 to 999)"},
        // A column past 99 would name a cell of the next row (keys are x + 100 y).
        {R"({"itemDataList": [{"x": 100, "y": 1}]})", "/lv.json: itemDataList[0].x: out of range (1 to 99)"},
        {R"({"fossilList": [{"x": 1, "y": 1000}]})", "/lv.json: fossilList[0].y: out of range (1 to 999)"},
    };
    for (const auto& c : cases) {
        try {
            ParseMapEdJSONData(c.text, "/lv.json");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

TEST(LevelFile, MissingFileIsReportedWithItsPath) {
    DataFolder data;
    try {
        ReadLevelFile(data.level("42").string());
        FAIL();
    } catch (const EditorFileError& e) {
        // Compared whole: the path follows the message directly, with no separator.
        EXPECT_EQ(std::string(e.what()), "文件不存在" + data.level("42").string());
    }
}

TEST(SaveData, SortsItemsTakesTheGridCellsAndWritesBothFiles) {
    DataFolder data;
    auto d = SampleLevel();
    d.itemDataList = {{505, 5, 5, 1, MapItemType::Mine, 1, "c"},
                      {101, 1, 1, 1, MapItemType::Mine, 1, "a"},
                      {303, 3, 3, 1, MapItemType::Mine, 1, "b"}};
    // The record is changed in place: its items are now sorted by key, and the comparisons below
    // rely on that.
    SaveData("1001", d, {101, 305});
    EXPECT_EQ(d.tileDataList, (std::vector<int>{101, 305}));
    ASSERT_EQ(d.itemDataList.size(), 3u);
    EXPECT_EQ(d.itemDataList[0].key, 101);
    EXPECT_EQ(d.itemDataList[2].key, 505);
    EXPECT_EQ(ReadFile(data.level("1001")), LevelFileText(d));
    EXPECT_EQ(ReadFile(data.lua("1001")), LuaConfigText(d, {101, 305}));
    LuaReadBack lua(ReadFile(data.lua("1001")));
    // Lua lists count from 1, so entry 2 is the middle key, 303, whose text is "b".
    EXPECT_EQ(lua.Eval("Config.MapConfig[1001].itemDataList[2].exData"), "b");
    EXPECT_EQ(data.FileCount(), 2u);  // no temporary file left behind
}

// The two ids have separate jobs: the opening id names the files, the record's mapId becomes the
// table key and the mapId value inside the export.
TEST(SaveData, ExportsUnderTheOpeningIdWithTheRecordsOwnId) {
    DataFolder data;
    auto d = SampleLevel();
    d.mapId = "2002";
    SaveData("1001", d, {});
    LuaReadBack lua(ReadFile(data.lua("1001")));
    EXPECT_EQ(lua.Eval("Config.MapConfig[2002].mapId"), "2002");
    EXPECT_FALSE(std::filesystem::exists(data.lua("2002")));
}

TEST(SaveData, RefusedExportWritesNothing) {
    DataFolder data;
    WriteFile(data.level("1001"), "old level");
    WriteFile(data.lua("1001"), "old export");
    auto d = SampleLevel();
    d.mapId = "1001 or os.exit()";
    // The bad id is found while the export text is built, so that step has to come before the
    // level file is written; otherwise the old level would already be gone when the export is
    // refused.
    EXPECT_THROW(SaveData("1001", d, {}), LuaExportError);
    EXPECT_EQ(ReadFile(data.level("1001")), "old level");
    EXPECT_EQ(ReadFile(data.lua("1001")), "old export");
    EXPECT_THROW(SaveData("", d, {}), EditorFileError);  // no level open
}

TEST(SaveData, FailedExportKeepsTheNewLevelFileAndThePreviousExport) {
    DataFolder data;
    // With its folder gone the export cannot be written, although its text is valid.
    std::filesystem::remove_all(data.dir / "lua");
    auto d = SampleLevel();
    try {
        SaveData("1001", d, {101});
        FAIL();
    } catch (const EditorFileError& e) {
        EXPECT_NE(std::string(e.what()).find(data.lua("1001").string() + ": cannot write"), std::string::npos)
            << e.what();
    }
    // The level file is written before the export and is not rolled back when the export fails.
    EXPECT_EQ(ReadFile(data.level("1001")), LevelFileText(d));
}

TEST(SaveData, GridCellsOfARecord) {
    MapEdJSONData d;
    d.bgHeight = 3;
    // Duplicates, unsorted keys and keys off the grid (column 0 or 16, row 0 or 4, negative).
    d.tileDataList = {305, 101, 305, 100, 116, 15, 401, -101, 115, 301};
    // Columns run from 1 to 15 and rows from 1 to bgHeight, so 115 (row 1, column 15) and 301 (row
    // 3, column 1) are corner cells and stay. The result is sorted and holds each key once.
    EXPECT_EQ(GridWalkableCells(d), (std::vector<int>{101, 115, 301, 305}));
    d.tileDataList = {101};
    d.bgHeight = -2;
    // A negative height leaves no rows, so even 101 is dropped.
    EXPECT_TRUE(GridWalkableCells(d).empty());
}

TEST(EditorState, ExactTextAndReadBack) {
    DataFolder data;
    EXPECT_EQ(EditorStateText("1001"), "{ \"mapId\" : \"1001\"}");
    // The text ends at the brace, with no line break after it.
    EXPECT_EQ(EditorStateText("1001").size(), 19u);
    // An id that is not UTF-8 would be rewritten into one that names no level: refused.
    EXPECT_THROW(EditorStateText("10\xff"), EditorFileError);
    WriteEditorState("1001");
    EXPECT_EQ(ReadFile(data.dir / "MapEditor/Config/editor.json"), "{ \"mapId\" : \"1001\"}");
    EXPECT_EQ(ReadEditorState(GetEditorStatePath()).mapId, "1001");
    // An id typed with a quote or backslash still reads back as typed.
    WriteEditorState("a\"b\\c");
    EXPECT_EQ(ReadEditorState(GetEditorStatePath()).mapId, "a\"b\\c");
    WriteFile(data.dir / "MapEditor/Config/editor.json", "{ \"mapId\" : 1001}");
    // A number is not converted to text: mapId has to be a JSON string.
    EXPECT_THROW(ReadEditorState(GetEditorStatePath()), EditorFileError);
}

// The game the play button starts is remembered after the id; opening another level keeps it.
TEST(EditorState, GameFoldersFollowTheIdAndOutliveLevelChanges) {
    DataFolder data;
    WriteEditorState(MapEditorData{"1001", "/games/dig \"2\"/scripts", ""});
    EXPECT_EQ(ReadFile(data.dir / "MapEditor/Config/editor.json"),
              R"({ "mapId" : "1001", "gameScripts" : "/games/dig \"2\"/scripts", "gameRes" : ""})");
    WriteEditorState("1002");
    EXPECT_EQ(CurrentEditorState(), (MapEditorData{"1002", "/games/dig \"2\"/scripts", ""}));
    // Without a game folder the file is the plain one.
    WriteEditorState(MapEditorData{"1003", "", ""});
    EXPECT_EQ(ReadFile(data.dir / "MapEditor/Config/editor.json"), "{ \"mapId\" : \"1003\"}");
}
