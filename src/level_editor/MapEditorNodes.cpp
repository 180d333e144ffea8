// Scene-node helpers of the open level: child nodes, sprite lookup and model loads.
#include "level_editor/MapEditorNodes.h"

#include <utility>

#include "assets/AssetManager.h"
#include "platform/engine/EngineLog.h"

namespace MapEditor::nodes {

using platform::GameObject;
using platform::GameObjectPtr;

GameObjectPtr MakeChild(const GameObjectPtr& parent, const std::string& name) {
    auto node = GameObject::Create(name);
    node->transform().SetParent(&parent->transform(), false);
    return node;
}

void Destroy(GameObjectPtr& node) {
    if (node && !node->destroyed()) GameObject::DestroyImmediate(node);
    node.reset();
}

std::shared_ptr<platform::SpriteRenderer> SpriteOf(const GameObjectPtr& obj) {
    if (!obj) return nullptr;
    if (auto r = obj->GetComponent<platform::SpriteRenderer>()) return r;
    for (auto& child : obj->transform().children())
        if (auto r = child->GetComponent<platform::SpriteRenderer>()) return r;
    return nullptr;
}

void LoadModelAsync(const std::string& path, std::function<void(GameObjectPtr)> done) {
    auto assets = AssetManager::Instance();
    if (!assets) {
        platform::EngineLog::Error("the asset manager is not running; cannot load " + path);
        done(nullptr);
        return;
    }
    assets->LoadAssetGameObjectAsync(path, std::move(done));
}

void ModelLoads::Load(const std::string& path, std::function<void(GameObjectPtr)> done) {
    auto& entry = entries_[path];
    if (entry && entry->arrived && entry->model) {
        done(entry->model);
        return;
    }
    if (entry && !entry->arrived) {
        entry->waiting.push_back(std::move(done));
        return;
    }
    entry = std::make_shared<Entry>();
    entry->waiting.push_back(std::move(done));
    // Held by the load itself, so that what waits is handed its model even once the build forgot it.
    LoadModelAsync(path, [e = entry](GameObjectPtr model) {
        e->arrived = true;
        e->model = model;
        for (auto& f : std::exchange(e->waiting, {})) f(model);
    });
}

}  // namespace MapEditor::nodes
