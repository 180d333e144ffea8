// Cells and placement of a turned fossil piece.
#include "level_editor/MapFossilObject.h"

#include <glm/gtc/quaternion.hpp>

#include "level_editor/MapEditorCFGMgr.h"
#include "level_editor/MapEditorUtils.h"
#include "platform/engine/EngineLog.h"

namespace MapEditor {

// Works out which grid cells a turned fossil piece covers and where its scene node goes. Cells of
// the unturned W x H box are numbered from 1 along each row, and the turn maps each number to an
// offset that is never negative, so the anchor stays the lowest column and row. For a 3 x 2 box,
// cell 1 lands on offset (0, 0), (1, 0), (2, 1) and (0, 2) at 0, 90, 180 and 270 degrees. Cells
// come from the record's key but the node from its x and y, so callers must keep these in
// agreement.
std::vector<int> FossilCellKeys(int W, int H, const std::set<int>& E, int anchorKey, int rotate) {
    std::vector<int> keys;
    if (rotate != 0 && rotate != 90 && rotate != 180 && rotate != 270) {
        platform::EngineLog::Error("旋转角度异常");
        return keys;
    }
    for (int i = 0; i < H; ++i) {
        for (int j = 0; j < W; ++j) {
            int n = 0, dx = 0, dy = 0;
            switch (rotate) {
                case 0: n = i * W + j + 1, dx = j, dy = i; break;
                case 90: n = (H - 1 - i) * W + j + 1, dx = i, dy = j; break;
                case 180: n = (H - i) * W - j, dx = j, dy = i; break;
                default: n = (i + 1) * W - j, dx = i, dy = j; break;
            }
            if (E.count(n)) keys.push_back(anchorKey + dx + 100 * dy);
        }
    }
    return keys;
}

namespace {
const SubFossilCFG& LookUp(int id) {
    auto* mgr = MapEditorCFGMgr::Instance();
    if (!mgr) throw ConfigLookupError("no editor configuration is loaded");
    return mgr->GetSubFossilCFG(id);
}
}  // namespace

// d is passed on as a copy, not moved, because the same call also reads d->id; it must not be
// null.
MapFossilObject::MapFossilObject(platform::GameObjectPtr o, std::shared_ptr<FossilData> d)
    : MapFossilObject(std::move(o), d, LookUp(d->id)) {}

MapFossilObject::MapFossilObject(platform::GameObjectPtr o, std::shared_ptr<FossilData> d, const SubFossilCFG& c)
    : cfg(c), obj(std::move(o)), data(std::move(d)), effectDict(c.EffKeys.begin(), c.EffKeys.end()) {}

std::vector<int> MapFossilObject::GetNowKeys(int rotate) const {
    const int W = cfg.Size.size() > 0 ? cfg.Size[0] : 0;
    const int H = cfg.Size.size() > 1 ? cfg.Size[1] : 0;
    return FossilCellKeys(W, H, effectDict, data->key, rotate);
}

void MapFossilObject::UpdatePos() {
    if (!obj) return;
    const int W = cfg.Size.size() > 0 ? cfg.Size[0] : 1;
    const int H = cfg.Size.size() > 1 ? cfg.Size[1] : 1;
    // A quarter turn swaps the sides: a 3 x 2 piece at 90 degrees is centred as a 2 x 3 rectangle
    // on the same anchor.
    const bool upright = data->rotate == 0 || data->rotate == 180;
    auto& t = obj->transform();
    t.localPosition = MapEditorUtils::GetObjPos(data->x, data->y, upright ? W : H, upright ? H : W);
    t.localRotation = glm::quat(glm::radians(glm::vec3(0.0f, 0.0f, static_cast<float>(data->rotate))));
}

}  // namespace MapEditor
