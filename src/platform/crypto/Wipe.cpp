// Secret wiping on the C library's explicit_bzero, which no optimiser removes; comparing on Nettle's.
#include "platform/crypto/Wipe.h"

#include <nettle/memops.h>
#include <string.h>

namespace platform::crypto {

// An empty container may hand over a null pointer, which the C library's functions do not accept.
void Wipe(void* data, size_t size) {
    if (size) explicit_bzero(data, size);
}

bool SameBytes(const void* a, const void* b, size_t size) { return size == 0 || memeql_sec(a, b, size) != 0; }

}  // namespace platform::crypto
