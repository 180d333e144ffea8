// Two-key triple DES (EDE, ECB, PKCS #7 padding) and standard Base64 on OpenSSL libcrypto.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::crypto {

// A cipher or encoding fault; the message says what was wrong with the input.
class CipherError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Triple DES with the two-key option (K1 = key[0..7], K2 = key[8..15], K3 = K1) in ECB mode with
// PKCS #7 padding. The cipher context is freed and cleared on every path.
class TripleDesEde {
public:
    static constexpr size_t kKeySize = 16;
    static constexpr size_t kBlockSize = 8;

    // Appends the ciphertext of `plain` to `out` (1 to 8 bytes longer than `plain`).
    static void Encrypt(const uint8_t key[kKeySize], std::string_view plain, std::string& out);
    // Replaces `out` with the plaintext; throws CipherError when the length is not a whole number of
    // blocks or the padding does not check.
    static void Decrypt(const uint8_t key[kKeySize], std::string_view cipher, std::string& out);
};

// RFC 4648 Base64 with "=" padding and no line breaks.
std::string Base64Encode(std::string_view bytes);
// Strict decoding: length a multiple of 4, only the alphabet, at most two "=" at the end. Throws
// CipherError otherwise.
std::string Base64Decode(std::string_view text);

// MD5 of `data` into `out` (16 bytes), without allocating.
void Md5Into(std::string_view data, uint8_t out[16]);

}  // namespace platform::crypto
