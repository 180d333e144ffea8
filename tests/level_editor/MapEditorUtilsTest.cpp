// Level editor helpers: tile keys, positions, paths and Lua table texts.
#include <gtest/gtest.h>

#include "LuaReadBack.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/Application.h"

using namespace MapEditor;

TEST(MapEditorUtils, TileKeysEncodeAndDecodeTruncating) {
    EXPECT_EQ(MapEditorUtils::GetTileKey(15, 10), 1015);
    EXPECT_EQ(MapEditorUtils::GetTileKey(1, 1), 101);
    // A key is row * 100 + column, so 1015 splits into column 1015 % 100 = 15 and row 1015 / 100 =
    // 10. C++ division truncates toward zero, which is why -1 gives column -1 and row 0.
    EXPECT_EQ(MapEditorUtils::GetTileX(1015), 15);
    EXPECT_EQ(MapEditorUtils::GetTileY(1015), 10);
    EXPECT_EQ(MapEditorUtils::GetTileX(-1), -1);
    EXPECT_EQ(MapEditorUtils::GetTileY(-1), 0);
    EXPECT_EQ(MapEditorUtils::GetTileKey(16, 5), 516);  // outside the grid, computed all the same
}

TEST(MapEditorUtils, ObjectPositions) {
    // Cells are 0.8 wide and column 8 is centred on x = 0. The position is the middle of the whole
    // object: a 2x3 object at (1,1) moves by 0.4 per extra cell, from -5.6 to -5.2 and from 0.4 to
    // 1.2.
    struct Case {
        int x, y, w, h;
        float X, Y;
    } cases[] = {
        {1, 1, 1, 1, -5.6f, 0.4f},
        {8, 1, 1, 1, 0.0f, 0.4f},
        {1, 1, 2, 3, -5.2f, 1.2f},
        {15, 10, 1, 1, 5.6f, 7.6f},
    };
    for (const auto& c : cases) {
        auto p = MapEditorUtils::GetObjPos(c.x, c.y, c.w, c.h);
        EXPECT_NEAR(p.x, c.X, 1e-5) << c.x << "," << c.y;
        EXPECT_NEAR(p.y, c.Y, 1e-5) << c.x << "," << c.y;
        EXPECT_EQ(p.z, 0.0f);
    }
}

TEST(MapEditorUtils, EveryCellPositionMapsBackToItsCell) {
    // Going up to row 200 exposes float rounding that would push a high cell's centre into its
    // neighbour.
    for (int y = 1; y <= 200; ++y)
        for (int x = 1; x <= MapEditorCfg::lineNum; ++x) {
            auto p = MapEditorUtils::GetObjPos(x, y, 1, 1);
            int cx = 0, cy = 0;
            MapEditorUtils::GetTileByPos(p.x, p.y, cx, cy);
            ASSERT_EQ(cx, x) << "row " << y;
            ASSERT_EQ(cy, y) << "column " << x;
        }
}

TEST(MapEditorUtils, List2LuaStr) {
    EXPECT_EQ(MapEditorUtils::List2LuaStr({}), "");
    EXPECT_EQ(MapEditorUtils::List2LuaStr({5}), "5");
    EXPECT_EQ(MapEditorUtils::List2LuaStr({1, 2, 3}), "1,2,3");
    EXPECT_EQ(MapEditorUtils::List2LuaStr({-7, 305}), "-7,305");
}

TEST(MapEditorUtils, PathTypes) {
    EXPECT_EQ(MapEditorUtils::GetPathType(MapItemType::Obstacle), PathType::MapStatic);
    EXPECT_EQ(MapEditorUtils::GetPathType(MapItemType::SpObstacle), PathType::MapStatic);
    // Only the two obstacle kinds have their own folder; the other kinds tried here share MapItem.
    for (auto t : {MapItemType::Mine, MapItemType::Door, MapItemType::BigBoom, MapItemType::G1_Null})
        EXPECT_EQ(MapEditorUtils::GetPathType(t), PathType::MapItem);
}

TEST(MapEditorUtils, FilePathsUnderTheDataFolder) {
    platform::Application::dataPath = "/srv/app";
    EXPECT_EQ(MapEditorUtils::GetMapJsonPath("1001"), "/srv/app/MapEditor/Config/map_1001.json");
    EXPECT_EQ(MapEditorUtils::GetMapLuaPath("1001"), "/srv/app/lua/Config/MapConfig/map_1001.lua");
}

TEST(Obj2LuaStr, ItemAndFossilTables) {
    // The initialiser follows field order, and the type is written as its number: Door becomes 4.
    MapEdJSONItemData item{305, 5, 3, 101, MapItemType::Door, 2, "a1"};
    EXPECT_EQ(MapEditorUtils::Obj2LuaStr(item), "{key=305,x=5,y=3,id=101,type=4,dif=2,exData=\"a1\"}");
    FossilData fossil{305, 5, 3, 7, 90, {305, 405, 306}, 2};
    EXPECT_EQ(MapEditorUtils::Obj2LuaStr(fossil), "{key=305,x=5,y=3,id=7,rotate=90,effKeys={305,405,306},groupId=2}");
    FossilData empty;
    EXPECT_EQ(MapEditorUtils::Obj2LuaStr(empty), "{key=0,x=0,y=0,id=0,rotate=0,effKeys={},groupId=1}");
}

TEST(Obj2LuaStr, TextsStayOneLuaString) {
    // Brackets turn into braces everywhere, texts included; everything else reads back as written.
    struct Case {
        const char* exData;
        const char* inTable;
        const char* readBack;
    } cases[] = {
        {"[1]", R"("{1}")", "{1}"},
        {"405|505", R"("405|505")", "405|505"},
        {R"(say "hi": x)", R"("say \"hi\": x")", R"(say "hi": x)"},
        {R"(a\b)", R"("a\\b")", R"(a\b)"},
        {"line\nbreak\r", R"("line\nbreak\r")", "line\nbreak\r"},
        {"\x01\x7f"
         "1",
         R"("\001\1271")",
         "\x01\x7f"
         "1"},
        {"宝箱", R"("宝箱")", "宝箱"},
    };
    for (const auto& c : cases) {
        MapEdJSONItemData item;
        item.exData = c.exData;
        std::string table = MapEditorUtils::Obj2LuaStr(item);
        // The closing brace in the searched text also requires exData to be the last field.
        EXPECT_NE(table.find(std::string("exData=") + c.inTable + "}"), std::string::npos) << table;
        LuaReadBack lua("T = " + table);
        EXPECT_EQ(lua.Eval("T.exData"), c.readBack);
    }
}
