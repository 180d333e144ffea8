// The camera manager's per-frame input path over 1,000 frames of pans and taps: its cost per frame
// and the allocations it makes (counter "allocations", which must stay 0), counted by a replaced
// operator new.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "../tests/support/PansAndTaps.h"
#include "camera/CameraManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/InputScript.h"

namespace {
std::atomic<long> allocations{0};
std::atomic<bool> counting{false};
}  // namespace

void* operator new(size_t n) {
    if (counting.load(std::memory_order_relaxed)) allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }

namespace {

void BM_CameraManagerInputPath(benchmark::State& state) {
    platform::Engine engine;
    auto cam = platform::GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform().localPosition = {0, 0, -10};
    auto camera = cam->AddComponent<platform::Camera>();
    auto manager = cam->AddComponent<CameraManager>();
    manager->MainCamera = camera;
    // A board of 200 tap zones, one under the taps at the screen's centre.
    long clicks = 0;
    for (int i = 0; i < 200; ++i) {
        auto g = platform::GameObject::Create("zone");
        g->layer = 9;
        g->transform().localPosition = {float(i % 10) - 5.0f, float(i / 10) - 10.0f, 0};  // one at the centre
        g->AddComponent<platform::BoxCollider>()->size = {0.9f, 0.9f, 0.2f};
        manager->AddClickComp(g, "z", [&clicks] { ++clicks; });
    }
    engine.Step(1.0 / 60);
    const auto script = platform::InputScript::Parse(testsupport::PansAndTapsScript(), "pans and taps");
    long frames = 0;
    long allocated = 0;
    for (auto _ : state) {
        // 1,000 frames per iteration; the time includes feeding the frame's input state.
        for (long f = 1; f <= 1000; ++f) {
            engine.input().BeginFrame();
            for (auto& e : script.EventsAt(f)) engine.input().Apply(e, engine.screenHeight);
            counting = frames >= 1000;  // the first pass warms up reused buffers
            manager->Update();
            counting = false;
            ++frames;
        }
        allocated += allocations.exchange(0);
    }
    state.counters["allocations"] = benchmark::Counter(double(allocated));
    state.counters["clicks_per_1000_frames"] = benchmark::Counter(double(clicks) * 1000.0 / double(frames));
    state.counters["frame_ns"] =
        benchmark::Counter(double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CameraManagerInputPath)->Unit(benchmark::kMicrosecond)->MinTime(0.5);

}  // namespace
