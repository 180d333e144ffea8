// Ray casts among 10,000 box colliders (budget: 2 us a cast), through the broad phase; and what the
// once-a-frame sync of the colliders' transforms costs when they all stay put or all move.
#include <benchmark/benchmark.h>

#include <glm/gtc/quaternion.hpp>
#include <random>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/engine/Physics.h"

namespace {

struct Field {
    platform::Engine engine;
    std::vector<platform::GameObjectPtr> objects;
    // 10,000 tiles of a 100 x 100 board, a few turned, on two layers.
    Field() {
        std::mt19937 rng(3);
        std::uniform_real_distribution<float> angle(0, 0.5f);
        for (int i = 0; i < 10000; ++i) {
            auto g = platform::GameObject::Create("c");
            g->layer = i % 4 == 0 ? 10 : 9;
            g->transform().localPosition = {float(i % 100) * 1.1f, float(i / 100) * 1.1f, 0};
            g->transform().localRotation = glm::angleAxis(angle(rng), glm::vec3(0, 0, 1));
            g->AddComponent<platform::BoxCollider>()->size = {1, 1, 0.2f};
            objects.push_back(g);
        }
        platform::Physics::SyncTransforms();
    }
};

void BM_RaycastAmong10000(benchmark::State& state) {
    Field field;
    std::mt19937 rng(5);
    std::uniform_real_distribution<float> pos(-5, 115), tilt(-0.3f, 0.3f);
    std::vector<platform::Ray> rays;
    for (int i = 0; i < 1024; ++i)
        rays.emplace_back(glm::vec3(pos(rng), pos(rng), -10),
                          state.range(0) ? glm::vec3(tilt(rng), tilt(rng), 1) : glm::vec3(0, 0, 1));
    platform::RaycastHit hit;
    size_t i = 0;
    long hits = 0;
    for (auto _ : state) {
        hits += platform::Physics::Raycast(rays[i++ & 1023], hit, 1000, 1 << 9);
        benchmark::DoNotOptimize(hit);
    }
    state.counters["hit_rate"] = benchmark::Counter(double(hits) / double(state.iterations()));
}
BENCHMARK(BM_RaycastAmong10000)->Arg(0)->Arg(1)->ArgName("tilted");

// One sync per frame: every transform is compared (arg 0: none moved) or every box refitted (1).
void BM_SyncTransforms10000(benchmark::State& state) {
    Field field;
    float t = 0;
    for (auto _ : state) {
        if (state.range(0))
            for (auto& g : field.objects) g->transform().localPosition.z = t;
        t += 0.001f;
        platform::Physics::SyncTransforms();
    }
}
BENCHMARK(BM_SyncTransforms10000)->Arg(0)->Arg(1)->ArgName("moved")->Unit(benchmark::kMicrosecond);

}  // namespace
