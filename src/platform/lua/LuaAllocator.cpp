// Size-class free lists in slabs for a Lua environment's small blocks; the C library for the rest.
#include "platform/lua/LuaAllocator.h"

#include <sanitizer/asan_interface.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace platform::lua {

LuaAllocator::~LuaAllocator() {
    for (void* slab : slabs_) {
        ASAN_UNPOISON_MEMORY_REGION(slab, kSlab);
        std::free(slab);
    }
}

void* LuaAllocator::Take(size_t n) {
    const size_t cls = ClassOf(n), size = ClassSize(cls);
    if (FreeBlock* b = free_[cls]) {
        ASAN_UNPOISON_MEMORY_REGION(b, size);
        free_[cls] = b->next;
        return b;
    }
    if (static_cast<size_t>(end_ - cursor_) < size) {
        // A fresh slab (malloc's alignment, and every class a multiple of 16, keep blocks aligned);
        // the old one's tail, less than a block, stays unused.
        void* slab = std::malloc(kSlab);
        if (!slab) return nullptr;
        try {
            slabs_.push_back(slab);
        } catch (...) {
            std::free(slab);
            return nullptr;
        }
        ASAN_POISON_MEMORY_REGION(slab, kSlab);
        cursor_ = static_cast<char*>(slab);
        end_ = cursor_ + kSlab;
    }
    void* p = cursor_;
    cursor_ += size;
    ASAN_UNPOISON_MEMORY_REGION(p, size);
    return p;
}

void LuaAllocator::Give(void* p, size_t n) {
    const size_t cls = ClassOf(n);
    auto* b = static_cast<FreeBlock*>(p);
    b->next = free_[cls];
    free_[cls] = b;
    ASAN_POISON_MEMORY_REGION(p, ClassSize(cls));
}

void* LuaAllocator::Allocate(void* ud, void* ptr, size_t osize, size_t nsize) {
    auto* self = static_cast<LuaAllocator*>(ud);
    const size_t old = ptr ? osize : 0;  // without a block, osize tells the kind of object, not a size
    const bool wasSmall = old <= kLargest, small = nsize <= kLargest;
    if (nsize == 0) {
        if (ptr) wasSmall ? self->Give(ptr, old) : std::free(ptr);
        self->inUse_ -= old;
        return nullptr;
    }
    if (nsize > old && self->limit_ != 0 && nsize - old > self->limit_ - std::min(self->inUse_, self->limit_)) {
        self->refused_ = true;
        return nullptr;
    }
    void* out = Resize(self, ptr, old, nsize, wasSmall, small);
    if (out) self->inUse_ = self->inUse_ - old + nsize;
    return out;
}

void* LuaAllocator::Resize(LuaAllocator* self, void* ptr, size_t old, size_t nsize, bool wasSmall, bool small) {
    if (!ptr) return small ? self->Take(nsize) : std::malloc(nsize);
    if (wasSmall && small && ClassOf(old) == ClassOf(nsize)) return ptr;
    if (!wasSmall && !small) return std::realloc(ptr, nsize);
    void* fresh = small ? self->Take(nsize) : std::malloc(nsize);
    if (!fresh) {
        // Lua counts on shrinking never failing: the block it has is big enough. (Freed later with
        // the smaller size, it joins that size's list; a block from malloc is never handed back to
        // it then, which only an allocation failure can cause.)
        return nsize < old ? ptr : nullptr;
    }
    std::memcpy(fresh, ptr, std::min(old, nsize));
    wasSmall ? self->Give(ptr, old) : std::free(ptr);
    return fresh;
}

}  // namespace platform::lua
