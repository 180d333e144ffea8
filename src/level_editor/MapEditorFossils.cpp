// The open level's fossil pieces: the drag that places one, turning, moving and deleting them.
#include "level_editor/MapEditorLoad.h"

#include <fmt/format.h>

#include <algorithm>

#include "assets/PathUtils.h"
#include "level_editor/MapEditorNodes.h"
#include "level_editor/MapEditorUtils.h"
#include "util/Utils.h"

namespace MapEditor {

using platform::GameObject;
using platform::GameObjectPtr;
using namespace nodes;

GameObjectPtr MapEditorLoad::BuildFossilObj(const SubFossilCFG& cfg) {
    auto node = MakeChild(mapFossilNode, "fossil");
    std::weak_ptr<GameObject> weak = node;
    models_.Load(PathUtils::GetPrefabPath(cfg.Model, PathType::Fossil), [weak](GameObjectPtr model) {
        auto parent = weak.lock();
        if (!model || !parent || parent->destroyed()) return;
        auto inst = Utils::CreateInstance(model, parent, true);
        inst->transform().localPosition = {0.0f, 0.0f, 0.0f};
    });
    return node;
}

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
    moveFossilObject->data->rotate = (moveFossilObject->data->rotate + 90) % 360;
    moveFossilObject->UpdatePos();
}

void MapEditorLoad::OpFoMoveEnd() {
    if (!moveFossilObject) return;
    auto piece = std::move(moveFossilObject);
    moveFossilObject.reset();
    // A drop whose anchor is off the grid (the pointer over no cell gives key -1) is refused like an
    // item's; a piece anchored on the grid may still reach past its edge.
    const int x = piece->data->x, y = piece->data->y;
    if (x <= 0 || x > mapMaxX || y <= 0 || y > mapMaxY) {
        Report(platform::LogLevel::Info, fmt::format("化石放置位置在地图外面了  不给添加 {0}|{1}", x, y));
        DeleteFossil(piece, true);
        return;
    }
    if (CanAddNewFossil(*piece)) {
        piece->data->effKeys = piece->GetNowKeys(piece->data->rotate);
        AddFossilDict(piece);
        auto record = piece->data;
        history_.Push("放置化石", {[this, record] {
                                       auto it = fossilDict.find(record->key);
                                       if (it != fossilDict.end() && it->second->data == record)
                                           DeleteFossil(it->second, true);
                                       else
                                           fossils.erase(std::remove(fossils.begin(), fossils.end(), record),
                                                         fossils.end());
                                   },
                                   [this, record] {
                                       fossils.push_back(record);
                                       if (record->groupId == nowFossilGroupId) LoadFossil(nowFossilGroupId);
                                   }});
    } else {
        Report(platform::LogLevel::Warning, "【警告】 化石位置冲突~");
        DeleteFossil(piece, true);
    }
}

bool MapEditorLoad::CanAddNewFossil(const MapFossilObject& piece) const {
    for (int k : piece.GetNowKeys(piece.data->rotate))
        if (tileKeyFDict.count(k)) return false;
    return true;
}

void MapEditorLoad::AddFossilDict(const std::shared_ptr<MapFossilObject>& piece) {
    if (std::find(fossils.begin(), fossils.end(), piece->data) == fossils.end()) fossils.push_back(piece->data);
    fossilDict[piece->data->key] = piece;
    HandleTileKeyF(*piece, true);
}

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
        auto it = fossilDict.find(record->key);
        if (it == fossilDict.end() || it->second->data != record) {
            record->rotate = value;
            return;
        }
        auto p = it->second;
        DeleteFossil(p, false);
        p->data->rotate = value;
        p->data->effKeys = p->GetNowKeys(value);
        p->UpdatePos();
        AddFossilDict(p);
    };
    apply(rotate);
    history_.Push("旋转化石", {[apply, old] { apply(old); }, [apply, rotate] { apply(rotate); }});
    return true;
}

void MapEditorLoad::DeleteFossilByUser(const std::shared_ptr<MapFossilObject>& piece) {
    const auto record = piece->data;
    const size_t index = static_cast<size_t>(std::find(fossils.begin(), fossils.end(), record) - fossils.begin());
    DeleteFossil(piece, true);
    history_.Push("删除化石",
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
    const MapFossilObject probe(nullptr, std::make_shared<FossilData>(moved), piece->cfg);
    for (int k : probe.GetNowKeys(moved.rotate)) {
        auto it = tileKeyFDict.find(k);
        if (it != tileKeyFDict.end() && it->second != oldKey) {
            Report(platform::LogLevel::Info, "修改到该位置会有化石位置冲突 不给改");
            return false;
        }
    }
    if (fossilDict.count(newKey)) {
        Report(platform::LogLevel::Info, "修改到该位置会有化石位置冲突 不给改");
        return false;
    }
    auto apply = [this, record](int key) {
        auto it = fossilDict.find(record->key);
        std::shared_ptr<MapFossilObject> p =
            it != fossilDict.end() && it->second->data == record ? it->second : nullptr;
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
    history_.Push("移动化石", {[apply, oldKey] { apply(oldKey); }, [apply, newKey] { apply(newKey); }});
    return true;
}

}  // namespace MapEditor
