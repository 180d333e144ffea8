// The Lua export of a level: its layout, Lua reading it back, and texts that cannot escape.
#include <gtest/gtest.h>

#include "LuaReadBack.h"
#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorUtils.h"

using namespace MapEditor;

namespace {

// The height stays at its default of 10 and all lists are empty, so a test adds only what it
// checks.
MapEdJSONData Level(std::string id = "1001") {
    MapEdJSONData d;
    d.mapId = std::move(id);
    d.bgName = "bg_sand";
    return d;
}

// The key is derived from the coordinates, so the two cannot disagree: (5, 3) gives 305.
MapEdJSONItemData Item(int x, int y, std::string exData = "") {
    return {MapEditorUtils::GetTileKey(x, y), x, y, 101, MapItemType::Mine, 1, std::move(exData)};
}

}  // namespace

TEST(LuaExport, FifteenLineExample) {
    auto d = Level();
    d.itemDataList = {Item(5, 3, "a3")};
    // The item type is written as its number, Mine as 1, while bgName and exData are quoted. The
    // brace of tileDataList closes on the line of the last key; the other lists close on a line of
    // their own.
    EXPECT_EQ(LuaConfigText(d, {101, 102}),
              "Config.MapConfig = Config.MapConfig or {}\n"
              "Config.MapConfig[1001] = {\n"
              "mapId = 1001,\n"
              "bgName = \"bg_sand\",\n"
              "bgHeight = 10,\n"
              "tileDataList = {\n"
              "    101,102},\n"
              "itemDataList = {\n"
              "    {key=305,x=5,y=3,id=101,type=1,dif=1,exData=\"a3\"}\n"
              "},\n"
              "fossilList = {\n"
              "},\n"
              "bigBoomExList = {\n"
              "}\n"
              "}\n");
}

// Without cells tileDataList shrinks to {} on one line, but the other empty lists keep their
// opening and closing lines.
TEST(LuaExport, EmptyLevel) {
    EXPECT_EQ(LuaConfigText(Level("7"), {}),
              "Config.MapConfig = Config.MapConfig or {}\nConfig.MapConfig[7] = {\nmapId = 7,\n"
              "bgName = \"bg_sand\",\nbgHeight = 10,\ntileDataList = {},\nitemDataList = {\n},\n"
              "fossilList = {\n},\nbigBoomExList = {\n}\n}\n");
}

TEST(LuaExport, TenKeysPerLine) {
    std::vector<int> ten, eleven;
    for (int x = 1; x <= 10; ++x) ten.push_back(100 + x);
    eleven = ten;
    eleven.push_back(111);
    EXPECT_NE(LuaConfigText(Level(), ten).find("tileDataList = {\n    101,102,103,104,105,106,107,108,109,110},\n"),
              std::string::npos);
    // The break comes only once an eleventh key follows, and the comma then leads the new line.
    // Exactly ten keys, as above, end without a break.
    EXPECT_NE(LuaConfigText(Level(), eleven)
                  .find("tileDataList = {\n    101,102,103,104,105,106,107,108,109,110\n    ,111},\n"),
              std::string::npos);
}

TEST(LuaExport, CommaAfterEveryEntryButTheLastOfItsOwnList) {
    auto d = Level();
    for (int x = 1; x <= 5; ++x) d.itemDataList.push_back(Item(x, 1));
    // The lists have different lengths (five items, two fossils, three entries below), so a comma
    // decided by the length of the wrong list would show.
    d.fossilList = {FossilData{305, 5, 3, 1, 0, {305}, 1}, FossilData{306, 6, 3, 1, 0, {306}, 2}};
    d.bigBoomExList = {BigBoomExData{305, {306, 405}, 10}, BigBoomExData{101, {}, 10}, BigBoomExData{102, {5}, 3}};
    std::string text = LuaConfigText(d, {});
    EXPECT_NE(text.find("exData=\"\"},\n    {key=105,x=5,y=1,id=101,type=1,dif=1,exData=\"\"}\n},\nfossilList"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("fossilList = {\n"
                        "    {key=305,x=5,y=3,id=1,rotate=0,effKeys={305},groupId=1},\n"
                        "    {key=306,x=6,y=3,id=1,rotate=0,effKeys={306},groupId=2}\n"
                        "},\n"),
              std::string::npos)
        << text;
    // Entries keep the order of the record, 305 before 101, and an empty effKeys still gets its
    // own {}.
    EXPECT_NE(text.find("bigBoomExList = {\n    [305] = {306,405},\n    [101] = {},\n    [102] = {5}\n}\n}\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("price"), std::string::npos);  // the price never reaches the game
}

TEST(LuaExport, LoadsInLuaAndReadsBack) {
    auto d = Level();
    d.bgHeight = 12;
    d.itemDataList = {Item(1, 1, "a3"), Item(5, 3, "[9]")};
    d.fossilList = {FossilData{305, 5, 3, 1, 90, {305, 405}, 2}};
    d.bigBoomExList = {BigBoomExData{305, {306, 405}, 10}};
    std::vector<int> cells;
    // Fills row 1 from column 1 to 15, then goes on in row 2: i = 14 gives 115, i = 15 gives 201
    // and the last, i = 22, gives 101 + 7 + 100 = 208.
    for (int i = 0; i < 23; ++i) cells.push_back(101 + i % 15 + 100 * (i / 15));
    LuaReadBack lua(LuaConfigText(d, cells));
    EXPECT_EQ(lua.Eval("Config.MapConfig[1001].mapId"), "1001");
    EXPECT_EQ(lua.Eval("Config.MapConfig[1001].bgName"), "bg_sand");
    EXPECT_EQ(lua.Eval("Config.MapConfig[1001].bgHeight"), "12");
    EXPECT_EQ(lua.Eval("#Config.MapConfig[1001].tileDataList"), "23");
    EXPECT_EQ(lua.Eval("Config.MapConfig[1001].tileDataList[23]"), "208");
    EXPECT_EQ(lua.Eval("Config.MapConfig[1001].itemDataList[2].key"), "305");
    // Square brackets in an item text come out as braces, so "[9]" reads back as "{9}".
    EXPECT_EQ(lua.Eval("Config.MapConfig[1001].itemDataList[2].exData"), "{9}");
    EXPECT_EQ(lua.Eval("Config.MapConfig[1001].fossilList[1].effKeys[2]"), "405");
    // This table is indexed by tile key, not by position; only the inner list counts from 1.
    EXPECT_EQ(lua.Eval("Config.MapConfig[1001].bigBoomExList[305][2]"), "405");
}

TEST(LuaExport, RefusesAnIdThatIsNotDecimalDigits) {
    // 19 digits and more would be read as a float by Lua, and such ids would collide.
    for (const char* id :
         {"", "abc", "-1", "1.5", " 1001", "0x10", "1]=nil os.exit(1) x[1", "1001\n", "1234567890123456789"}) {
        EXPECT_THROW(LuaConfigText(Level(id), {}), LuaExportError) << '"' << id << '"';
    }
    // Leading zeros are accepted: Lua has no octal notation and reads 0099 as 99.
    EXPECT_NO_THROW(LuaReadBack(LuaConfigText(Level("0099"), {})));
    // Eighteen digits is the longest id taken here; any such number fits Lua's 64-bit integer.
    EXPECT_NO_THROW(LuaReadBack(LuaConfigText(Level("123456789012345678"), {})));
}

TEST(LuaExport, TextsCannotEndTheirStringOrInjectCode) {
    // The texts try to close the quote, break the line, escape the closing quote with a final
    // backslash or open a comment. The one with a zero byte needs its explicit length, as a plain
    // literal would end at that byte.
    const std::string hostile[] = {
        "\"}os.exit(1)--",
        "x\",\nmapId = 0,\n--",
        "\\",
        "a\\\"b",
        "]]--[[",
        std::string("nul\0byte", 8),
        "\x1b[31m\x7f",
        "\"key\":\"v\"",
        "\xff\xfe not utf-8",
    };
    // The same text goes into both places because they follow different rules: bgName has to read
    // back byte for byte, exData with its brackets replaced.
    for (const auto& text : hostile) {
        auto d = Level();
        d.bgName = text;
        d.itemDataList = {Item(2, 2, text)};
        std::string chunk = LuaConfigText(d, {});
        // LuaReadBack throws if the chunk does not load or run; catching it here prints the chunk
        // and lets the next text be tried.
        try {
            LuaReadBack lua(chunk);
            EXPECT_EQ(lua.Eval("Config.MapConfig[1001].bgName"), text);
            // Would read 0 if the second text had broken out of its string and set mapId itself.
            EXPECT_EQ(lua.Eval("Config.MapConfig[1001].mapId"), "1001");
            // The item text went through the bracket rule, nothing else.
            std::string expected = text;
            for (char& c : expected) c = c == '[' ? '{' : c == ']' ? '}' : c;
            EXPECT_EQ(lua.Eval("Config.MapConfig[1001].itemDataList[1].exData"), expected);
            EXPECT_EQ(lua.Eval("#Config.MapConfig[1001].itemDataList"), "1");
        } catch (const std::exception& e) {
            ADD_FAILURE() << "export of a hostile text does not load: " << e.what() << "\n" << chunk;
        }
    }
}

TEST(LuaExport, PlainTextsComeOutUnchanged) {
    auto d = Level();
    d.bgName = "bg_snow 2 (冰)";
    // The line break in front and the comma behind pin the whole line, so an escape for the
    // non-ASCII character would fail the search.
    EXPECT_NE(LuaConfigText(d, {}).find("\nbgName = \"bg_snow 2 (冰)\",\n"), std::string::npos);
}
