// Whole editing sessions replayed headless through `larkmoor edit --input-script`, on a copy of the
// demo's editor files at 1600x1000; the saved level file and Lua export are compared with texts
// written out here from the sessions' steps.
#include <gtest/gtest.h>

#include <filesystem>

#include "BackEnds.h"
#include "EditorSession.h"
#include "MemoryBound.h"
#include "TestSupport.h"
#include "platform/render/ImageFile.h"

using editortest::EditorScreen;
using editortest::Session;
using testsupport::CliPath;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;

namespace {

const std::filesystem::path kSource = LARKMOOR_SOURCE_DIR;

// The demo's loose tree and configuration, without its levels.
void EditorFiles(const TempDir& data) {
    const auto demo = kSource / "examples/demo/app-data";
    std::filesystem::copy(demo / "Res", data / "Res", std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(data / "MapEditor/Config");
    std::filesystem::create_directories(data / "lua/Config/MapConfig");
    std::filesystem::copy(demo / "MapEditor/Config/editorCFG.json", data / "MapEditor/Config/editorCFG.json");
}

const EditorScreen kScreen{1600, 1000};

testsupport::ProcessResult Edit(const TempDir& data, const Session& session, int frames,
                                const std::string& extra = "") {
    session.Write(data / "session.input");
    return RunCommand(CliPath() + " edit --headless --size 1600x1000 --app-data " + Quote(data.path()) + " --frames " +
                      std::to_string(frames) + " --input-script " + Quote(data / "session.input") + " " + extra);
}

// Level 7 (three rows of sand) made new, row 1 painted from column 1 to 5, the first item kind (101,
// a 1x1 mine) dropped on cell (4, 2); then S unless `save` is false.
Session NewPaintAdd(bool save) {
    Session s;
    s.Wait(2).Click(kScreen.Ui(192, 230)).Type("7|bg_sand|3").Click(kScreen.Ui(444, 230));
    s.Click(kScreen.Ui(197, 76));  // 画格子
    s.Drag({kScreen.Cell(1, 1, 3), kScreen.Cell(2, 1, 3), kScreen.Cell(3, 1, 3), kScreen.Cell(4, 1, 3),
            kScreen.Cell(5, 1, 3)});
    s.Click(kScreen.Ui(319, 76)).Click(kScreen.Ui(74, 552));  // 放物件, the first kind
    s.Drag({kScreen.Cell(4, 2, 3)});
    if (save) s.Key("S");
    return s;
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
    const Session first = NewPaintAdd(true);
    auto r = Edit(data, first, first.frame() + 5, testsupport::ScreenshotOption(first.frame(), Quote(data / "s1.png")));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto level = data / "MapEditor/Config/map_7.json";
    EXPECT_EQ(ReadFile(level), Level7("[]"));
    EXPECT_EQ(ReadFile(data / "MapEditor/Config/editor.json"), R"({ "mapId" : "7"})");
    if (platform::render::PixelsUnavailable().empty()) {
        EXPECT_TRUE(std::filesystem::exists(data / "s1.png"));
    }

    // Session 2 reopens level 7 (the state file), goes Move -> Add -> Fossil with Tab before any click,
    // drops the skull (2x3, cells 1 3 5 6) on cell (10, 1) turned once, undoes and redoes the drop, saves.
    Session second;
    second.Key("Tab").Key("Tab").Click(kScreen.Ui(74, 552));
    second.Down(kScreen.Cell(10, 1, 3)).Key("Space").Up(kScreen.Cell(10, 1, 3));
    second.CtrlKey("Z").CtrlKey("Y").Key("S");
    r = Edit(data, second, second.frame() + 5);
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
    auto r = Edit(data, NewPaintAdd(false), NewPaintAdd(false).frame() + 3);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string saved = ReadFile(data / "MapEditor/Config/map_7.json");
    EXPECT_NE(saved.find("\"tileDataList\": [],"), std::string::npos) << saved;
    const std::string recovery = ReadFile(data / "MapEditor/Config/map_7.json.recovery");
    EXPECT_NE(recovery.find("\"key\": 204"), std::string::npos) << recovery;
    EXPECT_NE(recovery.find("105\n    ],"), std::string::npos) << recovery;

    // Opening level 7 again offers the unsaved work; restoring and saving puts it into the level file.
    // The restore offer is centred on the stage; after a click on its button, S saves from the scene area.
    Session restore;
    restore.Wait(2).Click(kScreen.Ui(710, 570)).Key("S");
    r = Edit(data, restore, restore.frame() + 3);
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
    Session add;
    add.Click(kScreen.Ui(319, 76)).Wait(5);  // 放物件
    auto r = Edit(data, add, add.frame() + 2, "--screenshot " + std::to_string(add.frame()) + ":" + Quote(shot));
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

// A data folder the editor cannot work on is one line naming the folder and what it lacks, before any
// window opens, and the exit status 1.
TEST(EditorCli, AWrongDataFolderIsOneClearErrorAndStatusOne) {
    TempDir data;
    EditorFiles(data);
    const auto config = data / "MapEditor/Config/editorCFG.json";
    TempDir empty, noPackage, damaged;
    std::filesystem::create_directories(noPackage / "MapEditor/Config");
    std::filesystem::copy(config, noPackage / "MapEditor/Config/editorCFG.json");
    std::filesystem::create_directories(damaged / "MapEditor/Config");
    std::filesystem::copy(data / "Res", damaged / "Res", std::filesystem::copy_options::recursive);
    testsupport::WriteFile(damaged / "MapEditor/Config/editorCFG.json", "{\"SceneObjectConfig\": [");
    struct Case {
        std::string folder;
        std::vector<std::string> said;
    } cases[] = {
        {"", {"--app-data is empty"}},
        {(data / "nowhere").string(), {(data / "nowhere").string(), "is not a folder"}},
        {empty.path().string(),
         {empty.path().string(), "MapEditor/Config/editorCFG.json (the editor's configuration)",
          "MapEditor/Config (the level folder)", "Res/GUI_MapEd/MapEditor/package.json (the editor's UI package)"}},
        {noPackage.path().string(), {noPackage.path().string(), "lacks Res/GUI_MapEd/MapEditor/package.json"}},
        {damaged.path().string(), {damaged.path().string(), "editorCFG.json"}},
    };
    for (const Case& c : cases) {
        auto r = RunCommand(testsupport::MemoryLimitedCommand(512) + CliPath() +
                            " edit --headless --frames 2 --app-data " + Quote(c.folder));
        EXPECT_EQ(r.status, 1) << c.folder;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(r.err.rfind("larkmoor edit: ", 0), 0u) << r.err;
        for (const auto& s : c.said) EXPECT_NE(r.err.find(s), std::string::npos) << s << " not in " << r.err;
    }
    EXPECT_FALSE(std::filesystem::exists(noPackage / "MapEditor/Config/editor.json"));
}

// A level too tall to show whole at a useful size opens at the scene area's full width with its
// bottom rows in view: the corners of row 1 and a cell of row 13 take a paint click each.
TEST(EditorCli, ATallLevelOpensAtFullWidthWithItsBottomRowsInView) {
    TempDir data;
    EditorFiles(data);
    Session s;
    s.Wait(2).Click(kScreen.Ui(192, 230)).Type("8|bg_sand|60").Click(kScreen.Ui(444, 230));
    s.Click(kScreen.Ui(197, 76));  // 画格子, walkable
    for (auto [x, y] : {std::pair{1, 1}, {15, 1}, {8, 13}}) s.Click(kScreen.Cell(x, y, 60));
    s.Key("S");
    auto r = Edit(data, s, s.frame() + 2);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string saved = ReadFile(data / "MapEditor/Config/map_8.json");
    EXPECT_NE(saved.find("\"tileDataList\": [\n        101,\n        115,\n        1308\n    ],"), std::string::npos)
        << saved;
}
