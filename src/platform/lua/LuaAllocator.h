// The memory of one Lua environment. Most of what scripts allocate is small and short-lived (the
// values a frame makes and drops: vectors, closures, small tables), so blocks up to kLargest bytes
// come from free lists by size class, carved out of slabs the environment keeps until it closes;
// churning them costs a pointer swap instead of a trip through malloc and free. Larger blocks go to
// the C library. Under AddressSanitizer free blocks stay poisoned, so use after free is still caught.
//
// An environment may have a limit: growth that would take its live bytes (as Lua counts them) past
// it is refused, so Lua raises "not enough memory" instead of taking what the process has.
#pragma once

#include <cstddef>
#include <vector>

namespace platform::lua {

class LuaAllocator {
public:
    static constexpr size_t kGrain = 16;     // size classes are multiples of this
    static constexpr size_t kLargest = 256;  // larger blocks come from the C library
    static constexpr size_t kSlab = size_t{64} * 1024;

    LuaAllocator() = default;
    ~LuaAllocator();
    LuaAllocator(const LuaAllocator&) = delete;
    LuaAllocator& operator=(const LuaAllocator&) = delete;

    // The lua_Alloc contract: `ud` is the allocator; osize is the block's size when ptr is set.
    static void* Allocate(void* ud, void* ptr, size_t osize, size_t nsize);

    // 0: no limit. Shrinking and freeing always succeed, whatever the limit.
    void SetLimit(size_t bytes) { limit_ = bytes; }
    size_t inUse() const { return inUse_; }
    // Whether a block was refused for the limit since the last ClearRefused.
    bool refused() const { return refused_; }
    void ClearRefused() { refused_ = false; }

private:
    struct FreeBlock {
        FreeBlock* next;
    };
    static size_t ClassOf(size_t n) { return (n + kGrain - 1) / kGrain - 1; }
    static size_t ClassSize(size_t cls) { return (cls + 1) * kGrain; }
    void* Take(size_t n);          // a block of n <= kLargest bytes, or null
    void Give(void* p, size_t n);  // returns a block Take made for n bytes
    static void* Resize(LuaAllocator* self, void* ptr, size_t old, size_t nsize, bool wasSmall, bool small);

    FreeBlock* free_[kLargest / kGrain] = {};
    std::vector<void*> slabs_;
    char* cursor_ = nullptr;
    char* end_ = nullptr;
    size_t limit_ = 0;
    size_t inUse_ = 0;
    bool refused_ = false;
};

}  // namespace platform::lua
