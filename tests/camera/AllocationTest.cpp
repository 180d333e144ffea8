// The camera manager's per-frame input path allocates nothing over 1,000 frames of pans and taps.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "CameraFixture.h"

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
    // 1,000 frames of cycles: a tap on the zone, then a drag that a second finger joins and leaves.
    std::vector<std::pair<long, std::string>> lines;
    for (long f = 1; f < 1000; f += 20) {
        auto at = [&](long frame, const std::string& what) {
            lines.emplace_back(frame, std::to_string(frame) + " " + what);
        };
        at(f, "down 0 540 960");
        at(f + 1, "up 0 540 960");
        at(f + 3, "down 0 400 900");
        for (int k = 1; k <= 10; ++k) at(f + 3 + k, "move 0 " + std::to_string(400 + 7 * k) + " 900");
        at(f + 8, "down 1 700 900");
        at(f + 14, "up 1 700 900");
        at(f + 15, "up 0 470 900");
    }
    std::stable_sort(lines.begin(), lines.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::string script;
    for (auto& l : lines) script += l.second + "\n";
    const auto parsed = platform::InputScript::Parse(script, "pans and taps");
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
