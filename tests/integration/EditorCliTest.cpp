// Whole editing sessions replayed headless through `larkmoor edit --input-script`, on a copy of the
// demo's editor files; the saved level file and Lua export are compared with texts written out here
// from the sessions' steps (window 1600x1000: cell (x, y) of the level is at pixel
// (1060 + 50 (x - 8), 1025 - 50 y) once the level is centred in the scene area).
#include <gtest/gtest.h>

#include <filesystem>

#include "BackEnds.h"
#include "TestSupport.h"
#include "platform/render/ImageFile.h"

using testsupport::CliPath;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;

namespace {

const std::filesystem::path kSource = LARKMOOR_SOURCE_DIR;

std::string Quote(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// The demo's loose tree and configuration, without its levels.
void EditorFiles(const TempDir& data) {
    const auto demo = kSource / "examples/demo/app-data";
    std::filesystem::copy(demo / "Res", data / "Res", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(data / "MapEditor/Config");
    std::filesystem::create_directories(data / "lua/Config/MapConfig");
    std::filesystem::copy(demo / "MapEditor/Config/editorCFG.json", data / "MapEditor/Config/editorCFG.json");
}

testsupport::ProcessResult Edit(const TempDir& data, const std::string& script, int frames,
                                const std::string& extra = "") {
    return RunCommand(CliPath() + " edit --headless --size 1600x1000 --app-data " + Quote(data.path()) + " --frames " +
                      std::to_string(frames) + " --input-script " +
                      Quote(kSource / "tests/integration/editor" / script) + " " + extra);
}

// Level 7 as the sessions leave it: row 1 painted from column 1 to 5, one mine of kind 101 on (4, 2),
// and the given fossil list.
std::string Level7(const std::string& fossilList) {
    return R"({
    "mapId": "7",
    "bgName": "bg_sand",
    "bgHeight": 3,
    "tileDataList": [
        101,
        102,
        103,
        104,
        105
    ],
    "itemDataList": [
        {
            "key": 204,
            "x": 4,
            "y": 2,
            "id": 101,
            "type": 1,
            "dif": 1,
            "exData": ""
        }
    ],
    "fossilList": )" +
           fossilList + R"(,
    "bigBoomExList": []
})";
}

}  // namespace

TEST(EditorCli, NewLevelPaintAddThenFossilUndoRedoAndSave) {
    TempDir data;
    EditorFiles(data);
    // Session 1: new level 7 (3 rows of sand), paint row 1 from column 1 to 5, drop the first item kind
    // (101, a 1x1 mine) on cell (4, 2), press S.
    auto r = Edit(data, "new-paint-add.input", 50, testsupport::ScreenshotOption(45, Quote(data / "s1.png")));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto level = data / "MapEditor/Config/map_7.json";
    EXPECT_EQ(ReadFile(level), Level7("[]"));
    EXPECT_EQ(ReadFile(data / "MapEditor/Config/editor.json"), R"({ "mapId" : "7"})");
    if (platform::render::PixelsUnavailable().empty()) {
        EXPECT_TRUE(std::filesystem::exists(data / "s1.png"));
    }

    // Session 2 reopens level 7 (the state file), goes Move -> Add -> Fossil with Tab, drops the skull
    // (2x3, cells 1 3 5 6) on cell (10, 1) turned once, undoes and redoes the drop, saves.
    r = Edit(data, "fossil-undo-redo.input", 40);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(level), Level7(R"([
        {
            "key": 110,
            "x": 10,
            "y": 1,
            "id": 1,
            "rotate": 90,
            "effKeys": [
                110,
                210,
                111,
                112
            ],
            "groupId": 1
        }
    ])"));
    EXPECT_EQ(
        ReadFile(data / "lua/Config/MapConfig/map_7.lua"),
        "Config.MapConfig = Config.MapConfig or {}\nConfig.MapConfig[7] = {\nmapId = 7,\nbgName = \"bg_sand\",\n"
        "bgHeight = 3,\ntileDataList = {\n    101,102,103,104,105},\nitemDataList = {\n"
        "    {key=204,x=4,y=2,id=101,type=1,dif=1,exData=\"\"}\n},\nfossilList = {\n"
        "    {key=110,x=10,y=1,id=1,rotate=90,effKeys={110,210,111,112},groupId=1}\n},\nbigBoomExList = {\n}\n}\n");
    EXPECT_FALSE(std::filesystem::exists(data / "MapEditor/Config/map_7.json.recovery"));
}

TEST(EditorCli, UnsavedWorkGoesToTheRecoveryFileOnQuitAndCanBeRestored) {
    TempDir data;
    EditorFiles(data);
    // The first session without its final S: level 7 is created (and so saved empty), then painted
    // and given an item, and the editor quits.
    auto r = Edit(data, "new-paint-add.input", 38);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string saved = ReadFile(data / "MapEditor/Config/map_7.json");
    EXPECT_NE(saved.find("\"tileDataList\": [],"), std::string::npos) << saved;
    const std::string recovery = ReadFile(data / "MapEditor/Config/map_7.json.recovery");
    EXPECT_NE(recovery.find("\"key\": 204"), std::string::npos) << recovery;
    EXPECT_NE(recovery.find("105\n    ],"), std::string::npos) << recovery;

    // Opening level 7 again offers the unsaved work; restoring and saving puts it into the level file.
    r = Edit(data, "restore-and-save.input", 20);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(data / "MapEditor/Config/map_7.json"), recovery);
    EXPECT_FALSE(std::filesystem::exists(data / "MapEditor/Config/map_7.json.recovery"));
}

// The item list's cells show each kind's model through their model holders: the first kind (a 1x1
// mine, 0.8 units a side, shown at 80 times its size) fills 64 pixels of its 100-pixel holder,
// centred, in the colours of its own picture.
TEST(EditorCli, ItemListCellsShowTheirModels) {
    LARKMOOR_NEEDS_PIXELS();
    TempDir data;
    EditorFiles(data);
    const auto shot = data / "list.png";
    auto r = Edit(data, "add-mode.input", 12, "--screenshot 10:" + Quote(shot));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto img = platform::render::DecodePng(ReadFile(shot), shot.string());
    auto px = [&](int x, int y) {
        const uint8_t* p = &img.rgba[(static_cast<size_t>(y) * img.width + x) * 4];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto tex = kSource / "examples/demo/app-data/Res/Texture/editor/mine_small.png";
    const auto picture = platform::render::DecodePng(ReadFile(tex), tex.string());
    const uint8_t* c = &picture.rgba[(static_cast<size_t>(picture.height / 2) * picture.width + picture.width / 2) * 4];
    const std::array<int, 3> fill{c[0], c[1], c[2]}, frame{picture.rgba[0], picture.rgba[1], picture.rgba[2]};
    // The first cell's holder covers (24, 498)-(124, 598); its name starts 86 pixels down.
    int x0 = 10000, x1 = -1, y0 = 10000, y1 = -1;
    for (int y = 498; y < 584; ++y)
        for (int x = 24; x < 124; ++x)
            if (px(x, y) == frame)
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
    ASSERT_GE(x1, 0) << "no thumbnail in the first cell";
    EXPECT_EQ(x1 - x0 + 1, 64);
    EXPECT_EQ(y1 - y0 + 1, 64);
    EXPECT_NEAR((x0 + x1) / 2.0, 73.5, 1.0);
    EXPECT_NEAR((y0 + y1) / 2.0, 547.5, 1.0);
    EXPECT_EQ(px((x0 + x1) / 2, (y0 + y1) / 2), fill);
}
