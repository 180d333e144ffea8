#include "platform/bundle/AssetMemory.h"

#include <malloc.h>

#include <mutex>

namespace platform {

void KeepFreedHeapForAssets() {
    static std::once_flag once;
    std::call_once(once, [] {
        // Up to 64 MiB of free heap stays mapped, and blocks below that size come from the heap
        // rather than from mappings of their own that are unmapped when freed.
        mallopt(M_TRIM_THRESHOLD, 64 << 20);  // NOLINT(concurrency-mt-unsafe): once, before the loaders start
        mallopt(M_MMAP_THRESHOLD, 64 << 20);  // NOLINT(concurrency-mt-unsafe)
    });
}

}  // namespace platform
