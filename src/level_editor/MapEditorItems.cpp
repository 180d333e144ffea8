// The open level's items (the drag that places one, deletion, field edits) and its rows (insert,
// delete, the shift of every column).
#include "level_editor/MapEditorLoad.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>

#include "assets/PathUtils.h"
#include "level_editor/MapEditorFiles.h"
#include "level_editor/MapEditorNodes.h"
#include "level_editor/MapEditorUtils.h"
#include "util/Utils.h"

namespace MapEditor {

using platform::GameObjectPtr;
using namespace nodes;

namespace {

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
        if (ec == std::errc() && end == part.data() + part.size() && !part.empty())
            part = std::to_string(k / 100 >= line ? k + shift : k);
        out += part;
        if (bar == std::string::npos) break;
        out += '|';
        start = bar + 1;
    }
    return out;
}

}  // namespace

// ---- Items ----

MapEdJSONItemData MapEditorLoad::BuildMapItemData(int id, int x, int y, int dif) {
    MapEdJSONItemData r;
    r.id = id;
    r.x = x;
    r.y = y;
    r.dif = dif;
    r.key = MapEditorUtils::GetTileKey(x, y);
    r.type = MapItemType::Mine;
    return r;
}

void MapEditorLoad::AddOpBegin(const SceneObjCFG& cfg, int key) {
    moveObjData = BuildMapItemData(cfg.ID, MapEditorUtils::GetTileX(key), MapEditorUtils::GetTileY(key), 1);
    moveObjData->type = cfg.Type;
    moveCfg = cfg;
    itemDragPending_ = true;
    const std::string name = Cfg().GetThemeModel(cfg);
    if (name != addMoveName) {
        addMoveName = name;
        Destroy(moveObj);
        const uint64_t token = previewToken_ = nextToken_++;
        LoadModelAsync(
            PathUtils::GetPrefabPath(name, MapEditorUtils::GetPathType(cfg.Type)),
            [this, token, key, w = CfgW(cfg), h = CfgH(cfg), type = cfg.Type](GameObjectPtr model) {
                if (token != previewToken_ || !model) return;
                moveObj = Utils::CreateInstance(model, mapRoot, true);
                const float s = moveObj->transform().localScale.x;
                moveObj->SetActive(itemDragPending_);
                LoadModelAsync(tilePath, [this, token, w, h, s, type](GameObjectPtr markModel) {
                    if (token != previewToken_ || !markModel || !moveObj) return;
                    auto mark = Utils::CreateInstance(markModel, moveObj, true);
                    mark->transform().localPosition = {0.0f, 0.0f, 0.0f};
                    const float safe = s != 0.0f ? s : 1.0f;
                    mark->transform().localScale = {static_cast<float>(w) / safe, static_cast<float>(h) / safe, 1.0f};
                    if (auto sprite = SpriteOf(mark)) sprite->color = MarkTint(type, 1.0f);
                });
                AddOpMove(key, true);
            });
    } else if (moveObj) {
        moveObj->SetActive(true);
        AddOpMove(key, true);
    }
}

void MapEditorLoad::AddOpMove(int key, bool force) {
    if (!itemDragPending_ || !moveObj || !moveObjData) return;
    if (!force && key == moveObjData->key) return;
    moveObjData->key = key;
    moveObjData->x = MapEditorUtils::GetTileX(key);
    moveObjData->y = MapEditorUtils::GetTileY(key);
    movePos = MapEditorUtils::GetObjPos(moveObjData->x, moveObjData->y, CfgW(moveCfg), CfgH(moveCfg));
    moveObj->transform().localPosition = movePos;
}

void MapEditorLoad::AddOpEnd() {
    if (!itemDragPending_) return;
    itemDragPending_ = false;
    if (moveObj) moveObj->SetActive(false);
    if (!moveObjData) return;
    MapEdJSONItemData record = *moveObjData;
    moveObjData.reset();
    const SceneObjCFG& cfg = Cfg().GetSceneObjCFG(record.id);
    const int x = record.x, y = record.y;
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
    history_.Push("放置物件", {[this, anchor] { RemoveItem(anchor); }, [this, record] { AddMapItem(record, true); }});
}

bool MapEditorLoad::IsCanAdd(int x, int y, int w, int h) const {
    for (int i = 0; i < w; ++i)
        for (int j = 0; j < h; ++j) {
            auto it = mapDict.find(MapEditorUtils::GetTileKey(x + i, y + j));
            if (it != mapDict.end() && it->second > 0) return false;
        }
    return true;
}

void MapEditorLoad::DeleteMapItem(int key) {
    auto it = mapDict.find(key);
    if (it == mapDict.end()) return;
    const int anchor = it->second;
    // What the undo needs: the record, where it stood, and the big-bomb records of its anchor.
    auto rec = std::find_if(mapData.itemDataList.begin(), mapData.itemDataList.end(),
                            [&](auto& r) { return r.key == anchor; });
    if (rec == mapData.itemDataList.end() || building_ || history_.replaying()) {
        RemoveItem(key);
        return;
    }
    const MapEdJSONItemData record = *rec;
    const size_t index = static_cast<size_t>(rec - mapData.itemDataList.begin());
    std::vector<std::pair<size_t, BigBoomExData>> booms;
    for (size_t i = 0; i < mapData.bigBoomExList.size(); ++i)
        if (mapData.bigBoomExList[i].key == anchor) booms.emplace_back(i, mapData.bigBoomExList[i]);
    RemoveItem(key);
    history_.Push("删除物件", {[this, record, index, booms] {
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

void MapEditorLoad::RemoveItem(int key) {
    auto it = mapDict.find(key);
    if (it == mapDict.end()) {
        // An item whose cells were all claimed by others still has its record and nodes.
        itemTokens_.erase(key);
        if (auto n = mapItemDic.find(key); n != mapItemDic.end()) Destroy(n->second), mapItemDic.erase(n);
        return;
    }
    const int anchor = it->second;
    itemTokens_.erase(anchor);
    if (auto n = mapItemDic.find(anchor); n != mapItemDic.end()) Destroy(n->second), mapItemDic.erase(n);
    if (auto n = mapItemMarkDic.find(anchor); n != mapItemMarkDic.end()) Destroy(n->second), mapItemMarkDic.erase(n);
    if (auto n = mapItemUIDic.find(anchor); n != mapItemUIDic.end()) n->second->Dispose(), mapItemUIDic.erase(n);
    auto rec = std::find_if(mapData.itemDataList.begin(), mapData.itemDataList.end(),
                            [&](auto& r) { return r.key == anchor; });
    if (rec == mapData.itemDataList.end()) return;
    const SceneObjCFG& cfg = Cfg().GetSceneObjCFG(rec->id);
    for (int i = 0; i < CfgW(cfg); ++i)
        for (int j = 0; j < CfgH(cfg); ++j) mapDict.erase(MapEditorUtils::GetTileKey(rec->x + i, rec->y + j));
    mapData.itemDataList.erase(rec);
    auto& booms = mapData.bigBoomExList;
    booms.erase(std::remove_if(booms.begin(), booms.end(), [&](auto& b) { return b.key == anchor; }), booms.end());
}

MapEdJSONItemData* MapEditorLoad::GetMapItemData(int key) {
    auto it = mapDict.find(key);
    if (it == mapDict.end()) return nullptr;
    for (auto& r : mapData.itemDataList)
        if (r.key == it->second) return &r;
    return nullptr;
}

std::shared_ptr<ItemLabel> MapEditorLoad::GetMapItemUI(int key) const {
    auto it = mapDict.find(key);
    if (it == mapDict.end()) return nullptr;
    auto label = mapItemUIDic.find(it->second);
    return label == mapItemUIDic.end() ? nullptr : label->second;
}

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
    auto apply = [this, anchor](int value) {
        for (auto& r : mapData.itemDataList)
            if (r.key == anchor) r.dif = value;
        UpdateLabel(anchor);
    };
    apply(dif);
    history_.Push("修改物件等级", {[apply, old] { apply(old); }, [apply, dif] { apply(dif); }});
}

void MapEditorLoad::SetItemExData(int key, const std::string& exData) {
    auto* rec = GetMapItemData(key);
    if (!rec || rec->exData == exData) return;
    const int anchor = rec->key;
    const std::string old = rec->exData;
    auto apply = [this, anchor](const std::string& value) {
        for (auto& r : mapData.itemDataList)
            if (r.key == anchor) r.exData = value;
        UpdateLabel(anchor, true);
    };
    apply(exData);
    history_.Push("修改物件文字", {[apply, old] { apply(old); }, [apply, exData] { apply(exData); }});
}

void MapEditorLoad::SetBigBoomCells(int key, const std::vector<int>& effKeys) {
    if (!IsTileHasObj(key)) return;
    const int anchor = mapDict.at(key);
    BigBoomExData& boom = GetBigBoomExData(key);
    if (boom.effKeys == effKeys) return;
    const std::vector<int> old = boom.effKeys;
    auto apply = [this, anchor](const std::vector<int>& value) {
        for (auto& b : mapData.bigBoomExList)
            if (b.key == anchor) b.effKeys = value;
    };
    apply(effKeys);
    history_.Push("修改炸弹格子", {[apply, old] { apply(old); }, [apply, effKeys] { apply(effKeys); }});
}

// ---- Rows ----

void MapEditorLoad::ChangeData(int type, int line) {
    SyncFossils();
    const MapEdJSONData before = mapData;
    const int d = type == 1 ? 1 : -1;
    const int shift = 100 * d;
    mapData.bgHeight += d;
    if (type != 1) {
        building_ = true;  // the row's items go as part of this one step
        for (int x = 1; x <= MapEditorCfg::lineNum; ++x) {
            auto it = mapDict.find(MapEditorUtils::GetTileKey(x, line));
            if (it != mapDict.end()) RemoveItem(it->second);
        }
        building_ = false;
    }
    auto& items = mapData.itemDataList;
    for (size_t n = items.size(); n-- > 0;) {
        auto& r = items[n];
        if (r.y < line) continue;
        if (d < 0 && r.y == line) {
            items.erase(items.begin() + static_cast<long>(n));
            continue;
        }
        r.y += d;
        r.key += shift;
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
        for (auto& k : f.effKeys) k += shift;
    }
    auto& booms = mapData.bigBoomExList;
    for (size_t n = booms.size(); n-- > 0;) {
        auto& b = booms[n];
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
    LoadRecord(ReadLevelFile(MapEditorUtils::GetMapJsonPath(id)), id);
    const MapEdJSONData after = Record();
    // A row change rewrites the files, so its undo and redo write them again too.
    auto restore = [this, id](const MapEdJSONData& state) {
        LoadRecord(state, id);
        SaveData();
        savedByReplay_ = true;
    };
    history_.Push("改行", {[restore, before] { restore(before); }, [restore, after] { restore(after); }});
    savedRevision_ = history_.revision();
}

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

}  // namespace MapEditor
