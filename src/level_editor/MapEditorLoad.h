// The level editor's scene component that owns the open level: the level record, the scene nodes
// that show it, the lookup tables that tie cells to what stands on them, the editing operations on
// cells, items, rows and fossil pieces, and their undo history. One class in three files by concern:
// MapEditorLoad.cpp (load, build, undo, save), MapEditorItems.cpp (items, rows), MapEditorFossils.cpp.
#pragma once

#include <cstdint>
#include <functional>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "level_editor/EditHistory.h"
#include "level_editor/EditorUi.h"
#include "level_editor/MapEditorCFGMgr.h"
#include "level_editor/MapEditorData.h"
#include "level_editor/MapEditorNodes.h"
#include "level_editor/MapFossilObject.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Renderers.h"

namespace MapEditor {

// One cell of the grid.
class MapTileObject {
public:
    MapTileObject(platform::GameObjectPtr obj, int x, int y);
    // Puts the colour override on the cell's sprite, or removes it (null).
    void UpdateWalkable(const platform::MaterialPropertyBlock* block);

    bool isWalk = false;
    platform::GameObjectPtr obj;
    int key = 0;
    std::shared_ptr<platform::SpriteRenderer> renderer;
};

class MapEditorLoad : public platform::Component {
public:
    // `mapRoot` is the scene's level root; `ui` is the editor's interface (may be null in tools and
    // tests that need no labels).
    MapEditorLoad(platform::GameObjectPtr mapRoot, std::shared_ptr<EditorUi> ui);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    // Unsaved work goes to the recovery file when the editor quits.
    void OnApplicationQuit() override;

    // Level load and build.
    void Load(const std::string& mapId);
    void LoadFossil(int group);
    void SetOneTile(int key, bool isWalk);
    void AddMapItem(MapEdJSONItemData record, bool isAdd);

    // Item drag and item operations.
    void AddOpBegin(const SceneObjCFG& cfg, int key);
    void AddOpMove(int key, bool force);
    void AddOpEnd();
    static MapEdJSONItemData BuildMapItemData(int id, int x, int y, int dif);
    bool IsCanAdd(int x, int y, int w, int h) const;
    bool IsTileHasObj(int key) const { return mapDict.count(key) > 0; }
    void DeleteMapItem(int key);
    // The record of the item covering the cell, or null. Valid until the item list changes.
    MapEdJSONItemData* GetMapItemData(int key);
    std::shared_ptr<ItemLabel> GetMapItemUI(int key) const;
    BigBoomExData& GetBigBoomExData(int key);
    void ChangeData(int type, int line);
    void ChangeDataAddC();

    // Field edits of a placed item or big bomb, as the item panel makes them (undoable).
    void SetItemDif(int key, int dif);
    void SetItemExData(int key, const std::string& exData);
    void SetBigBoomCells(int key, const std::vector<int>& effKeys);

    // Fossil pieces.
    platform::GameObjectPtr BuildFossilObj(const SubFossilCFG& cfg);
    static FossilData BuildFossilData(int id, int key);
    void OpFoBegin(int key, const SubFossilCFG& cfg);
    void OpFoMove(int key);
    void OpFoRotate();
    void OpFoMoveEnd();
    bool CanAddNewFossil(const MapFossilObject& piece) const;
    void AddFossilDict(const std::shared_ptr<MapFossilObject>& piece);
    void HandleTileKeyF(const MapFossilObject& piece, bool isAdd);
    void DeleteFossil(const std::shared_ptr<MapFossilObject>& piece, bool isDeleteObj);
    std::shared_ptr<MapFossilObject> GetTileFossilObj(int tileKey) const;
    // The fossil panel's rotation change; false (and a log line) when it would overlap another piece.
    bool CanChangeRotate(const MapFossilObject& piece, int rotate) const;
    bool ChangeFossilRotate(const std::shared_ptr<MapFossilObject>& piece, int rotate);
    void DeleteFossilByUser(const std::shared_ptr<MapFossilObject>& piece);
    // The fossil panel's column field: moves the piece to column x of its row when its cells there are
    // free of other pieces of the shown group; false (and a log line) otherwise.
    bool MoveFossilColumn(const std::shared_ptr<MapFossilObject>& piece, int x);

    // Saving: the level file, then the Lua export, both under the id the level was opened with.
    void SaveData();
    // The walkable cells as the grid shows them, in grid order.
    std::vector<int> WalkableCells() const;
    // mapData with its fossil list as the editor holds it now.
    const MapEdJSONData& Record();

    // Undo and redo; painting a drag is one step (BeginStroke/EndStroke around it).
    EditHistory& history() { return history_; }
    bool Undo();
    bool Redo();
    void BeginStroke(const std::string& name) { history_.BeginGroup(name); }
    void EndStroke() { history_.EndGroup(); }
    // Unsaved changes: the level differs from what was last opened or saved.
    bool dirty() const { return history_.revision() != savedRevision_; }
    // The recovery file beside the level file: unsaved work kept when the editor closes.
    static std::string RecoveryPath(const std::string& mapId);
    void WriteRecovery();
    bool HasRecovery(const std::string& mapId) const;
    // Opens the level from its recovery file (the level file stays as it was; the level is dirty).
    void RestoreRecovery(const std::string& mapId);
    void DiscardRecovery(const std::string& mapId);

    // Sees every message the component logs (refusals, warnings), for the view's message area.
    std::function<void(platform::LogLevel, const std::string&)> onMessage;
    // Called when a level (or a state of it) has been built in the scene: opened, restored, its rows
    // changed.
    std::function<void()> onLevelBuilt;

    // Scene and tables (names as the editor's documentation gives them).
    platform::GameObjectPtr mapRoot;
    platform::GameObjectPtr mapTileNode, mapItemNode, mapTileNode2, mapFossilNode;
    platform::GameObjectPtr mapBg;
    std::string mapId;
    MapEdJSONData mapData;
    int mapMaxX = MapEditorCfg::lineNum;
    int mapMaxY = 10;
    std::map<int, std::shared_ptr<MapTileObject>> mapTileDic;
    std::optional<platform::MaterialPropertyBlock> greenBlock;
    std::vector<std::shared_ptr<RowLabel>> tempUIDic;
    std::map<int, platform::GameObjectPtr> mapItemDic;
    std::map<int, platform::GameObjectPtr> mapItemMarkDic;
    std::map<int, std::shared_ptr<ItemLabel>> mapItemUIDic;
    std::map<int, int> mapDict;
    std::map<int, std::shared_ptr<MapFossilObject>> fossilDict;
    std::map<int, int> tileKeyFDict;
    int nowFossilGroupId = 1;
    std::string tilePath;

    // The item drag.
    platform::GameObjectPtr moveObj;
    std::string addMoveName;
    std::optional<MapEdJSONItemData> moveObjData;
    SceneObjCFG moveCfg;
    glm::vec3 movePos{0.0f};
    // The fossil drag.
    std::shared_ptr<MapFossilObject> moveFossilObject;

    // The live fossil records of the open level; mapData.fossilList is refreshed from it by Record().
    std::vector<std::shared_ptr<FossilData>> fossils;

private:
    void LoadRecord(MapEdJSONData record, const std::string& id);
    void LoadMapBg();
    void LoadMapTile();
    void LoadMapItem();
    void ShowItem(const MapEdJSONItemData& record, uint64_t token);
    void RemoveItem(int key);
    // The label's texts from the record; `anyMine`: every mine shows its reward name (the panel's
    // rule), otherwise only mines of sub-type 1 (the rule when the level is built).
    void UpdateLabel(int anchor, bool anyMine = false);
    void SyncFossils();
    void RebuildFromRecord();
    MapEditorCFGMgr& Cfg() const;

    bool Replay(const std::function<bool()>& step);
    void Report(platform::LogLevel level, const std::string& text);

    std::shared_ptr<EditorUi> ui_;
    nodes::ModelLoads models_;  // the templates of the build shown now
    bool savedByReplay_ = false;
    EditHistory history_;
    uint64_t savedRevision_ = 0;
    bool building_ = false;
    bool itemDragPending_ = false;
    uint64_t levelGeneration_ = 0;
    uint64_t nextToken_ = 1;
    std::map<int, uint64_t> itemTokens_;  // anchor -> the load that may show it
    uint64_t previewToken_ = 0;
};

}  // namespace MapEditor
