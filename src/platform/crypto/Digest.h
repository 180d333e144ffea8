// Message digests and keyed hashes on OpenSSL libcrypto.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crypto {

using Bytes = std::vector<uint8_t>;

Bytes Md5(std::string_view data);
Bytes Sha1(std::string_view data);
Bytes HmacMd5(std::string_view key, std::string_view data);
Bytes HmacSha1(std::string_view key, std::string_view data);

// Lower-case hexadecimal form of a digest.
// PBKDF2 with HMAC-SHA-256: `size` bytes derived from `password` and `salt`.
Bytes Pbkdf2HmacSha256(std::string_view password, const Bytes& salt, unsigned iterations, size_t size);

// `n` bytes from the system's random generator; throws std::runtime_error when it fails.
Bytes RandomBytes(size_t n);

std::string ToHex(const Bytes& digest);
inline std::string Md5Hex(std::string_view data) { return ToHex(Md5(data)); }

// The MD5 digest of a whole file in lower-case hex, read in small pieces. Throws std::system_error
// whose code is the reason the file could not be opened or read.
std::string Md5FileHex(const std::string& path);

// Incremental MD5 for data that arrives in pieces (files, downloads).
class Md5Stream {
public:
    Md5Stream();
    ~Md5Stream();
    Md5Stream(const Md5Stream&) = delete;
    Md5Stream& operator=(const Md5Stream&) = delete;
    void Update(const void* data, size_t size);
    Bytes Final();

private:
    struct Impl;
    Impl* impl_;
};

}  // namespace platform::crypto
