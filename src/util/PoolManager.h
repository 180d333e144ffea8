// The object pool manager: one pool per template, and the map from handed-out clones to their pool.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine/GameObject.h"
#include "util/ObjectPool.h"
#include "util/Singleton.h"

namespace Hearthwick {

template <>
struct PoolItemText<platform::GameObjectPtr> {
    static std::string Of(const platform::GameObjectPtr& o) { return o ? o->name : "null"; }
};

class PoolManager : public Singleton<PoolManager> {
    friend class Singleton<PoolManager>;

public:
    using Pool = ObjectPool<platform::GameObjectPtr>;
    using SpawnCallback = std::function<platform::GameObjectPtr(platform::GameObjectPtr)>;

    // The per-frame tick: the status print when asked for, then every pool's tick.
    void Update();
    // Creates the pool of `prefab` with `size` slots; fails when the template already has one.
    void WarmPool(const platform::GameObjectPtr& prefab, int size);
    // Hands out an activated clone of `prefab` to `onSpawnComplete`, now or in a later tick.
    void SpawnObjectAsync(const platform::GameObjectPtr& prefab, SpawnCallback onSpawnComplete);
    // Deactivates the clone and gives it back to its pool.
    void ReleaseObject(const platform::GameObjectPtr& clone);
    void PrintStatus();

    // Parent of every new clone when set; held weakly, like any scene reference outside the scene.
    platform::Transform* root() const;
    void set_root(platform::Transform* parent);
    bool logStatus = false;
    bool dirty = false;

    // The pool of a template in creation order; templates are held so that the keys stay unique.
    struct PoolEntry {
        platform::GameObjectPtr prefab;
        std::shared_ptr<Pool> pool;
    };
    const std::vector<PoolEntry>& prefabLookup() const { return pools_; }
    std::shared_ptr<Pool> PoolOf(const platform::GameObjectPtr& prefab) const;
    std::map<platform::GameObjectPtr, std::shared_ptr<Pool>> instanceLookup;

protected:
    PoolManager() = default;

private:
    platform::GameObjectPtr InstantiatePrefab(const platform::GameObjectRef& prefab);

    std::vector<PoolEntry> pools_;
    std::map<const platform::GameObject*, std::shared_ptr<Pool>> byPrefab_;
    platform::GameObjectRef root_;
};

}  // namespace Hearthwick
