// Loading and unloading 1,000 bundles in every pattern of the bundle loader: the loader ends
// holding nothing and resident memory does not grow (the same churn runs as a test under
// LeakSanitizer in the ci build).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <fstream>

#include "../tests/assets/BundleChurn.h"

namespace {
long ResidentKiB() {
    std::ifstream f("/proc/self/statm");
    long pages = 0, resident = 0;
    f >> pages >> resident;
    return resident * 4;
}

void BM_BundleChurn(benchmark::State& state) {
    BundleChurn churn;
    churn.Run(200);  // warm-up: allocator pools, reader thread, first-touch pages
    malloc_trim(0);
    const long before = ResidentKiB();
    long held = 0;
    for (auto _ : state) held += churn.Run(1000);
    malloc_trim(0);
    const long after = ResidentKiB();
    state.counters["bundles_held_after"] = static_cast<double>(held);
    state.counters["rss_growth_kib"] = static_cast<double>(after - before);
    if (held != 0) state.SkipWithError("bundles left loaded");
}
BENCHMARK(BM_BundleChurn)->Unit(benchmark::kMillisecond)->Iterations(3);
}  // namespace
