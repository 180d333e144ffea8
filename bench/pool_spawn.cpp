// SpawnObjectAsync from a warm pool (spawn and release) against Utils.CreateInstance of the same
// 20-node template; compare-pool-spawn.sh checks the ratio (limit 0.2).
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/Engine.h"
#include "util/PoolManager.h"
#include "util/Utils.h"

using platform::GameObject;
using platform::GameObjectPtr;

namespace {

// A root with four children of four grandchildren each, less one: 20 nodes.
GameObjectPtr Template() {
    auto root = GameObject::Create("Effect");
    int nodes = 1;
    for (int c = 0; c < 4; ++c) {
        auto child = GameObject::Create("Part" + std::to_string(c));
        child->transform().SetParent(&root->transform(), false);
        ++nodes;
        // The count includes the root and the child just made. The first three children bring it
        // to 6, 11 and 16; the last makes it 17 and gets only three leaves.
        for (int g = 0; g < 4 && nodes < 20; ++g, ++nodes) {
            auto leaf = GameObject::Create("Leaf" + std::to_string(g));
            leaf->transform().SetParent(&child->transform(), false);
            leaf->transform().localPosition = {float(g), float(c), 0};
        }
    }
    return root;
}

void BM_SpawnFromWarmPool(benchmark::State& state) {
    platform::Engine engine;
    auto prefab = Template();
    auto& pm = Hearthwick::PoolManager::Instance();
    pm.WarmPool(prefab, 4);
    // Gives the pool its updates before the loop, so warm-up work done in them is not timed.
    for (int t = 0; t < 8; ++t) pm.Update();
    GameObjectPtr got;
    for (auto _ : state) {
        // The next lines use got at once, so the callback has to run before this call returns.
        // Releasing in each iteration means only one copy is out at a time.
        pm.SpawnObjectAsync(prefab, [&](GameObjectPtr c) { return got = c; });
        benchmark::DoNotOptimize(got.get());
        pm.ReleaseObject(got);
    }
    // The pool is a singleton and would outlive this run. It is destroyed while the engine, a
    // local, still exists.
    Hearthwick::PoolManager::DestroyInstance();
}

void BM_CreateInstance(benchmark::State& state) {
    platform::Engine engine;
    auto prefab = Template();
    std::vector<GameObjectPtr> made;
    made.reserve(1024);
    for (auto _ : state) {
        made.push_back(Utils::CreateInstance(prefab));
        // Clears the copies in batches with the clock stopped, so only creation is timed and the
        // vector never grows past its reserve.
        if (made.size() == 1024) {
            state.PauseTiming();
            for (auto& m : made) GameObject::DestroyImmediate(m);
            made.clear();
            state.ResumeTiming();
        }
    }
}

}  // namespace

BENCHMARK(BM_SpawnFromWarmPool);
BENCHMARK(BM_CreateInstance);
