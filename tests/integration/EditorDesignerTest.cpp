// A designer's sessions on the shipped demo levels at 1280x720, 1600x1000 and 2560x1440, played as
// clicks and keys on the screen: the kind filter's drop-down picks kinds 10 and 13, a fossil dropped
// above the grid is refused, the fossil panel's rotation drop-down turns a placed piece through its
// four entries, undo and redo say which step, keys work before any click, the fitted grid's four
// corners take a click, and F5 plays the edited level in the game.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "BackEnds.h"
#include "EditorSession.h"
#include "TestSupport.h"
#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorLoad.h"
#include "level_editor/MapEditorUtils.h"
#include "level_editor/MapFossilObject.h"
#include "platform/render/ImageFile.h"

using editortest::EditorScreen;
using editortest::Session;
using MapEditor::MapEdJSONData;
using testsupport::CliPath;
using testsupport::InOrder;
using testsupport::Quote;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;

namespace {

namespace fs = std::filesystem;
const fs::path kDemo = fs::path(LARKMOOR_SOURCE_DIR) / "examples/demo";

int Key(int x, int y) { return MapEditor::MapEditorUtils::GetTileKey(x, y); }

// The level the editor opens (the one the shipped state file names), and what stands on it.
struct ShippedLevel {
    std::string id;
    MapEdJSONData record;
    MapEditor::EditorCFG cfg;
    std::set<int> itemCells, fossilCells;  // fossils: of group 1, the one shown

    explicit ShippedLevel(const fs::path& appData) {
        id = MapEditor::ReadEditorState((appData / "MapEditor/Config/editor.json").string()).mapId;
        record = MapEditor::ReadLevelFile((appData / ("MapEditor/Config/map_" + id + ".json")).string());
        const auto cfgPath = appData / "MapEditor/Config/editorCFG.json";
        cfg = MapEditor::ParseEditorCFG(ReadFile(cfgPath), cfgPath.string());
        for (auto& item : record.itemDataList) {
            const auto& kind = *std::find_if(cfg.SceneObjectConfig.begin(), cfg.SceneObjectConfig.end(),
                                             [&](auto& c) { return c.ID == item.id; });
            for (int i = 0; i < kind.size[0]; ++i)
                for (int j = 0; j < kind.size[1]; ++j) itemCells.insert(Key(item.x + i, item.y + j));
        }
        for (auto& f : record.fossilList)
            if (f.groupId == 1)
                for (int k : Cells(f.id, f.key, f.rotate)) fossilCells.insert(k);
    }
    int rows() const { return record.bgHeight; }
    const MapEditor::SubFossilCFG& Piece(int id) const {
        return *std::find_if(cfg.SubFossilConfig.begin(), cfg.SubFossilConfig.end(),
                             [&](auto& c) { return c.ID == id; });
    }
    std::vector<int> Cells(int piece, int anchor, int rotate) const {
        MapEditor::FossilData d = MapEditor::MapEditorLoad::BuildFossilData(piece, anchor);
        return MapEditor::MapFossilObject(nullptr, std::make_shared<MapEditor::FossilData>(d), Piece(piece))
            .GetNowKeys(rotate);
    }
    bool Inside(int key) const {
        const int x = key % 100, y = key / 100;
        return x >= 1 && x <= 15 && y >= 1 && y <= rows();
    }
    // Free cells for 1x1 items, row by row from the second row up.
    std::vector<int> FreeItemCells() const {
        std::vector<int> out;
        for (int y = 2; y <= rows(); ++y)
            for (int x = 2; x <= 14; ++x)
                if (!itemCells.count(Key(x, y))) out.push_back(Key(x, y));
        return out;
    }
    // An anchor where `piece` stays on the grid and off the shown fossils at all four rotations.
    int FreeFossilAnchor(int piece) const {
        for (int y = 1; y <= rows(); ++y)
            for (int x = 1; x <= 15; ++x) {
                bool ok = true;
                for (int r = 0; r < 360 && ok; r += 90)
                    for (int k : Cells(piece, Key(x, y), r)) ok = ok && Inside(k) && !fossilCells.count(k);
                if (ok) return Key(x, y);
            }
        return -1;
    }
};

// The shipped editor files, levels and state file; the game's scripts, which F5 exports into.
struct Workspace {
    TempDir dir;
    fs::path appData() const { return dir / "app-data"; }
    fs::path gameScripts() const { return dir / "game"; }
    Workspace() {
        fs::copy(kDemo / "app-data", appData(), fs::copy_options::recursive);
        fs::copy(kDemo / "scripts", gameScripts(), fs::copy_options::recursive);
    }
    bool gameGiven_ = false;
    testsupport::ProcessResult Edit(const EditorScreen& screen, const Session& s, long frames,
                                    const std::string& extra = "") {
        s.Write(dir / "session.input");
        // The game is given the first time only: the editor state remembers it.
        const std::string game =
            gameGiven_ ? "" : " --game-scripts " + Quote(gameScripts()) + " --game-res " + Quote(kDemo / "res");
        gameGiven_ = true;
        return RunCommand(CliPath() + " edit --headless --size " + screen.Size() + " --app-data " + Quote(appData()) +
                          " --data " + Quote(dir / "data") + game + " --play-args='--frames 3 --audio off'" +
                          " --frames " + std::to_string(frames) + " --input-script " + Quote(dir / "session.input") +
                          extra);
    }
};

std::vector<int> Sorted(std::vector<int> v) {
    std::sort(v.begin(), v.end());
    return v;
}

class EditorDesigner : public ::testing::TestWithParam<EditorScreen> {};

TEST_P(EditorDesigner, EditsAShippedLevelByClicksAndPlaysIt) {
    const EditorScreen screen = GetParam();
    Workspace ws;
    const ShippedLevel level(ws.appData());
    const int rows = level.rows();
    const std::vector<int> free = level.FreeItemCells();
    ASSERT_GE(free.size(), 2u);
    const int bomb = free.front(), rock = free.back(), anchor = level.FreeFossilAnchor(1);
    ASSERT_GT(anchor, 0) << "no room for the skull at all four rotations";
    auto cell = [&](int key) { return screen.Cell(key % 100, key / 100, rows); };
    const int corners[] = {Key(1, 1), Key(15, 1), Key(1, rows), Key(15, rows)};
    const auto kindBox = screen.Ui(91, 465), rotationBox = screen.Ui(352, 841), firstCell = screen.Ui(74, 552);
    auto kindEntry = [&](int i) { return screen.Ui(91, 482 + 30 * i + 15); };       // 0 1 2 4 10 13
    auto rotationEntry = [&](int i) { return screen.Ui(367, 858 + 30 * i + 15); };  // 0 90 180 270

    // Tab before any click: Move -> Add. Kinds 10 (大炸弹) and 13 (特殊岩石) through the filter, each
    // dropped on a free cell.
    Session a;
    a.Key("Tab");
    a.Click(kindBox).Click(kindEntry(4)).Click(firstCell).Drag({cell(bomb)});
    a.Click(kindBox).Click(kindEntry(5)).Click(firstCell).Drag({cell(rock)});
    // Add -> Fossil; the skull dropped above the grid, then on its anchor; then turned in its panel
    // through 90, 180, 270 and 0.
    a.Key("Tab").Click(firstCell).Drag({screen.AboveGrid(rows)});
    a.Click(firstCell).Drag({cell(anchor)}).Click(cell(anchor));
    for (int entry : {1, 2, 3, 0}) a.Click(rotationBox).Click(rotationEntry(entry));
    // Undo the four turns and the drop; redo the drop and three turns.
    for (int i = 0; i < 5; ++i) a.CtrlKey("Z");
    for (int i = 0; i < 4; ++i) a.CtrlKey("Y");
    // The grid's four corners painted not walkable, one click each; S.
    a.Click(screen.Ui(197, 76)).Click(screen.Ui(197, 482));
    for (int k : corners) a.Click(cell(k));
    a.Key("S");
    auto r = ws.Edit(screen, a, a.frame() + 3);
    ASSERT_EQ(r.status, 0) << r.err;

    MapEdJSONData expected = level.record;
    expected.itemDataList.push_back({bomb, bomb % 100, bomb / 100, 1001, MapEditor::MapItemType::BigBoom, 1, ""});
    expected.itemDataList.push_back({rock, rock % 100, rock / 100, 1301, MapEditor::MapItemType::SpObstacle, 1, ""});
    std::stable_sort(expected.itemDataList.begin(), expected.itemDataList.end(),
                     [](auto& x, auto& y) { return x.key < y.key; });
    expected.bigBoomExList.push_back({bomb, {}, 10});
    expected.fossilList.push_back({anchor, anchor % 100, anchor / 100, 1, 270, level.Cells(1, anchor, 270), 1});
    std::erase_if(expected.tileDataList, [&](int k) { return std::count(std::begin(corners), std::end(corners), k); });
    const auto file = ws.appData() / ("MapEditor/Config/map_" + level.id + ".json");
    EXPECT_EQ(MapEditor::LevelFileText(MapEditor::ReadLevelFile(file.string())), MapEditor::LevelFileText(expected));
    EXPECT_TRUE(InOrder(r.err, {"化石放置位置在地图外面了  不给添加 -1|0", "撤销：旋转化石", "撤销：旋转化石",
                                "撤销：旋转化石", "撤销：旋转化石", "撤销：放置化石", "重做：放置化石",
                                "重做：旋转化石", "重做：旋转化石", "重做：旋转化石", "已保存 map_" + level.id}));

    // The corners painted walkable again, and F5: the level saved, exported into the game's scripts,
    // and the game started on it; it names the level and plays it.
    Session b;
    b.Click(screen.Ui(197, 76)).Click(screen.Ui(75, 482));
    for (int k : corners) b.Click(cell(k));
    b.Key("F5").Wait(10);
    r = ws.Edit(screen, b, b.frame());
    ASSERT_EQ(r.status, 0) << r.err;
    for (int k : corners) expected.tileDataList.push_back(k);
    expected.tileDataList = Sorted(expected.tileDataList);
    EXPECT_EQ(MapEditor::LevelFileText(MapEditor::ReadLevelFile(file.string())), MapEditor::LevelFileText(expected));
    const std::string lua = "map_" + level.id + ".lua";
    EXPECT_EQ(ReadFile(ws.gameScripts() / "Config/MapConfig" / lua),
              ReadFile(ws.appData() / "lua/Config/MapConfig" / lua));
    EXPECT_TRUE(InOrder(r.out, {"--level " + level.id + ": playing it at once", "level " + level.id + ": "})) << r.err;
    EXPECT_TRUE(InOrder(r.err, {"试玩 map_" + level.id + "：游戏已启动", "试玩结束：map_" + level.id}));
}

// A level the game does not list yet, made in the editor and played at once: the game takes its
// export and names it by its id.
TEST(EditorPlay, ANewLevelPlaysInTheGameAtOnce) {
    const EditorScreen screen{1600, 1000};
    Workspace ws;
    Session s;
    s.Wait(2).Click(screen.Ui(192, 230)).Type("1010|bg_sand|8").Click(screen.Ui(444, 230));
    s.Click(screen.Ui(264 + 120, 374 + 20)).Wait(10);  // 试玩
    auto r = ws.Edit(screen, s, s.frame());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::exists(ws.gameScripts() / "Config/MapConfig/map_1010.lua"));
    EXPECT_TRUE(InOrder(r.out, {"--level 1010: playing it at once", "level 1010: ", ", 8 rows, 0 fossils"})) << r.err;
    EXPECT_TRUE(InOrder(r.err, {"试玩 map_1010：游戏已启动", "试玩结束：map_1010"}));
}

// With 显示标记 on, each item's mark is drawn over its model: turning it off changes what its cells
// show, opaque models included.
TEST(EditorMarks, TheMarksToggleShowsOnItemModels) {
    LARKMOOR_NEEDS_PIXELS();
    const EditorScreen screen{1600, 1000};
    Workspace ws;
    const ShippedLevel level(ws.appData());
    Session s;
    s.Wait(3);
    const long shown = s.frame();
    s.Click(screen.Ui(60, 158)).Wait(2);  // 显示标记 off
    const long hidden = s.frame();
    auto r = ws.Edit(screen, s, hidden + 1,
                     testsupport::ScreenshotOption(shown, Quote(ws.dir / "shown.png")) +
                         testsupport::ScreenshotOption(hidden, Quote(ws.dir / "hidden.png")));
    ASSERT_EQ(r.status, 0) << r.err;
    const auto on = platform::render::DecodePng(ReadFile(ws.dir / "shown.png"), "shown.png");
    const auto off = platform::render::DecodePng(ReadFile(ws.dir / "hidden.png"), "hidden.png");
    ASSERT_FALSE(level.record.itemDataList.empty());
    for (const auto& item : level.record.itemDataList) {
        const glm::vec2 c = screen.Cell(item.x, item.y, level.rows()) + glm::vec2(20, 20);  // off its label
        const size_t at = (static_cast<size_t>(c.y) * on.width + static_cast<size_t>(c.x)) * 4;
        const bool same = std::equal(on.rgba.begin() + at, on.rgba.begin() + at + 3, off.rgba.begin() + at);
        EXPECT_FALSE(same) << "item " << item.id << " at " << item.key << " looks the same with its mark";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, EditorDesigner,
                         ::testing::Values(EditorScreen{1280, 720}, EditorScreen{1600, 1000}, EditorScreen{2560, 1440}),
                         [](const auto& info) { return info.param.Size(); });

}  // namespace
