// DecryptString of any text under any key: never raises, and gives "" or a plaintext that encrypts
// back to the same ciphertext under that key.
#include <cstdint>
#include <string>

#include "platform/crypto/Cipher.h"
#include "util/DataBaseManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte splits the input into key and text.
    size_t keyLen = data[0] % (size);
    std::string key(reinterpret_cast<const char*>(data + 1), keyLen > size - 1 ? size - 1 : keyLen);
    std::string text(reinterpret_cast<const char*>(data + 1 + key.size()), size - 1 - key.size());
    std::string plain;
    try {
        plain = DataBaseManager::DecryptString(text, key);
    } catch (...) {
        __builtin_trap();
    }
    // Compared as bytes: a Base64 text with stray low bits in its last digit decodes like the canonical one.
    if (!plain.empty() && platform::crypto::Base64Decode(DataBaseManager::EncryptString(plain, key)) !=
                              platform::crypto::Base64Decode(text))
        __builtin_trap();
    return 0;
}
