// PoolManager: warm, spawn, release and the per-frame tick over the template pools.
#include "util/PoolManager.h"

#include <fmt/format.h>

#include <stdexcept>

#include "util/Log.h"

namespace Hearthwick {

using platform::GameObject;
using platform::GameObjectPtr;

// Null when no parent was set, when the object is gone, or when it is still held somewhere but
// already marked destroyed.
platform::Transform* PoolManager::root() const {
    auto r = root_.lock();
    return r && !r->destroyed() ? &r->transform() : nullptr;
}

void PoolManager::set_root(platform::Transform* parent) {
    root_ = parent ? parent->gameObject().weak_from_this() : platform::GameObjectRef();
}

std::shared_ptr<PoolManager::Pool> PoolManager::PoolOf(const GameObjectPtr& prefab) const {
    auto it = byPrefab_.find(prefab.get());
    return it == byPrefab_.end() ? nullptr : it->second;
}

GameObjectPtr PoolManager::InstantiatePrefab(const platform::GameObjectRef& prefab) {
    auto source = prefab.lock();
    if (!source || source->destroyed()) return nullptr;
    auto clone = GameObject::Instantiate(*source);
    if (auto* parent = root()) clone->transform().SetParent(parent, true);
    return clone;
}

// A null or destroyed template is ignored, but a second warm of the same one throws. The slots are
// only queued here; their clones appear in later ticks.
void PoolManager::WarmPool(const GameObjectPtr& prefab, int size) {
    if (!prefab || prefab->destroyed()) return;
    if (byPrefab_.count(prefab.get()))
        throw std::runtime_error("Pool for prefab " + prefab->name + " has already been created");
    platform::GameObjectRef ref = prefab;
    auto pool = std::make_shared<Pool>([this, ref] { return InstantiatePrefab(ref); }, size);
    pools_.push_back({prefab, pool});
    byPrefab_[prefab.get()] = pool;
    dirty = true;
}

void PoolManager::SpawnObjectAsync(const GameObjectPtr& prefab, SpawnCallback onSpawnComplete) {
    if (!prefab || prefab->destroyed())
        throw std::invalid_argument("SpawnObjectAsync: the template is null or has been destroyed");
    // A template without a pool gets one slot. Its clone does not exist yet, so the completion
    // waits in that slot until a tick creates it.
    if (!byPrefab_.count(prefab.get())) WarmPool(prefab, 1);
    // The completion is stored in a slot the pool owns, so capturing a shared pointer would make
    // the pool keep itself alive.
    std::weak_ptr<Pool> pool = byPrefab_[prefab.get()];
    pool.lock()->GetItemAsync([this, pool, onSpawnComplete = std::move(onSpawnComplete)](GameObjectPtr clone) {
        clone->SetActive(true);
        // Recorded at hand-out, not at creation, and before the callback runs, so the callback
        // already sees the clone registered.
        instanceLookup[clone] = pool.lock();
        dirty = true;
        if (onSpawnComplete) onSpawnComplete(clone);
        return clone;
    });
}

void PoolManager::ReleaseObject(const GameObjectPtr& clone) {
    if (!clone) throw std::invalid_argument("ReleaseObject: the object is null");
    // Runs before the lookup, so an object from no pool is deactivated too. A clone released twice
    // gets the warning the second time, because its entry has been erased.
    clone->SetActive(false);
    auto it = instanceLookup.find(clone);
    if (it == instanceLookup.end()) {
        GM::Log::w("No pool contains the object: " + clone->name);
        return;
    }
    auto pool = it->second;
    pool->Release(clone);
    instanceLookup.erase(it);
    dirty = true;
}

// Both numbers count slots, so a slot still waiting for its clone is in the total, and in use if a
// spawn has claimed it.
void PoolManager::PrintStatus() {
    for (auto& [prefab, pool] : pools_)
        GM::Log::i(fmt::format("Object Pool for Prefab: {0} In Use: {1} Total {2}", prefab->name,
                               pool->CountUsedItems(), pool->Count()));
}

void PoolManager::Update() {
    // The flag is cleared only after printing, so changes made while logStatus is off are reported
    // once it is turned on. Clones handed out by the ticks below show up in the next print.
    if (logStatus && dirty) {
        PrintStatus();
        dirty = false;
    }
    // By index: a completion may warm a new pool while the pools tick.
    for (size_t i = 0; i < pools_.size(); ++i) {
        // The pointer is copied because warming a pool from a completion can reallocate the vector
        // and invalidate a reference into it.
        auto pool = pools_[i].pool;
        pool->Update();
    }
}

}  // namespace Hearthwick
