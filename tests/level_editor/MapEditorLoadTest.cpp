// The open level in the editor's scene: building it, the item and row operations, fossil pieces,
// undo and redo, saving and recovery.
#include <chrono>
#include <set>
#include <thread>

#include "EditorFixture.h"
#include "assets/PathUtils.h"
#include "level_editor/LevelPlayer.h"
#include "level_editor/MapEditorFiles.h"

using namespace MapEditor;

namespace {

const char* kTen =
    R"({"mapId":"5","bgName":"bg_sand","bgHeight":10,"tileDataList":[],"itemDataList":[],"fossilList":[],"bigBoomExList":[]})";

int Children(const platform::GameObjectPtr& node) { return static_cast<int>(node->transform().childCount()); }

}  // namespace

TEST_F(EditorFixture, StartAddsThePackageThenShowsTheMainViewAndSetsEditorLoading) {
    EXPECT_EQ(ui->packageAdds, 1);
    EXPECT_EQ(ui->mainViews, 1);
    EXPECT_EQ(assets->loadMode, AssetLoadMode::Editor);
    EXPECT_FLOAT_EQ(assets->clearCacheDuration, 10);
    EXPECT_FLOAT_EQ(assets->cacheDataResidentTime, 9);
    EXPECT_EQ(load->tilePath, (tmp / "res").string() + "/Prefab/db/mapTile.prefab");
    std::vector<std::string> names;
    for (auto& c : root->transform().children()) names.push_back(c->name);
    EXPECT_EQ(names, (std::vector<std::string>{"mapTileNode", "mapItemNode", "mapTileNode2", "mapFossilNode"}));
    EXPECT_FLOAT_EQ(load->mapFossilNode->transform().localPosition.y, 0.06f);
}

TEST_F(EditorFixture, BuildsTheGridRowLabelsAndItemsOnceHoweverOftenOpened) {
    Level("5", R"({"mapId":"5","bgName":"bg_sand","bgHeight":10,"tileDataList":[101,1015],
        "itemDataList":[{"key":0,"x":4,"y":2,"id":2,"type":2},{"key":701,"x":1,"y":7,"id":5,"exData":"a3"},
                        {"key":901,"x":1,"y":9,"id":8,"type":5},{"key":903,"x":3,"y":9,"id":4,"type":10}]})");
    Open("5");
    Open("5");
    ASSERT_EQ(load->mapTileDic.size(), 150u);
    EXPECT_EQ(load->mapTileDic.begin()->first, 101);
    EXPECT_EQ(load->mapTileDic.rbegin()->first, 1015);
    EXPECT_EQ(Children(load->mapTileNode), 150);
    EXPECT_EQ(ui->LiveRows(), 20);
    EXPECT_EQ(ui->rows.back()->row, "10");
    EXPECT_TRUE(load->mapTileDic.at(101)->isWalk);
    EXPECT_EQ(load->mapTileDic.at(101)->renderer->GetPropertyBlock().GetColor("_Color"),
              glm::vec4(15 / 255.f, 125 / 255.f, 12 / 255.f, 1));
    EXPECT_FALSE(load->mapTileDic.at(102)->renderer->HasPropertyBlock());
    EXPECT_EQ(load->mapMaxY, 10);

    // Key 0 becomes the anchor's key; a 2x2 item claims its four cells.
    EXPECT_EQ(load->mapData.itemDataList[0].key, 204);
    for (int k : {204, 205, 304, 305}) EXPECT_EQ(load->mapDict.at(k), 204) << k;
    EXPECT_EQ(Children(load->mapItemNode), 4);
    EXPECT_EQ(Children(load->mapTileNode2), 4);
    // Obstacles, cannons and big bombs have no label; a reward mine shows its reward's name.
    EXPECT_EQ(load->mapItemUIDic.size(), 1u);
    auto label = std::static_pointer_cast<RecordedLabel>(load->mapItemUIDic.at(701));
    EXPECT_EQ(label->sp, "宝箱");
    EXPECT_EQ(label->dif, "1");
    // A big bomb read from a file gets no new record.
    EXPECT_TRUE(load->mapData.bigBoomExList.empty());
    // The mark of an obstacle is purple, of any other kind green, half transparent.
    auto tint = load->mapItemMarkDic.at(204)->GetComponent<platform::SpriteRenderer>()->color;
    EXPECT_EQ(tint, glm::vec4(0.6f, 0.4f, 0.8f, 0.5f));
}

TEST_F(EditorFixture, MissingLevelAndCellsOutsideTheGridAreReportedAndChangeNothing) {
    Level("5", kTen);
    Open("5");
    load->Load("404");
    EXPECT_TRUE(Logged("文件不存在" + MapEditorUtils::GetMapJsonPath("404")));
    EXPECT_EQ(load->mapId, "5");
    load->SetOneTile(1601, true);
    EXPECT_TRUE(Logged("找不到key：1601"));
    EXPECT_FALSE(load->history().canUndo());

    // An item whose model is missing is taken off the level, so the next save drops it; an id the
    // configuration lacks is reported and its record kept.
    std::filesystem::remove(tmp / "res/Prefab/cj/mine.prefab");
    Level(
        "6",
        R"({"mapId":"6","bgName":"bg_sand","bgHeight":3,"itemDataList":[{"key":101,"x":1,"y":1,"id":1},{"key":202,"x":2,"y":2,"id":99}]})");
    Open("6");
    EXPECT_EQ(ItemKeys(), (std::vector<int>{202}));
    EXPECT_TRUE(load->mapDict.empty());
    EXPECT_TRUE(Logged("item at key 202")) << log;
}

TEST_F(EditorFixture, ItemDragPlacesInsideTheGridAndRefusesOutsideOrOnTakenCells) {
    Level("5", kTen);
    Open("5");
    Place(1, 515);
    EXPECT_EQ(ItemKeys(), (std::vector<int>{515}));
    Place(1, 516);
    EXPECT_TRUE(Logged("添加区域在地图外面了  不给添加 16|5")) << log;
    // A 3x1 anchored at column 14 reaches past the edge and claims cells 14 to 16.
    Place(3, 314);
    for (int k : {314, 315, 316}) EXPECT_EQ(load->mapDict.at(k), 314);
    // On the upper-right cell of a 2x2, and a 2x1 whose right cell falls on it: refused.
    Place(2, 204);
    Place(1, 305);
    Place(6, 105);  // 1x2 at (5,1) covers 105 and 205
    EXPECT_TRUE(Logged("所占格子已经存在物件 不给添加"));
    EXPECT_EQ(ItemKeys(), (std::vector<int>{515, 314, 204}));
    // The preview is reused for the same model and hidden after each drop.
    ASSERT_TRUE(load->moveObj);
    EXPECT_FALSE(load->moveObj->activeSelf());
    // Moves and drops outside a drag do nothing.
    load->AddOpMove(101, true);
    load->AddOpEnd();
    EXPECT_EQ(ItemKeys().size(), 3u);
}

TEST_F(EditorFixture, DeletingByAnyCellRemovesTheWholeItemAndItsBigBombRecord) {
    Level("5", kTen);
    Open("5");
    Place(2, 204);
    load->DeleteMapItem(305);
    Frames(1);
    EXPECT_TRUE(load->mapDict.empty());
    EXPECT_TRUE(ItemKeys().empty());
    EXPECT_EQ(Children(load->mapItemNode), 0);
    EXPECT_EQ(Children(load->mapTileNode2), 0);

    Place(4, 606);
    ASSERT_EQ(load->mapData.bigBoomExList.size(), 1u);
    load->DeleteMapItem(606);
    EXPECT_TRUE(load->mapData.bigBoomExList.empty());
    Place(4, 606);
    ASSERT_EQ(load->mapData.bigBoomExList.size(), 1u);
    EXPECT_EQ(load->mapData.bigBoomExList[0].key, 606);
    EXPECT_EQ(load->mapData.bigBoomExList[0].price, 10);
    load->DeleteMapItem(999);  // no item there: nothing
    EXPECT_EQ(ItemKeys().size(), 1u);
}

TEST_F(EditorFixture, RowDeleteAndInsertMoveWhatLiesAboveAndSave) {
    Level("5", R"({"mapId":"5","bgName":"bg_sand","bgHeight":10,
        "itemDataList":[{"key":501,"x":1,"y":5,"id":1},{"key":207,"x":7,"y":2,"id":6},{"key":202,"x":2,"y":2,"id":1},
                        {"key":409,"x":9,"y":4,"id":7,"type":13,"exData":"205|405"}],
        "fossilList":[{"key":601,"x":1,"y":6,"id":2,"effKeys":[601]}],
        "bigBoomExList":[{"key":803,"effKeys":[803,804],"price":10}]})");
    Open("5");
    load->ChangeData(2, 3);  // delete row 3
    Frames(2);
    EXPECT_EQ(load->mapData.bgHeight, 9);
    EXPECT_EQ(load->mapMaxY, 9);
    // The 1x2 anchored on row 2 covered row 3 and is gone; row 5 moved to 4; row 2 stays.
    EXPECT_EQ(ItemKeys(), (std::vector<int>{202, 309, 401}));
    const MapEdJSONData saved = ReadLevelFile(MapEditorUtils::GetMapJsonPath("5"));
    EXPECT_EQ(saved.bgHeight, 9);
    EXPECT_EQ(saved.fossilList.at(0).key, 501);
    EXPECT_EQ(saved.fossilList.at(0).effKeys, (std::vector<int>{501}));
    EXPECT_EQ(saved.bigBoomExList.at(0).effKeys, (std::vector<int>{703, 704}));

    load->ChangeData(1, 3);  // insert a row at 3
    Frames(2);
    auto* sp = load->GetMapItemData(409);
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->exData, "205|405");  // the delete made it 205|305; the insert moves 305 back up
}

TEST_F(EditorFixture, RowInsertRewritesTheCellListOfSpecialObstacles) {
    Level("5", R"({"mapId":"5","bgName":"bg_sand","bgHeight":10,
        "itemDataList":[{"key":409,"x":9,"y":4,"id":7,"type":13,"exData":"205|405"},{"key":201,"x":1,"y":2,"id":1}]})");
    Open("5");
    load->ChangeData(1, 3);
    Frames(2);
    EXPECT_EQ(ItemKeys(), (std::vector<int>{201, 509}));
    EXPECT_EQ(load->GetMapItemData(509)->exData, "205|505");
    EXPECT_EQ(load->mapMaxY, 11);
    // Undoing a row change writes the files again, so the level stays saved.
    ASSERT_TRUE(load->Undo());
    Frames(2);
    EXPECT_EQ(load->mapMaxY, 10);
    EXPECT_EQ(ItemKeys(), (std::vector<int>{201, 409}));  // as saved: by key
    EXPECT_EQ(ReadLevelFile(MapEditorUtils::GetMapJsonPath("5")).bgHeight, 10);
    EXPECT_FALSE(load->dirty());
}

TEST(FossilCells, WorkedExampleAtEveryRotationAndAnUnknownOne) {
    const std::set<int> e{1, 3, 5, 6};
    using V = std::vector<int>;
    EXPECT_EQ(FossilCellKeys(2, 3, e, 305, 0), (V{305, 405, 505, 506}));
    EXPECT_EQ(FossilCellKeys(2, 3, e, 305, 90), (V{305, 405, 306, 307}));
    EXPECT_EQ(FossilCellKeys(2, 3, e, 305, 180), (V{305, 306, 406, 506}));
    EXPECT_EQ(FossilCellKeys(2, 3, e, 305, 270), (V{405, 406, 307, 407}));
    std::string log;
    platform::EngineLog::SetSink([&](platform::LogLevel, std::string_view l) { log += l; });
    platform::EngineLog::SetEcho(false);
    EXPECT_TRUE(FossilCellKeys(2, 3, e, 305, 45).empty());
    platform::EngineLog::SetSink(nullptr);
    platform::EngineLog::SetEcho(true);
    EXPECT_EQ(log, "旋转角度异常");
}

TEST_F(EditorFixture, FossilDragPlacesTurnsAndRefusesOverlapsWithinTheShownGroup) {
    Level("5", kTen);
    Open("5");
    const auto& skull = cfg->GetSubFossilCFG(1);
    load->OpFoBegin(305, skull);
    for (int i = 0; i < 4; ++i) load->OpFoRotate();  // four turns: back where it started
    load->OpFoRotate();
    load->OpFoMoveEnd();
    ASSERT_EQ(load->fossils.size(), 1u);
    EXPECT_EQ(load->fossils[0]->rotate, 90);
    EXPECT_EQ(load->fossils[0]->effKeys, (std::vector<int>{305, 405, 306, 307}));
    EXPECT_EQ(load->GetTileFossilObj(307)->data, load->fossils[0]);
    // Dropped: further moves and turns do nothing.
    load->OpFoMove(101);
    load->OpFoRotate();
    EXPECT_EQ(load->fossils[0]->key, 305);

    // The same piece on the same place is refused; the registered one stays selectable.
    load->OpFoBegin(305, skull);
    load->OpFoRotate();
    load->OpFoMoveEnd();
    EXPECT_TRUE(Logged("【警告】 化石位置冲突~"));
    EXPECT_EQ(load->fossils.size(), 1u);
    EXPECT_TRUE(load->GetTileFossilObj(305));
    EXPECT_EQ(Children(load->mapFossilNode), 1);

    // Group 2 may cover the same cells; showing group 1 again shows only its own piece.
    load->LoadFossil(2);
    load->OpFoBegin(305, skull);
    load->OpFoMoveEnd();
    EXPECT_EQ(load->fossils.size(), 2u);
    EXPECT_EQ(load->fossils[1]->groupId, 2);
    load->LoadFossil(1);
    EXPECT_EQ(load->fossilDict.size(), 1u);
    EXPECT_EQ(load->fossilDict.at(305)->data->groupId, 1);
    // Both groups are saved.
    load->SaveData();
    EXPECT_EQ(ReadLevelFile(MapEditorUtils::GetMapJsonPath("5")).fossilList.size(), 2u);
}

// A piece whose anchor is off the grid (the pointer over no cell gives key -1) is refused as an
// item's drop is, and leaves nothing behind; one anchored inside may reach past the edge.
TEST_F(EditorFixture, FossilDropsAnchoredOffTheGridAreRefusedWithAMessage) {
    Level("5", kTen);
    Open("5");
    const auto& shell = cfg->GetSubFossilCFG(2);
    struct Case {
        int key;
        const char* message;
    } refused[] = {{-1, "化石放置位置在地图外面了  不给添加 -1|0"},
                   {1101, "化石放置位置在地图外面了  不给添加 1|11"},
                   {516, "化石放置位置在地图外面了  不给添加 16|5"}};
    for (const Case& c : refused) {
        load->OpFoBegin(c.key, shell);
        load->OpFoMoveEnd();
        EXPECT_TRUE(Logged(c.message)) << c.key << "\n" << log;
    }
    EXPECT_TRUE(load->fossils.empty());
    EXPECT_EQ(Children(load->mapFossilNode), 0);
    EXPECT_FALSE(load->history().canUndo());
    // The skull anchored on (15, 10) reaches past the top and the right edge and is placed.
    load->OpFoBegin(1015, cfg->GetSubFossilCFG(1));
    load->OpFoMoveEnd();
    ASSERT_EQ(load->fossils.size(), 1u);
    EXPECT_EQ(load->fossils[0]->effKeys, (std::vector<int>{1015, 1115, 1215, 1216}));
}

TEST_F(EditorFixture, OverlappingPiecesFromAFileLoadAndTheLaterOneWinsTheSharedCell) {
    Level("5", R"({"mapId":"5","bgName":"bg_sand","bgHeight":10,"fossilList":[
        {"key":305,"x":5,"y":3,"id":1,"rotate":0,"effKeys":[305,405,505,506]},
        {"key":505,"x":5,"y":5,"id":2,"rotate":0,"effKeys":[505]}]})");
    Open("5");
    EXPECT_EQ(load->fossilDict.size(), 2u);
    EXPECT_EQ(load->GetTileFossilObj(505)->data->id, 2);
    EXPECT_EQ(load->GetTileFossilObj(405)->data->id, 1);
}

TEST_F(EditorFixture, PanelRotationMayUseItsOwnCellsButNotAnotherPieces) {
    Level("5", R"({"mapId":"5","bgName":"bg_sand","bgHeight":10,"fossilList":[
        {"key":305,"x":5,"y":3,"id":1,"rotate":0,"effKeys":[305,405,505,506]},
        {"key":407,"x":7,"y":4,"id":2,"rotate":0,"effKeys":[407]}]})");
    Open("5");
    auto skull = load->fossilDict.at(305);
    EXPECT_TRUE(load->ChangeFossilRotate(skull, 180));  // 305 306 406 506: own cells and free ones
    EXPECT_EQ(skull->data->effKeys, (std::vector<int>{305, 306, 406, 506}));
    EXPECT_EQ(load->fossils.back(), skull->data);        // the turned record now stands last
    EXPECT_FALSE(load->ChangeFossilRotate(skull, 270));  // 407 is the shell's
    EXPECT_TRUE(Logged("修改到该角度会有化石位置冲突 不给改"));
    EXPECT_EQ(skull->data->rotate, 180);
}

TEST_F(EditorFixture, UndoAndRedoRestoreTheLevelStepByStep) {
    Level("5", kTen);
    Open("5");
    // One paint stroke is one step.
    load->BeginStroke("画格子");
    load->SetOneTile(305, true);
    load->SetOneTile(101, true);
    load->EndStroke();
    Place(2, 204);
    Place(4, 808);
    load->SetItemDif(808, 7);
    load->DeleteMapItem(205);
    load->OpFoBegin(601, cfg->GetSubFossilCFG(2));
    load->OpFoMoveEnd();
    EXPECT_TRUE(load->dirty());
    const MapEdJSONData edited = load->Record();

    std::vector<MapEdJSONData> states;
    std::vector<std::string> undone;
    for (std::string step = load->history().undoName(); load->Undo(); step = load->history().undoName()) {
        Frames(2);
        states.push_back(load->Record());
        undone.push_back(step);
    }
    ASSERT_EQ(states.size(), 6u);
    // Each step is named as the designer did it; a stroke by its own name.
    EXPECT_EQ(undone,
              (std::vector<std::string>{"放置化石", "删除物件", "修改物件等级", "放置物件", "放置物件", "画格子"}));
    EXPECT_EQ(load->history().redoName(), "画格子");
    const MapEdJSONData& opened = states.back();
    EXPECT_TRUE(opened.tileDataList.empty());
    EXPECT_TRUE(opened.itemDataList.empty());
    EXPECT_TRUE(opened.bigBoomExList.empty());
    EXPECT_TRUE(opened.fossilList.empty());
    EXPECT_TRUE(load->mapDict.empty());
    EXPECT_FALSE(load->dirty());
    // After undoing the delete, the 2x2 is back on its four cells.
    EXPECT_EQ(states[1].itemDataList.size(), 2u);

    while (load->Redo()) Frames(2);
    MapEdJSONData redone = load->Record();
    std::sort(redone.itemDataList.begin(), redone.itemDataList.end(), [](auto& a, auto& b) { return a.key < b.key; });
    MapEdJSONData expected = edited;
    std::sort(expected.itemDataList.begin(), expected.itemDataList.end(),
              [](auto& a, auto& b) { return a.key < b.key; });
    EXPECT_EQ(redone, expected);
    EXPECT_EQ(load->mapDict.count(204), 0u);
    EXPECT_EQ(load->GetMapItemData(808)->dif, 7);

    // Opening a level clears the history.
    load->Load("5");
    EXPECT_FALSE(load->history().canUndo());
}

TEST_F(EditorFixture, SaveSortsCellsAndItemsAndClearsTheUnsavedMark) {
    Level("5", kTen);
    Open("5");
    load->SetOneTile(305, true);
    load->SetOneTile(101, true);
    Place(1, 505);
    Place(1, 101);
    Place(1, 303);
    load->SaveData();
    EXPECT_FALSE(load->dirty());
    const MapEdJSONData saved = ReadLevelFile(MapEditorUtils::GetMapJsonPath("5"));
    EXPECT_EQ(saved.tileDataList, (std::vector<int>{101, 305}));
    std::vector<int> keys;
    for (auto& r : saved.itemDataList) keys.push_back(r.key);
    EXPECT_EQ(keys, (std::vector<int>{101, 303, 505}));
    load->Undo();
    EXPECT_TRUE(load->dirty());
}

TEST_F(EditorFixture, RecoveryKeepsUnsavedWorkBesideTheLevelFile) {
    Level("5", kTen);
    Open("5");
    const std::string levelText = testsupport::ReadFile(MapEditorUtils::GetMapJsonPath("5"));
    load->WriteRecovery();  // nothing unsaved: no file
    EXPECT_FALSE(load->HasRecovery("5"));
    Place(1, 707);
    load->WriteRecovery();
    ASSERT_TRUE(load->HasRecovery("5"));
    EXPECT_EQ(testsupport::ReadFile(MapEditorUtils::GetMapJsonPath("5")), levelText);

    load->Load("5");
    EXPECT_TRUE(ItemKeys().empty());
    load->RestoreRecovery("5");
    Frames(2);
    EXPECT_EQ(ItemKeys(), (std::vector<int>{707}));
    EXPECT_TRUE(load->dirty());
    load->SaveData();
    EXPECT_FALSE(load->HasRecovery("5"));
}

// A recovery file whose rows the format cannot hold is refused with its name and member, and kept:
// it aborted every later open of the level.
TEST_F(EditorFixture, ARecoveryFileOutsideTheFormatIsRefusedAndKept) {
    Level("5", kTen);
    Open("5");
    const std::string recovery = MapEditorLoad::RecoveryPath("5");
    const std::string text = R"({"mapId":"5","bgName":"bg_sand","bgHeight":2147483647})";
    testsupport::WriteFile(recovery, text);
    try {
        load->RestoreRecovery("5");
        ADD_FAILURE() << "restored";
    } catch (const EditorFileError& e) {
        EXPECT_EQ(std::string(e.what()), recovery + ": bgHeight: out of range (1 to 999)");
    }
    EXPECT_EQ(load->mapData.bgHeight, 10);  // the open level is as it was
    EXPECT_EQ(testsupport::ReadFile(recovery), text);
}

// The demo's editor files: every item kind and fossil piece of its configuration has a model in its
// loose tree, and its level opens without a complaint.
TEST_F(EditorFixture, DemoTreeHasAModelForEveryKindAndPiece) {
    const auto demo = std::filesystem::path(LARKMOOR_SOURCE_DIR) / "examples/demo/app-data";
    std::filesystem::copy(demo / "MapEditor", tmp / "app/MapEditor", std::filesystem::copy_options::recursive);
    CommonConfigs::gameResPath = (demo / "Res").string();
    cfg->Config = {};
    cfg->sceneObjCFGDict.clear();
    cfg->subFossilCFGDict.clear();
    cfg->LoadTables();
    log.clear();
    Open("1001");
    EXPECT_EQ(log.find("no model"), std::string::npos) << log;
    EXPECT_EQ(load->mapItemDic.size(), load->mapData.itemDataList.size());
    for (auto& theme : cfg->Config.StageThemeConfig)
        EXPECT_TRUE(assets->LoadAssetGameObject(PathUtils::GetPrefabPath(theme.MapBg, PathType::MapBg))) << theme.MapBg;
    for (auto& kind : cfg->Config.SceneObjectConfig)
        for (int theme : {1, 2}) {
            cfg->themeId = theme;
            const std::string model = cfg->GetThemeModel(kind);
            EXPECT_TRUE(
                assets->LoadAssetGameObject(PathUtils::GetPrefabPath(model, MapEditorUtils::GetPathType(kind.Type))))
                << model;
        }
    for (auto& piece : cfg->Config.SubFossilConfig)
        EXPECT_TRUE(assets->LoadAssetGameObject(PathUtils::GetPrefabPath(piece.Model, PathType::Fossil)))
            << piece.Model;
}

// One game at a time: a play while the game runs starts no second one and says why; the game's end
// is reported once it has ended.
TEST_F(EditorFixture, APlayWhileTheGameRunsStartsNoSecondGame) {
    Level("5", kTen);
    Open("5");
    // A game that runs until the gate file appears.
    const auto gate = tmp / "gate", game = tmp / "game";
    testsupport::WriteFile(game, "#!/bin/sh\nwhile [ ! -e '" + gate.string() + "' ]; do sleep 0.01; done\n");
    std::filesystem::permissions(game, std::filesystem::perms::owner_all);
    std::filesystem::create_directories(tmp / "scripts");
    LevelPlayer player(PlaySettings{game.string(), (tmp / "scripts").string()});
    std::vector<std::string> ended;
    player.onMessage = [&](const std::string& line) { ended.push_back(line); };
    EXPECT_NE(player.Play(*load).find("游戏已启动"), std::string::npos);
    EXPECT_EQ(player.Play(*load), "map_5 正在试玩：先关掉游戏");
    testsupport::WriteFile(gate, "");
    for (int i = 0; i < 60000 && player.playing(); ++i) {
        player.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(ended, (std::vector<std::string>{"试玩结束：map_5"}));
}
