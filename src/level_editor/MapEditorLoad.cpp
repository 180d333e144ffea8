// The open level in the editor's scene: building it, editing it, undoing edits and saving it.
#include "level_editor/MapEditorLoad.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <filesystem>

#include "assets/AssetManager.h"
#include "assets/PathUtils.h"
#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/EngineLog.h"
#include "util/Utils.h"

namespace MapEditor {

using platform::EngineLog;
using platform::GameObject;
using platform::GameObjectPtr;

namespace {

GameObjectPtr MakeChild(const GameObjectPtr& parent, const std::string& name) {
    auto node = GameObject::Create(name);
    node->transform().SetParent(&parent->transform(), false);
    return node;
}

// Accepts a null or already destroyed node and always leaves the caller's handle null. Callers
// pass the handle stored in a map, so the entry must then be erased or the map cleared.
void Destroy(GameObjectPtr& node) {
    if (node && !node->destroyed()) GameObject::DestroyImmediate(node);
    node.reset();
}

// Looks at the object itself first, then at its direct children in order, not deeper. The result
// may be null, so every caller tests it.
std::shared_ptr<platform::SpriteRenderer> SpriteOf(const GameObjectPtr& obj) {
    if (!obj) return nullptr;
    if (auto r = obj->GetComponent<platform::SpriteRenderer>()) return r;
    for (auto& child : obj->transform().children())
        if (auto r = child->GetComponent<platform::SpriteRenderer>()) return r;
    return nullptr;
}

// The blocking load, used for the background and the cells. It throws without an asset manager,
// while a null result is left to the caller to report.
GameObjectPtr LoadModel(const std::string& path) {
    auto assets = AssetManager::Instance();
    if (!assets) throw std::runtime_error("the asset manager is not running");
    return assets->LoadAssetGameObject(path);
}

// Without an asset manager the callback runs with null before this function returns. Callers must
// therefore have their own state, such as tokens, ready before they call it.
void LoadModelAsync(const std::string& path, std::function<void(GameObjectPtr)> done) {
    auto assets = AssetManager::Instance();
    if (!assets) {
        EngineLog::Error("the asset manager is not running; cannot load " + path);
        done(nullptr);
        return;
    }
    assets->LoadAssetGameObjectAsync(path, std::move(done));
}

// The footprint in cells. A missing entry counts as 1, so an empty size is 1 x 1 and a size of {2}
// is 2 wide and 1 high.
int CfgW(const SceneObjCFG& cfg) { return cfg.size.size() > 0 ? cfg.size[0] : 1; }
int CfgH(const SceneObjCFG& cfg) { return cfg.size.size() > 1 ? cfg.size[1] : 1; }

// Covers SpObstacle (13) to G1_Null (18). The test relies on these enum values staying contiguous.
bool IsFreeTextKind(MapItemType t) { return static_cast<int>(t) >= 13 && static_cast<int>(t) <= 18; }

glm::vec4 MarkTint(MapItemType t, float alpha) {
    if (t == MapItemType::Obstacle || t == MapItemType::SpObstacle) return {0.6f, 0.4f, 0.8f, alpha};
    return {0.2f, 0.8f, 0.0f, alpha};
}

// Each part of an SpObstacle's "|"-joined cell list read as an integer; a part that does not read
// is kept as it stands.
std::string ShiftCellList(const std::string& text, int line, int shift) {
    std::string out;
    size_t start = 0;
    while (true) {
        size_t bar = text.find('|', start);
        std::string part = text.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        int k = 0;
        auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), k);
        // The whole part must be consumed, so "412a" is kept as text instead of being read as 412.
        if (ec == std::errc() && end == part.data() + part.size() && !part.empty())
            part = std::to_string(k / 100 >= line ? k + shift : k);
        out += part;
        // The last part has no bar after it. Leaving the loop only here keeps empty parts and a
        // trailing bar as they were.
        if (bar == std::string::npos) break;
        out += '|';
        start = bar + 1;
    }
    return out;
}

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

// Shared by opening, row changes with their undo, and recovery. It touches neither the history nor
// the saved mark, because each of those callers sets them differently.
void MapEditorLoad::LoadRecord(MapEdJSONData record, const std::string& id) {
    if (!greenBlock) {
        greenBlock.emplace();
        greenBlock->SetColor("_Color", {15.0f / 255.0f, 125.0f / 255.0f, 12.0f / 255.0f, 1.0f});
    }
    mapId = id;
    mapData = std::move(record);
    fossils.clear();
    // From here on the shared records in fossils are the working copy. mapData.fossilList goes
    // stale with the first fossil edit, until SyncFossils copies the records back.
    for (auto& f : mapData.fossilList) fossils.push_back(std::make_shared<FossilData>(f));
    ++levelGeneration_;
    RebuildFromRecord();
}

// The order matters: LoadMapBg sets mapMaxY, which LoadMapTile uses as its row count. While
// building_ is set, SetOneTile records no undo steps, so filling the grid does not look like
// painting.
void MapEditorLoad::RebuildFromRecord() {
    building_ = true;
    try {
        // An unknown theme is reported and the build goes on; other exceptions reach the outer
        // handler.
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
        // The flag has to be cleared on failure too, otherwise later painting would never reach
        // the undo history.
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

// Paints or clears one cell. The undo steps call this method again with the key instead of holding
// the tile, since a rebuild replaces all tile objects.
void MapEditorLoad::SetOneTile(int key, bool isWalk) {
    auto it = mapTileDic.find(key);
    if (it == mapTileDic.end()) {
        Report(platform::LogLevel::Info, "找不到key：" + std::to_string(key));
        return;
    }
    auto& tile = *it->second;
    // Returning here when nothing changes keeps a stroke over already painted cells from filling
    // the history with empty steps.
    if (tile.isWalk == isWalk) return;
    tile.isWalk = isWalk;
    tile.UpdateWalkable(isWalk && greenBlock ? &*greenBlock : nullptr);
    if (!building_)
        history_.Push("paint", {[this, key, isWalk] { SetOneTile(key, !isWalk); },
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

// Loads in two stages: first the item's model, then the tinted mark behind it. The callbacks copy
// the sizes and the type, because they may run after this call and its references are gone.
void MapEditorLoad::ShowItem(const MapEdJSONItemData& record, uint64_t token) {
    const SceneObjCFG& cfg = Cfg().GetSceneObjCFG(record.id);
    const std::string path = PathUtils::GetPrefabPath(Cfg().GetThemeModel(cfg), MapEditorUtils::GetPathType(cfg.Type));
    const int key = record.key;
    LoadModelAsync(
        path, [this, record, token, key, w = CfgW(cfg), h = CfgH(cfg), type = cfg.Type](GameObjectPtr model) {
            // A model that arrives for an item deleted meanwhile, or for a level no longer open, is dropped.
            auto t = itemTokens_.find(key);
            if (t == itemTokens_.end() || t->second != token) return;
            if (!model) {
                Report(platform::LogLevel::Error,
                       fmt::format("no model for item {0} at key {1}; it is removed", record.id, key));
                // RemoveItem takes out the record as well as the cells, so an item without a model
                // is absent from the next save.
                RemoveItem(key);
                return;
            }
            auto inst = Utils::CreateInstance(model, mapItemNode, true);
            inst->transform().localPosition = MapEditorUtils::GetObjPos(record.x, record.y, w, h);
            // Replacing the map entry alone would leave the former node in the scene with nothing
            // referring to it.
            if (auto old = mapItemDic.find(key); old != mapItemDic.end()) Destroy(old->second);
            mapItemDic[key] = inst;
            LoadModelAsync(tilePath, [this, key, token, w, h, type,
                                      pos = inst->transform().localPosition](GameObjectPtr markModel) {
                // The item may have been deleted or replaced while the mark was loading, so the
                // token is checked again. A missing mark model is tolerated and the item stays
                // without a mark.
                auto t2 = itemTokens_.find(key);
                if (!markModel || t2 == itemTokens_.end() || t2->second != token) return;
                auto mark = Utils::CreateInstance(markModel, mapTileNode2, true);
                mark->transform().localPosition = pos;
                // The mark is stretched to the footprint, so a 2 x 3 item gets scale 2 by 3.
                mark->transform().localScale = {static_cast<float>(w), static_cast<float>(h), 1.0f};
                if (auto sprite = SpriteOf(mark)) sprite->color = MarkTint(type, 0.5f);
                if (auto old = mapItemMarkDic.find(key); old != mapItemMarkDic.end()) Destroy(old->second);
                mapItemMarkDic[key] = mark;
            });
            // Obstacles, cannons and big bombs get no label, so GetMapItemUI returns null for
            // them.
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

// ---- Items ----

MapEdJSONItemData MapEditorLoad::BuildMapItemData(int id, int x, int y, int dif) {
    MapEdJSONItemData r;
    r.id = id;
    r.x = x;
    r.y = y;
    r.dif = dif;
    r.key = MapEditorUtils::GetTileKey(x, y);
    // A starting value only; AddOpBegin replaces it with the configured type.
    r.type = MapItemType::Mine;
    return r;
}

// Starts dragging a new item. The preview node is kept between drags and reused while the model
// name stays the same; another model destroys it and loads a new one.
void MapEditorLoad::AddOpBegin(const SceneObjCFG& cfg, int key) {
    moveObjData = BuildMapItemData(cfg.ID, MapEditorUtils::GetTileX(key), MapEditorUtils::GetTileY(key), 1);
    moveObjData->type = cfg.Type;
    moveCfg = cfg;
    itemDragPending_ = true;
    const std::string name = Cfg().GetThemeModel(cfg);
    if (name != addMoveName) {
        addMoveName = name;
        Destroy(moveObj);
        // The token is stored before the load starts, because the callback may run at once. A
        // later change of model overwrites it, and the older load is then ignored.
        const uint64_t token = previewToken_ = nextToken_++;
        LoadModelAsync(
            PathUtils::GetPrefabPath(name, MapEditorUtils::GetPathType(cfg.Type)),
            [this, token, key, w = CfgW(cfg), h = CfgH(cfg), type = cfg.Type](GameObjectPtr model) {
                if (token != previewToken_ || !model) return;
                moveObj = Utils::CreateInstance(model, mapRoot, true);
                const float s = moveObj->transform().localScale.x;
                // If the drag ended while the model was loading, the preview is still built but
                // stays hidden, ready for the next drag of that model.
                moveObj->SetActive(itemDragPending_);
                LoadModelAsync(tilePath, [this, token, w, h, s, type](GameObjectPtr markModel) {
                    if (token != previewToken_ || !markModel || !moveObj) return;
                    auto mark = Utils::CreateInstance(markModel, moveObj, true);
                    mark->transform().localPosition = {0.0f, 0.0f, 0.0f};
                    // The mark is a child of the preview and inherits its scale, so the footprint
                    // is divided by it: width 2 under scale 0.5 needs 4. A scale of 0 counts as 1
                    // to avoid dividing by zero.
                    const float safe = s != 0.0f ? s : 1.0f;
                    mark->transform().localScale = {static_cast<float>(w) / safe, static_cast<float>(h) / safe, 1.0f};
                    if (auto sprite = SpriteOf(mark)) sprite->color = MarkTint(type, 1.0f);
                });
                // The record already carries this key, so without force AddOpMove would return
                // early and never position the new node.
                AddOpMove(key, true);
            });
    } else if (moveObj) {
        moveObj->SetActive(true);
        AddOpMove(key, true);
    }
}

// Keeps key, x and y in step: key 1203 means column 3, row 12. Without a running drag or a preview
// node it does nothing.
void MapEditorLoad::AddOpMove(int key, bool force) {
    if (!itemDragPending_ || !moveObj || !moveObjData) return;
    if (!force && key == moveObjData->key) return;
    moveObjData->key = key;
    moveObjData->x = MapEditorUtils::GetTileX(key);
    moveObjData->y = MapEditorUtils::GetTileY(key);
    movePos = MapEditorUtils::GetObjPos(moveObjData->x, moveObjData->y, CfgW(moveCfg), CfgH(moveCfg));
    moveObj->transform().localPosition = movePos;
}

// Ends the drag and places the item if its cells allow it. The pending flag and the draft record
// are cleared before any check, so a refused placement leaves nothing behind and a second call
// does nothing.
void MapEditorLoad::AddOpEnd() {
    if (!itemDragPending_) return;
    itemDragPending_ = false;
    if (moveObj) moveObj->SetActive(false);
    if (!moveObjData) return;
    MapEdJSONItemData record = *moveObjData;
    moveObjData.reset();
    const SceneObjCFG& cfg = Cfg().GetSceneObjCFG(record.id);
    const int x = record.x, y = record.y;
    // Tests the anchor cell, with columns counted from 1 to mapMaxX and rows from 1 to mapMaxY.
    if (x <= 0 || x > mapMaxX || y <= 0 || y > mapMaxY) {
        Report(platform::LogLevel::Info, fmt::format("添加区域在地图外面了  不给添加 {0}|{1}", x, y));
        return;
    }
    if (!IsCanAdd(x, y, CfgW(cfg), CfgH(cfg))) {
        Report(platform::LogLevel::Info, "所占格子已经存在物件 不给添加");
        return;
    }
    AddMapItem(record, true);
    const int anchor = record.key;
    // Undo finds the item by its anchor and redo adds the captured copy. Later edits of the item
    // are steps of their own, so the copy as first placed is the right state to redo.
    history_.Push("add item", {[this, anchor] { RemoveItem(anchor); }, [this, record] { AddMapItem(record, true); }});
}

// Tests every cell of the w x h footprint, extending right and up from (x, y), and refuses if any
// belongs to an item.
bool MapEditorLoad::IsCanAdd(int x, int y, int w, int h) const {
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            auto it = mapDict.find(MapEditorUtils::GetTileKey(x + i, y + j));
            if (it != mapDict.end() && it->second > 0) return false;
        }
    return true;
}

// Accepts any cell the item covers and records an undo step; RemoveItem does the removal itself.
void MapEditorLoad::DeleteMapItem(int key) {
    auto it = mapDict.find(key);
    if (it == mapDict.end()) return;
    const int anchor = it->second;
    // What the undo needs: the record, where it stood, and the big-bomb records of its anchor.
    auto rec = std::find_if(mapData.itemDataList.begin(), mapData.itemDataList.end(),
                            [&](auto& r) { return r.key == anchor; });
    // During a build or a replay, or when the cell has no record, the removal must not add a step
    // of its own.
    if (rec == mapData.itemDataList.end() || building_ || history_.replaying()) {
        RemoveItem(key);
        return;
    }
    const MapEdJSONItemData record = *rec;
    const size_t index = static_cast<size_t>(rec - mapData.itemDataList.begin());
    std::vector<std::pair<size_t, BigBoomExData>> booms;
    // Collected before RemoveItem erases them. Indices ascend, so putting the entries back in this
    // order restores their places: with entries from 1 and 3, inserting at 1 first makes 3 correct
    // again.
    for (size_t i = 0; i < mapData.bigBoomExList.size(); ++i)
        if (mapData.bigBoomExList[i].key == anchor) booms.emplace_back(i, mapData.bigBoomExList[i]);
    RemoveItem(key);
    history_.Push("delete item", {[this, record, index, booms] {
                                      // The record goes back to its old index, clamped in case the
                                      // list is shorter now. AddMapItem then gets false, since
                                      // true would append a second copy.
                                      auto& items = mapData.itemDataList;
                                      items.insert(items.begin() + static_cast<long>(std::min(index, items.size())),
                                                   record);
                                      auto& list = mapData.bigBoomExList;
                                      for (auto& [i, b] : booms)
                                          list.insert(list.begin() + static_cast<long>(std::min(i, list.size())), b);
                                      AddMapItem(record, false);
                                  },
                                  [this, anchor] { RemoveItem(anchor); }});
}

// Removes an item completely, given any cell it covers: token, node, mark, label, cells, record
// and bomb data. It records no history, so undo steps and row changes can use it freely.
void MapEditorLoad::RemoveItem(int key) {
    auto it = mapDict.find(key);
    if (it == mapDict.end()) {
        // An item whose cells were all claimed by others still has its record and nodes.
        itemTokens_.erase(key);
        if (auto n = mapItemDic.find(key); n != mapItemDic.end()) Destroy(n->second), mapItemDic.erase(n);
        return;
    }
    const int anchor = it->second;
    // Erased first, so a model or mark still loading for this item finds no token and is dropped.
    itemTokens_.erase(anchor);
    if (auto n = mapItemDic.find(anchor); n != mapItemDic.end()) Destroy(n->second), mapItemDic.erase(n);
    if (auto n = mapItemMarkDic.find(anchor); n != mapItemMarkDic.end()) Destroy(n->second), mapItemMarkDic.erase(n);
    if (auto n = mapItemUIDic.find(anchor); n != mapItemUIDic.end()) n->second->Dispose(), mapItemUIDic.erase(n);
    auto rec = std::find_if(mapData.itemDataList.begin(), mapData.itemDataList.end(),
                            [&](auto& r) { return r.key == anchor; });
    if (rec == mapData.itemDataList.end()) return;
    // The footprint comes from the configuration and the position from the record, so the cells
    // must be released before the record is erased.
    const SceneObjCFG& cfg = Cfg().GetSceneObjCFG(rec->id);
    for (int i = 0; i < CfgW(cfg); ++i)
        for (int j = 0; j < CfgH(cfg); ++j) mapDict.erase(MapEditorUtils::GetTileKey(rec->x + i, rec->y + j));
    mapData.itemDataList.erase(rec);
    auto& booms = mapData.bigBoomExList;
    booms.erase(std::remove_if(booms.begin(), booms.end(), [&](auto& b) { return b.key == anchor; }), booms.end());
}

// For a 2 x 2 item at 305, cell 406 also returns its record. The pointer leads into itemDataList
// and is valid only until that list gains or loses an entry.
MapEdJSONItemData* MapEditorLoad::GetMapItemData(int key) {
    auto it = mapDict.find(key);
    if (it == mapDict.end()) return nullptr;
    for (auto& r : mapData.itemDataList)
        if (r.key == it->second) return &r;
    return nullptr;
}

// Null when the cell is empty, when the kind has no label, or while the item's model has not
// arrived yet.
std::shared_ptr<ItemLabel> MapEditorLoad::GetMapItemUI(int key) const {
    auto it = mapDict.find(key);
    if (it == mapDict.end()) return nullptr;
    auto label = mapItemUIDic.find(it->second);
    return label == mapItemUIDic.end() ? nullptr : label->second;
}

// Creates the extra record with price 10 if the item has none, so a read can extend the level's
// list. The reference is valid only until bigBoomExList changes again; an uncovered cell throws.
BigBoomExData& MapEditorLoad::GetBigBoomExData(int key) {
    auto it = mapDict.find(key);
    if (it == mapDict.end()) throw std::out_of_range(fmt::format("no item covers the cell {0}", key));
    for (auto& b : mapData.bigBoomExList)
        if (b.key == it->second) return b;
    mapData.bigBoomExList.push_back(BigBoomExData{it->second, {}, 10});
    return mapData.bigBoomExList.back();
}

void MapEditorLoad::SetItemDif(int key, int dif) {
    auto* rec = GetMapItemData(key);
    if (!rec || rec->dif == dif) return;
    const int anchor = rec->key, old = rec->dif;
    // The step looks the record up by anchor on each run, since a pointer into the list would
    // dangle after an insertion or a rebuild.
    auto apply = [this, anchor](int value) {
        for (auto& r : mapData.itemDataList)
            if (r.key == anchor) r.dif = value;
        UpdateLabel(anchor);
    };
    apply(dif);
    history_.Push("item level", {[apply, old] { apply(old); }, [apply, dif] { apply(dif); }});
}

void MapEditorLoad::SetItemExData(int key, const std::string& exData) {
    auto* rec = GetMapItemData(key);
    if (!rec || rec->exData == exData) return;
    const int anchor = rec->key;
    const std::string old = rec->exData;
    auto apply = [this, anchor](const std::string& value) {
        for (auto& r : mapData.itemDataList)
            if (r.key == anchor) r.exData = value;
        // Passing true refreshes the text of any mine, not just those of sub-type 1.
        UpdateLabel(anchor, true);
    };
    apply(exData);
    history_.Push("item text", {[apply, old] { apply(old); }, [apply, exData] { apply(exData); }});
}

void MapEditorLoad::SetBigBoomCells(int key, const std::vector<int>& effKeys) {
    if (!IsTileHasObj(key)) return;
    // The check above guards this lookup, as at() throws for a key that is not in the map.
    const int anchor = mapDict.at(key);
    BigBoomExData& boom = GetBigBoomExData(key);
    if (boom.effKeys == effKeys) return;
    // This has to be a copy: apply writes into the very record that boom refers to.
    const std::vector<int> old = boom.effKeys;
    auto apply = [this, anchor](const std::vector<int>& value) {
        for (auto& b : mapData.bigBoomExList)
            if (b.key == anchor) b.effKeys = value;
    };
    apply(effKeys);
    history_.Push("bomb cells", {[apply, old] { apply(old); }, [apply, effKeys] { apply(effKeys); }});
}

// ---- Rows ----

void MapEditorLoad::ChangeData(int type, int line) {
    // Type 1 inserts a row at line; any other value deletes that row. Inserting at 5 turns an item
    // at 503 into 603; deleting row 5 removes 503 and turns 603 into 503. Fossils are synchronised
    // first so that the undo copy includes their latest edits.
    SyncFossils();
    const MapEdJSONData before = mapData;
    const int d = type == 1 ? 1 : -1;
    const int shift = 100 * d;
    mapData.bgHeight += d;
    if (type != 1) {
        building_ = true;  // the row's items go as part of this one step
        for (int x = 1; x <= MapEditorCfg::lineNum; ++x) {
            auto it = mapDict.find(MapEditorUtils::GetTileKey(x, line));
            // The cell map also catches items anchored lower that reach into the row: a two-high
            // item at 403 covers 503 and goes when row 5 is deleted.
            if (it != mapDict.end()) RemoveItem(it->second);
        }
        building_ = false;
    }
    auto& items = mapData.itemDataList;
    // The loops here run backwards so that erasing an entry does not skip the next one.
    for (size_t n = items.size(); n-- > 0;) {
        auto& r = items[n];
        if (r.y < line) continue;
        if (d < 0 && r.y == line) {
            items.erase(items.begin() + static_cast<long>(n));
            continue;
        }
        r.y += d;
        r.key += shift;
        // This kind stores cell keys in its text. They are shifted one by one, each by its own
        // row.
        if (r.type == MapItemType::SpObstacle && !r.exData.empty()) r.exData = ShiftCellList(r.exData, line, shift);
    }
    for (size_t n = fossils.size(); n-- > 0;) {
        auto& f = *fossils[n];
        if (f.y < line) continue;
        if (d < 0 && f.y == line) {
            fossils.erase(fossils.begin() + static_cast<long>(n));
            continue;
        }
        f.y += d;
        f.key += shift;
        // A piece moves as a whole with its anchor, so all its cells shift, whatever row each lies
        // in.
        for (auto& k : f.effKeys) k += shift;
    }
    auto& booms = mapData.bigBoomExList;
    for (size_t n = booms.size(); n-- > 0;) {
        auto& b = booms[n];
        // Bomb records have no y of their own; the row comes from the key, so 1203 is row 12.
        const int row = b.key / 100;
        if (row < line) continue;
        if (d < 0 && row == line) {
            booms.erase(booms.begin() + static_cast<long>(n));
            continue;
        }
        b.key += shift;
        for (auto& k : b.effKeys) k += shift;
    }
    SaveData();
    const std::string id = mapId;
    // The nodes, cell map and labels still use the old keys, so the level is rebuilt from the file
    // just written.
    LoadRecord(ReadLevelFile(MapEditorUtils::GetMapJsonPath(id)), id);
    // Taken from the rebuilt level, so redo restores its cells, items and fossils as saved.
    const MapEdJSONData after = Record();
    // A row change rewrites the files, so its undo and redo write them again too.
    auto restore = [this, id](const MapEdJSONData& state) {
        LoadRecord(state, id);
        SaveData();
        // SaveData sets the saved mark while the history is still in the middle of the step. The
        // flag tells Replay to set it again when the step is finished.
        savedByReplay_ = true;
    };
    history_.Push("row change", {[restore, before] { restore(before); }, [restore, after] { restore(after); }});
    // SaveData took its mark before the push; reading the revision again keeps the new step from
    // making the level look unsaved.
    savedRevision_ = history_.revision();
}

// Moves items, fossils and bomb data two columns to the right. The column is the last two digits
// of a key, so adding 2 to 305 gives 307 in the same row.
void MapEditorLoad::ChangeDataAddC() {
    for (auto& r : mapData.itemDataList) r.key += 2, r.x += 2;
    for (auto& f : fossils) {
        f->key += 2, f->x += 2;
        for (auto& k : f->effKeys) k += 2;
    }
    for (auto& b : mapData.bigBoomExList) {
        b.key += 2;
        for (auto& k : b.effKeys) k += 2;
    }
    SaveData();
}

// ---- Fossils ----

GameObjectPtr MapEditorLoad::BuildFossilObj(const SubFossilCFG& cfg) {
    // Returns an empty parent at once, so the piece can be positioned and registered before its
    // model arrives.
    auto node = MakeChild(mapFossilNode, "fossil");
    // A weak pointer keeps the pending load from holding a deleted piece alive. The callback still
    // checks destroyed(), because someone else may hold the handle.
    std::weak_ptr<GameObject> weak = node;
    LoadModelAsync(PathUtils::GetPrefabPath(cfg.Model, PathType::Fossil), [weak](GameObjectPtr model) {
        auto parent = weak.lock();
        if (!model || !parent || parent->destroyed()) return;
        auto inst = Utils::CreateInstance(model, parent, true);
        inst->transform().localPosition = {0.0f, 0.0f, 0.0f};
    });
    return node;
}

// Splits the key into column and row, so 1203 gives x 3 and y 12. Group 1 is a default that
// OpFoBegin replaces with the shown group.
FossilData MapEditorLoad::BuildFossilData(int id, int key) {
    FossilData f;
    f.id = id;
    f.key = key;
    f.x = key % 100;
    f.y = key / 100;
    f.rotate = 0;
    f.groupId = 1;
    return f;
}

// The dragged piece stays out of fossils, fossilDict and tileKeyFDict until it is dropped, so it
// cannot collide with itself and is not saved. A piece left from an earlier drag is destroyed.
void MapEditorLoad::OpFoBegin(int key, const SubFossilCFG& cfg) {
    auto record = std::make_shared<FossilData>(BuildFossilData(cfg.ID, key));
    record->groupId = nowFossilGroupId;
    if (moveFossilObject) Destroy(moveFossilObject->obj);
    moveFossilObject = std::make_shared<MapFossilObject>(BuildFossilObj(cfg), record, cfg);
    OpFoMove(key);
}

void MapEditorLoad::OpFoMove(int key) {
    if (!moveFossilObject) return;
    auto& d = *moveFossilObject->data;
    d.key = key;
    d.x = key % 100;
    d.y = key / 100;
    moveFossilObject->UpdatePos();
}

void MapEditorLoad::OpFoRotate() {
    if (!moveFossilObject) return;
    // Quarter turns that wrap around: 270 becomes 0.
    moveFossilObject->data->rotate = (moveFossilObject->data->rotate + 90) % 360;
    moveFossilObject->UpdatePos();
}

// Drops the dragged piece. The member is emptied first, so a repeated call does nothing. On a
// conflict DeleteFossil only has the node to destroy, as the piece was never registered.
void MapEditorLoad::OpFoMoveEnd() {
    if (!moveFossilObject) return;
    auto piece = std::move(moveFossilObject);
    moveFossilObject.reset();
    if (CanAddNewFossil(*piece)) {
        // The covered cells are stored once position and rotation are final; moving and turning
        // during the drag do not update them.
        piece->data->effKeys = piece->GetNowKeys(piece->data->rotate);
        AddFossilDict(piece);
        auto record = piece->data;
        history_.Push("place fossil", {[this, record] {
                                           auto it = fossilDict.find(record->key);
                                           // The entry at this key may belong to another piece
                                           // when a different group is shown. Only the same record
                                           // identifies the right piece; otherwise just the list
                                           // entry goes.
                                           if (it != fossilDict.end() && it->second->data == record)
                                               DeleteFossil(it->second, true);
                                           else
                                               fossils.erase(std::remove(fossils.begin(), fossils.end(), record),
                                                             fossils.end());
                                       },
                                       [this, record] {
                                           // Undo destroyed the node, so redo lists the record
                                           // again and rebuilds the group, if it is the one on
                                           // screen.
                                           fossils.push_back(record);
                                           if (record->groupId == nowFossilGroupId) LoadFossil(nowFossilGroupId);
                                       }});
    } else {
        Report(platform::LogLevel::Warning, "【警告】 化石位置冲突~");
        DeleteFossil(piece, true);
    }
}

// Compares with fossils of the shown group only; items on the same cells do not matter.
bool MapEditorLoad::CanAddNewFossil(const MapFossilObject& piece) const {
    for (int k : piece.GetNowKeys(piece.data->rotate))
        if (tileKeyFDict.count(k)) return false;
    return true;
}

void MapEditorLoad::AddFossilDict(const std::shared_ptr<MapFossilObject>& piece) {
    // Compared by pointer: a piece built from an existing record, as in LoadFossil, is not listed
    // twice.
    if (std::find(fossils.begin(), fossils.end(), piece->data) == fossils.end()) fossils.push_back(piece->data);
    fossilDict[piece->data->key] = piece;
    HandleTileKeyF(*piece, true);
}

// Works out the cells from the piece's current key and rotation. A piece must be released before
// either changes, or its old cells would stay occupied.
void MapEditorLoad::HandleTileKeyF(const MapFossilObject& piece, bool isAdd) {
    for (int k : piece.GetNowKeys(piece.data->rotate)) {
        if (isAdd)
            tileKeyFDict[k] = piece.data->key;
        else
            tileKeyFDict.erase(k);
    }
}

void MapEditorLoad::DeleteFossil(const std::shared_ptr<MapFossilObject>& piece, bool isDeleteObj) {
    fossils.erase(std::remove(fossils.begin(), fossils.end(), piece->data), fossils.end());
    if (isDeleteObj) Destroy(piece->obj);
    auto it = fossilDict.find(piece->data->key);
    // Another piece may be registered at the same key, for example when a drag was dropped on it.
    // Comparing the pieces keeps that one and its cells registered.
    if (it != fossilDict.end() && it->second == piece) {
        HandleTileKeyF(*piece, false);
        fossilDict.erase(it);
    }
}

std::shared_ptr<MapFossilObject> MapEditorLoad::GetTileFossilObj(int tileKey) const {
    auto it = tileKeyFDict.find(tileKey);
    if (it == tileKeyFDict.end()) return nullptr;
    auto piece = fossilDict.find(it->second);
    return piece == fossilDict.end() ? nullptr : piece->second;
}

// Cells held by the piece itself do not count, since a turned piece usually overlaps its former
// place.
bool MapEditorLoad::CanChangeRotate(const MapFossilObject& piece, int rotate) const {
    for (int k : piece.GetNowKeys(rotate)) {
        auto it = tileKeyFDict.find(k);
        if (it != tileKeyFDict.end() && it->second != piece.data->key) return false;
    }
    return true;
}

bool MapEditorLoad::ChangeFossilRotate(const std::shared_ptr<MapFossilObject>& piece, int rotate) {
    if (rotate == piece->data->rotate) return true;
    if (!CanChangeRotate(*piece, rotate)) {
        Report(platform::LogLevel::Info, "修改到该角度会有化石位置冲突 不给改");
        return false;
    }
    const int old = piece->data->rotate;
    const auto record = piece->data;
    auto apply = [this, record](int value) {
        // The piece is looked up on each run because LoadFossil creates new ones; the shared
        // record is what stays the same.
        auto it = fossilDict.find(record->key);
        if (it == fossilDict.end() || it->second->data != record) {
            record->rotate = value;
            return;
        }
        auto p = it->second;
        // Releases the old cells before turning and claims the new ones after. The node is kept.
        // The record moves to the end of fossils, which is also its order in the saved file.
        DeleteFossil(p, false);
        p->data->rotate = value;
        p->data->effKeys = p->GetNowKeys(value);
        p->UpdatePos();
        AddFossilDict(p);
    };
    apply(rotate);
    history_.Push("turn fossil", {[apply, old] { apply(old); }, [apply, rotate] { apply(rotate); }});
    return true;
}

void MapEditorLoad::DeleteFossilByUser(const std::shared_ptr<MapFossilObject>& piece) {
    const auto record = piece->data;
    // The index is read before the deletion, so undo can put the record back in its place in the
    // file.
    const size_t index = static_cast<size_t>(std::find(fossils.begin(), fossils.end(), record) - fossils.begin());
    DeleteFossil(piece, true);
    history_.Push("delete fossil",
                  {[this, record, index] {
                       fossils.insert(fossils.begin() + static_cast<long>(std::min(index, fossils.size())), record);
                       if (record->groupId == nowFossilGroupId) LoadFossil(nowFossilGroupId);
                   },
                   [this, record] {
                       auto it = fossilDict.find(record->key);
                       if (it != fossilDict.end() && it->second->data == record)
                           DeleteFossil(it->second, true);
                       else
                           fossils.erase(std::remove(fossils.begin(), fossils.end(), record), fossils.end());
                   }});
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

// Moves a placed piece to another column of its row. It returns false and changes nothing if the
// target is taken.
bool MapEditorLoad::MoveFossilColumn(const std::shared_ptr<MapFossilObject>& piece, int x) {
    const auto record = piece->data;
    const int oldKey = record->key;
    const int newKey = MapEditorUtils::GetTileKey(x, record->y);
    if (newKey == oldKey) return true;
    const FossilData moved = [&] {
        FossilData f = *record;
        f.key = newKey;
        f.x = x;
        return f;
    }();
    // A stand-alone piece without a node computes the cells at the new column, so a refused move
    // never touches the real piece or its record.
    const MapFossilObject probe(nullptr, std::make_shared<FossilData>(moved), piece->cfg);
    for (int k : probe.GetNowKeys(moved.rotate)) {
        auto it = tileKeyFDict.find(k);
        if (it != tileKeyFDict.end() && it->second != oldKey) {
            Report(platform::LogLevel::Info, "修改到该位置会有化石位置冲突 不给改");
            return false;
        }
    }
    // fossilDict holds one piece per key, so an occupied anchor is refused even if the covered
    // cells do not clash.
    if (fossilDict.count(newKey)) {
        Report(platform::LogLevel::Info, "修改到该位置会有化石位置冲突 不给改");
        return false;
    }
    auto apply = [this, record](int key) {
        auto it = fossilDict.find(record->key);
        std::shared_ptr<MapFossilObject> p =
            it != fossilDict.end() && it->second->data == record ? it->second : nullptr;
        // Must come before the key changes, because the piece is unregistered under its current
        // key and cells.
        if (p) DeleteFossil(p, false);
        record->key = key;
        record->x = MapEditorUtils::GetTileX(key);
        if (p) {
            record->effKeys = p->GetNowKeys(record->rotate);
            p->UpdatePos();
            AddFossilDict(p);
        } else if (std::find(fossils.begin(), fossils.end(), record) == fossils.end()) {
            fossils.push_back(record);
        }
    };
    apply(newKey);
    history_.Push("move fossil", {[apply, oldKey] { apply(oldKey); }, [apply, newKey] { apply(newKey); }});
    return true;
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
