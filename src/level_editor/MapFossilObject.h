// One shown fossil piece: its configuration, its scene node and its record, and the cell arithmetic
// of a piece turned in steps of 90 degrees.
#pragma once

#include <memory>
#include <set>
#include <vector>

#include "level_editor/MapEditorData.h"
#include "platform/engine/GameObject.h"

namespace MapEditor {

class MapFossilObject {
public:
    // Looks up the piece's configuration (MapEditorCFGMgr) and its cell numbers.
    MapFossilObject(platform::GameObjectPtr obj, std::shared_ptr<FossilData> data);
    // With the configuration given, for callers that have it at hand (and tests).
    MapFossilObject(platform::GameObjectPtr obj, std::shared_ptr<FossilData> data, const SubFossilCFG& cfg);

    // The absolute keys of the piece's cells at `rotate`, in the walk order that effKeys keep.
    // Any rotation but 0, 90, 180 and 270 logs "旋转角度异常" and gives no keys.
    std::vector<int> GetNowKeys(int rotate) const;
    // Puts the node where the record's anchor and rotation say.
    void UpdatePos();

    SubFossilCFG cfg;
    platform::GameObjectPtr obj;
    // Shared with the editor's live fossil list once the piece is registered, so identity is the
    // record's address.
    std::shared_ptr<FossilData> data;
    std::set<int> effectDict;
};

// The keys of cells numbered `effKeys` of a W x H box anchored at `anchorKey`, turned by `rotate`.
std::vector<int> FossilCellKeys(int width, int height, const std::set<int>& effKeys, int anchorKey, int rotate);

}  // namespace MapEditor
