// EncryptString and DecryptString: MD5 key, two-key triple DES in ECB mode, Base64.
#include "util/DataBaseManager.h"

#include <cstdint>

#include "platform/crypto/Cipher.h"
#include "platform/crypto/Wipe.h"
#include "util/Log.h"

namespace crypto = platform::crypto;

namespace {
// The derived key lives on the stack only while a call runs and is wiped on every way out.
struct DerivedKey {
    uint8_t bytes[16];
    explicit DerivedKey(const std::string& key) {
        try {
            crypto::Md5Into(key, bytes);
        } catch (...) {
            crypto::Wipe(bytes, sizeof bytes);
            throw;
        }
    }
    ~DerivedKey() { crypto::Wipe(bytes, sizeof bytes); }
    DerivedKey(const DerivedKey&) = delete;
    DerivedKey& operator=(const DerivedKey&) = delete;
};
}  // namespace

void DataBaseManager::Start() { instance = std::static_pointer_cast<DataBaseManager>(shared_from_this()); }

std::string DataBaseManager::EncryptString(const std::string& str, const std::string& key) {
    DerivedKey k(key);
    std::string cipher;
    cipher.reserve(str.size() + crypto::TripleDesEde::kBlockSize);
    crypto::TripleDesEde::Encrypt(k.bytes, str, cipher);
    return crypto::Base64Encode(cipher);
}

std::string DataBaseManager::DecryptString(const std::string& str, const std::string& key) {
    try {
        DerivedKey k(key);
        std::string plain;
        crypto::TripleDesEde::Decrypt(k.bytes, crypto::Base64Decode(str), plain);
        // Texts travel as UTF-8 bytes; they come back exactly as they were given.
        return plain;
    } catch (const std::exception& e) {
        GM::Log::e(std::string("DecryptString failed. return empty string.") + e.what());
        return "";
    } catch (...) {
        GM::Log::e("DecryptString failed. return empty string.unknown error");
        return "";
    }
}
