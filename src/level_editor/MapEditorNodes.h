// Scene-node helpers shared by the files of the open level (MapEditorLoad*.cpp): child nodes, sprite
// lookup, model loads through the asset manager, and the sizes and tints of item marks.
#pragma once

#include <functional>
#include <glm/vec4.hpp>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "level_editor/MapEditorCfg.h"
#include "level_editor/MapEditorData.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Renderers.h"

namespace MapEditor::nodes {

platform::GameObjectPtr MakeChild(const platform::GameObjectPtr& parent, const std::string& name);
// Destroys the node at once (when it is still there) and empties the pointer.
void Destroy(platform::GameObjectPtr& node);
// The sprite renderer of `obj` or of its first child that has one.
std::shared_ptr<platform::SpriteRenderer> SpriteOf(const platform::GameObjectPtr& obj);
// Loads a model template through the asset manager; `done` gets null when it does not load (or
// when no asset manager runs, which is logged).
void LoadModelAsync(const std::string& path, std::function<void(platform::GameObjectPtr)> done);

// The model templates of one build of the level, each loaded once: a level of 1,000 items names a
// handful of models, and each load reads and parses a file. A model that has arrived is handed over
// at once, one still loading to every request in turn when it arrives. Forget() at each build, so a
// model changed on disk shows when the level is opened again; a load that failed is tried again.
class ModelLoads {
public:
    void Load(const std::string& path, std::function<void(platform::GameObjectPtr)> done);
    void Forget() { entries_.clear(); }

private:
    struct Entry {
        bool arrived = false;
        platform::GameObjectPtr model;
        std::vector<std::function<void(platform::GameObjectPtr)>> waiting;
    };
    std::map<std::string, std::shared_ptr<Entry>> entries_;
};

// An item's size in cells, 1 where its configuration gives none.
inline int CfgW(const SceneObjCFG& cfg) { return cfg.size.size() > 0 ? cfg.size[0] : 1; }
inline int CfgH(const SceneObjCFG& cfg) { return cfg.size.size() > 1 ? cfg.size[1] : 1; }

// The tint of the cell mark under an item: obstacles purple, everything else green.
inline glm::vec4 MarkTint(MapItemType t, float alpha) {
    if (t == MapItemType::Obstacle || t == MapItemType::SpObstacle) return {0.6f, 0.4f, 0.8f, alpha};
    return {0.2f, 0.8f, 0.0f, alpha};
}

}  // namespace MapEditor::nodes
