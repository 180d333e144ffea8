// Secret wiping on OpenSSL's cleanse, which no optimiser removes.
#include "platform/crypto/Wipe.h"

#include <openssl/crypto.h>

namespace platform::crypto {

void Wipe(void* data, size_t size) { OPENSSL_cleanse(data, size); }

}  // namespace platform::crypto
