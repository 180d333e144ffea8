// Overwriting secrets in memory once they are no longer needed.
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

}  // namespace platform::crypto
