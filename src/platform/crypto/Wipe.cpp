// Secret wiping on the C library's explicit_bzero, which no optimiser removes.
#include "platform/crypto/Wipe.h"

#include <string.h>

namespace platform::crypto {

void Wipe(void* data, size_t size) { explicit_bzero(data, size); }

}  // namespace platform::crypto
