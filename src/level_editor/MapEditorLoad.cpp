// The open level in the editor's scene: loading and building it, undo and redo, saving and recovery.
// Its item and row edits are in MapEditorItems.cpp, its fossil pieces in MapEditorFossils.cpp.
#include "level_editor/MapEditorLoad.h"

#include <fmt/format.h>

#include <algorithm>
#include <filesystem>

#include "assets/AssetManager.h"
#include "assets/PathUtils.h"
#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorNodes.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/EngineLog.h"
#include "util/Utils.h"

namespace MapEditor {

using platform::EngineLog;
using platform::GameObjectPtr;
using namespace nodes;

namespace {

// The blocking load, used for the background and the cells. It throws without an asset manager,
// while a null result is left to the caller to report.
GameObjectPtr LoadModel(const std::string& path) {
    auto assets = AssetManager::Instance();
    if (!assets) throw std::runtime_error("the asset manager is not running");
    return assets->LoadAssetGameObject(path);
}

// Covers SpObstacle (13) to G1_Null (18). The test relies on these enum values staying contiguous.
bool IsFreeTextKind(MapItemType t) { return static_cast<int>(t) >= 13 && static_cast<int>(t) <= 18; }

}  // namespace

// The renderer is looked up through the member obj, since the parameter o has been moved from.
// This needs obj to be declared before renderer in the class.
MapTileObject::MapTileObject(GameObjectPtr o, int x, int y)
    : obj(std::move(o)), key(MapEditorUtils::GetTileKey(x, y)), renderer(SpriteOf(obj)) {}

// SetOneTile passes the green block for a walkable cell and null for any other.
void MapTileObject::UpdateWalkable(const platform::MaterialPropertyBlock* block) {
    if (renderer) renderer->SetPropertyBlock(block);
}

// The level root is mandatory because everything built here hangs below it. The UI may be null,
// and each use of ui_ tests for that.
MapEditorLoad::MapEditorLoad(GameObjectPtr root, std::shared_ptr<EditorUi> ui)
    : mapRoot(std::move(root)), ui_(std::move(ui)) {
    if (!mapRoot) throw std::invalid_argument("MapEditorLoad needs the scene's level root");
}

// These parents must exist before a level is loaded: cells go under mapTileNode, items under
// mapItemNode, their tinted marks under mapTileNode2 and fossils under mapFossilNode.
void MapEditorLoad::Awake() {
    mapTileNode = MakeChild(mapRoot, "mapTileNode");
    mapItemNode = MakeChild(mapRoot, "mapItemNode");
    mapTileNode2 = MakeChild(mapRoot, "mapTileNode2");
    mapFossilNode = MakeChild(mapRoot, "mapFossilNode");
    mapFossilNode->transform().localPosition = {0.0f, 0.06f, 0.0f};
}

// The asset mode and tilePath are set before the main view is shown, so a load started from the
// view finds both ready. tilePath is the model for item marks; the grid cells use mapTile2
// instead.
void MapEditorLoad::Start() {
    if (ui_) ui_->AddPackageAndBind();
    if (auto assets = AssetManager::Instance()) assets->initMode(AssetLoadMode::Editor, 10, 9);
    tilePath = PathUtils::GetPrefabPath("mapTile", PathType::MapBg);
    if (ui_) ui_->ShowMainView();
}

// Labels belong to the UI and not to the scene nodes, so they are disposed explicitly. Clearing
// the containers prevents a second dispose.
void MapEditorLoad::OnDestroy() {
    for (auto& label : tempUIDic) label->Dispose();
    for (auto& [key, label] : mapItemUIDic) label->Dispose();
    tempUIDic.clear();
    mapItemUIDic.clear();
}

// Unsaved work goes to the recovery file. A failure is only reported, so no exception leaves the
// quit handler.
void MapEditorLoad::OnApplicationQuit() {
    try {
        WriteRecovery();
    } catch (const std::exception& e) {
        Report(platform::LogLevel::Error, e.what());
    }
}

// A missing configuration raises the same exception as a failed lookup, so the places that
// tolerate an unknown id or theme tolerate this too.
MapEditorCFGMgr& MapEditorLoad::Cfg() const {
    auto* mgr = MapEditorCFGMgr::Instance();
    if (!mgr) throw ConfigLookupError("no editor configuration is loaded");
    return *mgr;
}

// ---- Load and build ----

void MapEditorLoad::Load(const std::string& id) {
    // The file is checked and parsed into a local record before any member changes; only then does
    // LoadRecord replace the open level.
    const std::string path = MapEditorUtils::GetMapJsonPath(id);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        Report(platform::LogLevel::Error, "文件不存在" + path);
        return;
    }
    MapEdJSONData record;
    try {
        record = ReadLevelFile(path);
    } catch (const std::exception& e) {
        // A damaged file keeps the open level as it was, like a missing one.
        Report(platform::LogLevel::Error, e.what());
        return;
    }
    LoadRecord(std::move(record), id);
    // Undo steps hold keys and records of the level they were made in, so they are dropped once
    // another one is open. The saved mark is read after the clear, which makes the fresh level
    // count as unmodified.
    history_.Clear();
    savedRevision_ = history_.revision();
}

void MapEditorLoad::LoadRecord(MapEdJSONData record, const std::string& id) {
    if (!greenBlock) {
        greenBlock.emplace();
        greenBlock->SetColor("_Color", {15.0f / 255.0f, 125.0f / 255.0f, 12.0f / 255.0f, 1.0f});
    }
    mapId = id;
    mapData = std::move(record);
    fossils.clear();
    for (auto& f : mapData.fossilList) fossils.push_back(std::make_shared<FossilData>(f));
    ++levelGeneration_;
    RebuildFromRecord();
    if (onLevelBuilt) onLevelBuilt();
}

void MapEditorLoad::RebuildFromRecord() {
    building_ = true;
    models_.Forget();
    try {
        try {
            Cfg().UpdateThemeId(mapData.bgName);
        } catch (const ConfigLookupError& e) {
            Report(platform::LogLevel::Error, e.what());
        }
        LoadMapBg();
        LoadMapTile();
        LoadMapItem();
        LoadFossil(nowFossilGroupId);
    } catch (...) {
        building_ = false;
        throw;
    }
    building_ = false;
}

void MapEditorLoad::LoadMapBg() {
    Destroy(mapBg);
    auto model = LoadModel(PathUtils::GetPrefabPath(mapData.bgName, PathType::MapBg));
    if (!model) {
        Report(platform::LogLevel::Error, "no background model for " + mapData.bgName);
    } else {
        mapBg = Utils::CreateInstance(model, mapRoot, true);
        // Ten rows of 0.8 give a height of 8.0, and the background's centre is then placed at y
        // 4.0, half way up the grid.
        const float height = MapEditorCfg::tileHight * static_cast<float>(mapData.bgHeight);
        if (auto sprite = SpriteOf(mapBg)) sprite->size = {7.5f, height};
        mapBg->transform().localScale = glm::vec3(1.6666666f);
        mapBg->transform().localPosition = {0.0f, height * 0.5f, 0.0f};
    }
    // Set even when the background model is missing, so the grid still gets its rows.
    mapMaxY = mapData.bgHeight;
}

void MapEditorLoad::LoadMapTile() {
    for (auto& label : tempUIDic) label->Dispose();
    tempUIDic.clear();
    for (auto& [key, tile] : mapTileDic) Destroy(tile->obj);
    mapTileDic.clear();

    // A set removes repeated keys and makes the lookup per cell cheap. Keys outside the grid match
    // no cell, so they disappear when WalkableCells next rebuilds the list from the tiles.
    std::set<int> walkable(mapData.tileDataList.begin(), mapData.tileDataList.end());
    auto model = LoadModel(PathUtils::GetPrefabPath("mapTile2", PathType::MapBg));
    if (!model) {
        Report(platform::LogLevel::Error, "no cell model mapTile2");
        return;
    }
    for (int y = 1; y <= mapMaxY; ++y) {
        for (int x = 1; x <= mapMaxX; ++x) {
            auto cell = Utils::CreateInstance(model, mapTileNode, true);
            cell->transform().localPosition = MapEditorUtils::GetObjPos(x, y, 1, 1);
            auto tile = std::make_shared<MapTileObject>(cell, x, y);
            // The tile must be in the map before SetOneTile runs, because that method finds it by
            // key.
            mapTileDic[tile->key] = tile;
            SetOneTile(tile->key, walkable.count(tile->key) > 0);
            // Row numbers are shown twice per row, at columns 3 and 13.
            if ((x == 3 || x == 13) && ui_) tempUIDic.push_back(ui_->CreateRowLabel(*cell, fmt::format("{0}", y)));
        }
    }
}

void MapEditorLoad::SetOneTile(int key, bool isWalk) {
    auto it = mapTileDic.find(key);
    if (it == mapTileDic.end()) {
        Report(platform::LogLevel::Info, "找不到key：" + std::to_string(key));
        return;
    }
    auto& tile = *it->second;
    if (tile.isWalk == isWalk) return;
    tile.isWalk = isWalk;
    tile.UpdateWalkable(isWalk && greenBlock ? &*greenBlock : nullptr);
    if (!building_)
        history_.Push("画格子", {[this, key, isWalk] { SetOneTile(key, !isWalk); },
                                 [this, key, isWalk] { SetOneTile(key, isWalk); }});
}

// Drops everything shown for the old items, then builds from the records. Clearing itemTokens_
// disowns model loads still under way, and since nextToken_ is never reset, an old load cannot
// match a new item at the same key.
void MapEditorLoad::LoadMapItem() {
    for (auto& [key, node] : mapItemDic) Destroy(node);
    for (auto& [key, node] : mapItemMarkDic) Destroy(node);
    for (auto& [key, label] : mapItemUIDic) label->Dispose();
    mapItemDic.clear();
    mapItemMarkDic.clear();
    mapItemUIDic.clear();
    mapDict.clear();
    itemTokens_.clear();
    // A key of 0 is derived from the position: x 5 and y 3 give 305. This comes before AddMapItem,
    // which uses the key for its token and nodes.
    for (auto& record : mapData.itemDataList)
        if (record.key == 0) record.key = MapEditorUtils::GetTileKey(record.x, record.y);
    // AddMapItem(…, false) never changes the list, so the copy walk and the list agree.
    const auto records = mapData.itemDataList;
    // An item with an unknown id is reported and not shown, but its record stays in the list and
    // is saved again.
    for (const auto& record : records) {
        try {
            AddMapItem(record, false);
        } catch (const ConfigLookupError& e) {
            Report(platform::LogLevel::Error, fmt::format("item at key {0}: {1}", record.key, e.what()));
        }
    }
}

// With isAdd the record joins the level, and a big bomb also gets its extra record with price 10.
// Without it only the cell map and the scene are updated, which is what loading and undoing a
// delete need, as the record is already listed there.
void MapEditorLoad::AddMapItem(MapEdJSONItemData record, bool isAdd) {
    if (isAdd) {
        mapData.itemDataList.push_back(record);
        if (record.type == MapItemType::BigBoom) mapData.bigBoomExList.push_back(BigBoomExData{record.key, {}, 10});
    }
    const SceneObjCFG& cfg = Cfg().GetSceneObjCFG(record.id);
    const int w = CfgW(cfg), h = CfgH(cfg);
    // mapDict points to the anchor computed from x and y, while tokens, nodes and labels use
    // record.key. The two have to agree, or RemoveItem cannot get from a cell to the item.
    const int anchor = MapEditorUtils::GetTileKey(record.x, record.y);
    // A 2 x 2 item at 305 claims 305, 405, 306 and 406, all mapped to 305, so any covered cell
    // leads to the item.
    for (int i = 0; i < w; ++i) {
        for (int j = 0; j < h; ++j) {
            const int cell = MapEditorUtils::GetTileKey(record.x + i, record.y + j);
            auto it = mapDict.find(cell);
            if (it != mapDict.end()) {
                // The contested cell keeps its first item; the later one is still shown.
                Report(platform::LogLevel::Info,
                       fmt::format("之前key:{0} 已经占用了这个位置key:{1}", it->second, cell));
            } else {
                mapDict[cell] = anchor;
            }
        }
    }
    // Each showing gets its own number. If an item is deleted and another placed at the same key
    // before the first model arrives, the late model carries the old number and is ignored.
    const uint64_t token = nextToken_++;
    itemTokens_[record.key] = token;
    ShowItem(record, token);
}

void MapEditorLoad::ShowItem(const MapEdJSONItemData& record, uint64_t token) {
    const SceneObjCFG& cfg = Cfg().GetSceneObjCFG(record.id);
    const std::string path = PathUtils::GetPrefabPath(Cfg().GetThemeModel(cfg), MapEditorUtils::GetPathType(cfg.Type));
    const int key = record.key;
    models_.Load(path, [this, record, token, key, w = CfgW(cfg), h = CfgH(cfg), type = cfg.Type](GameObjectPtr model) {
        // A model that arrives for an item deleted meanwhile, or for a level no longer open, is dropped.
        auto t = itemTokens_.find(key);
        if (t == itemTokens_.end() || t->second != token) return;
        if (!model) {
            Report(platform::LogLevel::Error,
                   fmt::format("no model for item {0} at key {1}; it is removed", record.id, key));
            RemoveItem(key);
            return;
        }
        auto inst = Utils::CreateInstance(model, mapItemNode, true);
        inst->transform().localPosition = MapEditorUtils::GetObjPos(record.x, record.y, w, h);
        if (auto old = mapItemDic.find(key); old != mapItemDic.end()) Destroy(old->second);
        mapItemDic[key] = inst;
        // The mark lies over the item's model, so that showing marks shows on opaque models too.
        const auto itemSprite = SpriteOf(inst);
        const int markOrder = itemSprite ? itemSprite->sortingOrder + 1 : 0;
        models_.Load(tilePath, [this, key, token, w, h, type, markOrder,
                                pos = inst->transform().localPosition](GameObjectPtr markModel) {
            auto t2 = itemTokens_.find(key);
            if (!markModel || t2 == itemTokens_.end() || t2->second != token) return;
            auto mark = Utils::CreateInstance(markModel, mapTileNode2, true);
            mark->transform().localPosition = pos;
            mark->transform().localScale = {static_cast<float>(w), static_cast<float>(h), 1.0f};
            if (auto sprite = SpriteOf(mark)) {
                sprite->color = MarkTint(type, 0.5f);
                sprite->sortingOrder = std::max(sprite->sortingOrder, markOrder);
            }
            if (auto old = mapItemMarkDic.find(key); old != mapItemMarkDic.end()) Destroy(old->second);
            mapItemMarkDic[key] = mark;
        });
        if (type != MapItemType::Obstacle && type != MapItemType::Cannon && type != MapItemType::BigBoom && ui_) {
            auto label = ui_->CreateItemLabel(*inst);
            if (auto old = mapItemUIDic.find(key); old != mapItemUIDic.end()) old->second->Dispose();
            mapItemUIDic[key] = label;
            UpdateLabel(key);
        }
    });
}

// Reads the current record each time, so it can follow any edit or undo. A mine's text is normally
// refreshed only for sub-type 1; anyMine lifts that limit when the text itself was edited.
// Free-text kinds show exData as it stands and hide the level.
void MapEditorLoad::UpdateLabel(int anchor, bool anyMine) {
    auto it = mapItemUIDic.find(anchor);
    if (it == mapItemUIDic.end()) return;
    auto rec = std::find_if(mapData.itemDataList.begin(), mapData.itemDataList.end(),
                            [&](auto& r) { return r.key == anchor; });
    if (rec == mapData.itemDataList.end()) return;
    auto& label = *it->second;
    label.SetDifText(std::to_string(rec->dif));
    const SceneObjCFG& cfg = Cfg().GetSceneObjCFG(rec->id);
    if (cfg.Type == MapItemType::Mine && (anyMine || cfg.SubType == 1))
        label.SetSpText(MapEditorCFGMgr::GetAWStr(rec->exData));
    if (IsFreeTextKind(cfg.Type)) {
        label.SetLevelShown(false);
        label.SetSpText(rec->exData);
    }
}

// Only pieces of the chosen group are built, while fossils keeps all groups for saving. As
// tileKeyFDict then holds just this group, overlap tests never see pieces of other groups.
void MapEditorLoad::LoadFossil(int group) {
    nowFossilGroupId = group;
    for (auto& [key, piece] : fossilDict) Destroy(piece->obj);
    fossilDict.clear();
    tileKeyFDict.clear();
    for (auto& record : fossils) {
        if (record->groupId != group) continue;
        const SubFossilCFG* found = nullptr;
        try {
            found = &Cfg().GetSubFossilCFG(record->id);
        } catch (const ConfigLookupError& e) {
            Report(platform::LogLevel::Error, fmt::format("fossil at key {0}: {1}", record->key, e.what()));
            // The record is skipped for display only; it remains in fossils and is still saved.
            continue;
        }
        const SubFossilCFG& cfg = *found;
        auto piece = std::make_shared<MapFossilObject>(BuildFossilObj(cfg), record, cfg);
        piece->UpdatePos();
        AddFossilDict(piece);
    }
}

// ---- Undo ----

bool MapEditorLoad::Undo() {
    return Replay([this] { return history_.Undo(); });
}
bool MapEditorLoad::Redo() {
    return Replay([this] { return history_.Redo(); });
}

// Runs one undo or redo and returns whether there was one. The flag is cleared beforehand, so only
// a save made by this very step moves the saved mark.
bool MapEditorLoad::Replay(const std::function<bool()>& step) {
    savedByReplay_ = false;
    const bool done = step();
    // A step that wrote the files leaves the level saved in its new state.
    if (savedByReplay_) savedRevision_ = history_.revision();
    savedByReplay_ = false;
    return done;
}

// ---- Saving and recovery ----

void MapEditorLoad::SyncFossils() {
    // mapData.fossilList is only an output copy. It has to be refreshed here before the record is
    // written or copied.
    mapData.fossilList.clear();
    for (auto& f : fossils) mapData.fossilList.push_back(*f);
}

// Brings fossils and walkable cells up to date. The reference is to the live level, so a caller
// that wants a snapshot has to copy it.
const MapEdJSONData& MapEditorLoad::Record() {
    SyncFossils();
    mapData.tileDataList = WalkableCells();
    return mapData;
}

std::vector<int> MapEditorLoad::WalkableCells() const {
    std::vector<int> cells;
    for (auto& [key, tile] : mapTileDic)  // ascending keys: rows from 1 up, columns 1..15
        if (tile->isWalk) cells.push_back(key);
    return cells;
}

// Always logs; the onMessage listener is optional.
void MapEditorLoad::Report(platform::LogLevel level, const std::string& text) {
    EngineLog::Write(level, text);
    if (onMessage) onMessage(level, text);
}

void MapEditorLoad::SaveData() {
    if (mapId.empty()) {
        // No level is open: there is no file to write (an empty id would name "map_.json").
        Report(platform::LogLevel::Warning, "没有打开的关卡，不能保存");
        return;
    }
    SyncFossils();
    // The qualified name selects the free function instead of this method. If it throws, the lines
    // below are skipped, so the level still counts as unsaved and its recovery file remains.
    MapEditor::SaveData(mapId, mapData, WalkableCells());
    savedRevision_ = history_.revision();
    DiscardRecovery(mapId);
}

std::string MapEditorLoad::RecoveryPath(const std::string& id) {
    return MapEditorUtils::GetMapJsonPath(id) + ".recovery";
}

// Writes only the level's JSON beside the real file, without the Lua export, and does nothing for
// a level without changes.
void MapEditorLoad::WriteRecovery() {
    if (mapId.empty() || !dirty()) return;
    WriteWholeFile(RecoveryPath(mapId), LevelFileText(Record()));
}

bool MapEditorLoad::HasRecovery(const std::string& id) const {
    std::error_code ec;
    return !id.empty() && std::filesystem::is_regular_file(RecoveryPath(id), ec);
}

// The content comes from the recovery file but the level opens under its normal id. The next save
// therefore writes the real files and only then removes the recovery file.
void MapEditorLoad::RestoreRecovery(const std::string& id) {
    MapEdJSONData record = ReadLevelFile(RecoveryPath(id));
    LoadRecord(std::move(record), id);
    history_.Clear();
    // Restored work is unsaved until the designer saves it.
    savedRevision_ = ~uint64_t{0};
}

void MapEditorLoad::DiscardRecovery(const std::string& id) {
    // The error code overload does not throw; a file that is missing or cannot be removed is
    // passed over.
    std::error_code ec;
    if (!id.empty()) std::filesystem::remove(RecoveryPath(id), ec);
}

}  // namespace MapEditor
