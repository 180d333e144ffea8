// Secret wiping on the C library's explicit_bzero, which no optimiser removes; comparing on Nettle's.
#include "platform/crypto/Wipe.h"

#include <nettle/memops.h>
#include <string.h>

namespace platform::crypto {

void Wipe(void* data, size_t size) { explicit_bzero(data, size); }

bool SameBytes(const void* a, const void* b, size_t size) { return memeql_sec(a, b, size) != 0; }

}  // namespace platform::crypto
