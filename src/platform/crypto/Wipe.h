// Overwriting secrets in memory once they are no longer needed, and comparing them.
#pragma once

#include <cstddef>

namespace platform::crypto {

// Overwrites `size` bytes at `data` with zeros in a way the compiler cannot drop as a dead store.
void Wipe(void* data, size_t size);

// The same for a string or byte container's current content.
template <typename Container>
void Wipe(Container& bytes) {
    Wipe(bytes.data(), bytes.size() * sizeof(*bytes.data()));
}

// Whether the `size` bytes at `a` and `b` are equal, in a time that does not depend on where they
// differ (for digests and tokens a peer sent).
bool SameBytes(const void* a, const void* b, size_t size);

}  // namespace platform::crypto
