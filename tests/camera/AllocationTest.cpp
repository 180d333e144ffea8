// The camera manager's per-frame input path allocates nothing over 1,000 frames of pans and taps.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "CameraFixture.h"
#include "PansAndTaps.h"

namespace {
std::atomic<long> allocations{0};
std::atomic<bool> counting{false};
}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// Under AddressSanitizer its allocator reports every allocation to this hook (declared here: the
// sanitizer's own header does not come with g++).
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                                         void (*free_hook)(const volatile void*));
namespace {
void OnMalloc(const volatile void*, size_t) {
    if (counting) ++allocations;
}
void OnFree(const volatile void*) {}
struct InstallHooks {
    InstallHooks() { __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree); }
} installHooks;
}  // namespace
#else
void* operator new(size_t n) {
    if (counting) ++allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

TEST_F(CameraFixture, PerFrameInputPathAllocatesNothing) {
    Build();
    Zone({0, 0, 0});
    // The counter sees allocations at all.
    counting = true;
    delete new std::string(100, 'x');
    counting = false;
    ASSERT_GE(allocations.exchange(0), 1);
    const auto parsed = platform::InputScript::Parse(testsupport::PansAndTapsScript(), "pans and taps");
    long frames = 0;
    long allocated = 0;
    // The first cycle warms up what the input state and the physics world reuse; then 1,000 counted.
    for (long frame = 1; frame <= 1040; ++frame) {
        engine.input().BeginFrame();
        for (auto& e : parsed.EventsAt((frame - 1) % 1000 + 1)) engine.input().Apply(e, engine.screenHeight);
        const bool counted = frame > 40;
        counting = counted;
        manager->Update();
        counting = false;
        if (counted) {
            allocated += allocations.exchange(0);
            ++frames;
        }
    }
    EXPECT_EQ(frames, 1000);
    EXPECT_GT(clicks, 40);
    EXPECT_GT(std::abs(manager->deltaX), 1.0f);
    EXPECT_EQ(allocated, 0) << "allocations in the per-frame input path";
}
