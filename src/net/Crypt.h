// The login handshake's primitives: 64-bit Diffie-Hellman, keyed digests on the MD5 compression,
// single DES in ECB mode with 80-hex padding, random keys, Base64, hex and string hashes.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace Net {

using Bytes = std::vector<uint8_t>;

// Raised for text that is not valid Base64 or hex.
class FormatError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Crypt {
public:
    static constexpr uint64_t P = 0xFFFFFFFFFFFFFFC5ull;  // 2^64 - 59
    static constexpr uint64_t G = 5;
    static constexpr int SMALL_CHUNK = 256;

    static Bytes RandomKey();
    static Bytes DHExchange(const Bytes& x);
    static Bytes DHSecret(const Bytes& inputX, const Bytes& inputY);
    static Bytes HMAC64(const Bytes& inputX, const Bytes& inputY);
    static Bytes HMAC64_MD5(const Bytes& inputX, const Bytes& inputY);
    static Bytes HMAC_HASH(const Bytes& x, const Bytes& text);
    static Bytes HashKey(const Bytes& key);

    static Bytes DesEncode(const Bytes& key, const Bytes& text);
    static Bytes DesDecode(const Bytes& key, const Bytes& text);
    // Plaintext into the first bytes of `output` (at least as long as `text`); returns its length.
    static int DesDecode(const Bytes& key, const Bytes& text, Bytes& output);
    // Raw forms used by the ones above and by benchmarks.
    static size_t DesEncode(const uint8_t key[8], const uint8_t* text, size_t n, uint8_t* out);
    static size_t DesDecode(const uint8_t key[8], const uint8_t* text, size_t n, uint8_t* out);

    static std::string Base64Encode(const Bytes& data);
    static Bytes Base64Decode(std::string_view s);
    static std::string HexEncode(const Bytes& text);
    static Bytes HexDecode(std::string_view text);

    static Bytes MD5(const Bytes& data);
    static Bytes MD5(const Bytes& data, int offset, int count);
    static Bytes SHA1(const Bytes& data);
    static Bytes HMAC_MD5(const Bytes& key, const Bytes& data);
    static Bytes HMAC_SHA1(const Bytes& key, const Bytes& data);

    // The arithmetic behind DHExchange and DHSecret, open for tests.
    static uint64_t mul_mod_p(uint64_t a, uint64_t b);
    static uint64_t pow_mod_p(uint64_t a, uint64_t b);
    static uint64_t powmodp(uint64_t a, uint64_t b);

private:
    static int64_t GetTimeStamp();
    static int RandomNum();
};

}  // namespace Net
