// Hearthwick.PoolManager as the scripts see it.
#include "util/PoolManagerBinding.h"
#include "platform/lua/Binding.h"
#include "platform/lua/EngineTypes.h"
#include "util/PoolManager.h"

namespace lua = platform::lua;
using Hearthwick::PoolManager;
using platform::GameObjectPtr;

// Reading Instance creates the manager on first use. Assigning an empty transform to root passes
// null to set_root, which clears the parent, so later clones are created without one.
void BindPoolManager(lua::State& state) {
    lua::Bind<PoolManager>(state, "Hearthwick.PoolManager")
        .StaticGetter("Instance", [] { return &PoolManager::Instance(); })
        .Method("Update", &PoolManager::Update)
        .Method("WarmPool", [](PoolManager* m, GameObjectPtr prefab, int size) { m->WarmPool(prefab, size); })
        // The completion's result is ignored, so a script function returning nothing is fine.
        .Method("SpawnObjectAsync",
                [](PoolManager* m, GameObjectPtr prefab, std::function<void(GameObjectPtr)> onSpawnComplete) {
                    // The manager's callback type must return an object while the script function
                    // returns none, so this wrapper hands the clone back itself.
                    m->SpawnObjectAsync(prefab, [onSpawnComplete](GameObjectPtr clone) {
                        // The wrapper is never empty, so the manager's own check passes even when
                        // the script gave no function; calling an empty std::function would throw.
                        if (onSpawnComplete) onSpawnComplete(clone);
                        return clone;
                    });
                })
        .Method("ReleaseObject", [](PoolManager* m, GameObjectPtr clone) { m->ReleaseObject(clone); })
        .Method("PrintStatus", &PoolManager::PrintStatus)
        .Accessor(
            "root", [](PoolManager* m) { return lua::TransformHandle(m->root()); },
            [](PoolManager* m, std::shared_ptr<platform::Transform> t) { m->set_root(t.get()); })
        .Property("logStatus", &PoolManager::logStatus);
}
