// Diffie-Hellman, the MD5-step digests, hashes, Base64 and hex; DES lives in CryptDes.cpp.
#include "net/Crypt.h"

#include <chrono>
#include <cmath>
#include <mutex>
#include <random>
#include <string>

#include "platform/crypto/Digest.h"

namespace Net {
namespace {

// Little-endian on hosts of either byte order: p[7] is shifted in first and ends up highest, p[0]
// lowest. push64 is the inverse.
uint64_t Read64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}
uint32_t Read32(const uint8_t* p) {
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
Bytes push64(uint64_t v) {
    Bytes out(8);
    for (int i = 0; i < 8; ++i) out[i] = static_cast<uint8_t>(v >> (8 * i));
    return out;
}
Bytes pushqword(uint32_t w0, uint32_t w1) { return push64(uint64_t(w0) | uint64_t(w1) << 32); }

// Length checks shared by DHSecret and the HMACs.
void read64(const Bytes& x, const Bytes& y, uint32_t xx[2], uint32_t yy[2]) {
    // The two lengths are checked differently: x must be exactly 8 bytes, while y may be longer
    // and just its first 8 bytes count.
    if (x.size() != 8) throw std::invalid_argument("Invalid uint64 x");
    if (y.size() < 8) throw std::invalid_argument("Invalid uint64 y");
    xx[0] = Read32(x.data());
    xx[1] = Read32(x.data() + 4);
    yy[0] = Read32(y.data());
    yy[1] = Read32(y.data() + 4);
}

// c must stay within 1..31, since shifting a 32-bit value by 32 is undefined; kRotations holds
// values from 4 to 23.
uint32_t LEFTROTATE(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

const int kRotations[64] = {7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 7,  12, 17, 22, 5,  9,  14, 20, 5,  9,
                            14, 20, 5,  9,  14, 20, 5,  9,  14, 20, 4,  11, 16, 23, 4,  11, 16, 23, 4,  11, 16, 23,
                            4,  11, 16, 23, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21, 6,  10, 15, 21};

const uint32_t kSines[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};

// The 64 steps of the MD5 compression over one block, from the initial state; the state after the
// last step is left in result[0..3] (A, B, C, D) without the final addition.
void digest_md5(const uint32_t w[16], uint32_t result[4]) {
    uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;
    // f must be computed from b, c and d before they are shuffled below. g picks the message word:
    // the first 16 steps take the words in order, and the later groups start at word 1 (i = 16: 81
    // % 16), word 5 (i = 32: 101 % 16) and word 0 (i = 48: 336 % 16).
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (d & b) | (~d & c);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        // The order matters: d is saved before it is overwritten, and the new b still needs the
        // old a and the old b, so a is replaced last.
        uint32_t tmp = d;
        d = c;
        c = b;
        b = b + LEFTROTATE(a + f + kSines[i] + w[g], kRotations[i]);
        a = tmp;
    }
    result[0] = a;
    result[1] = b;
    result[2] = c;
    result[3] = d;
}

// Fills the block with the same four words four times, high half before low half, with no padding
// or bit length. It uses the raw state from digest_md5, so the result differs from a standard MD5
// of the same bytes. The 128-bit state is folded to 64 bits as C^D and A^B.
void hmac(const uint32_t x[2], const uint32_t y[2], uint32_t result[2]) {
    uint32_t w[16];
    for (int i = 0; i < 16; i += 4) {
        w[i] = x[1];
        w[i + 1] = x[0];
        w[i + 2] = y[1];
        w[i + 3] = y[0];
    }
    uint32_t r4[4];
    digest_md5(w, r4);
    result[0] = r4[2] ^ r4[3];
    result[1] = r4[0] ^ r4[1];
}

// Unlike hmac, this is a complete MD5, of the 48-byte message made of x and y repeated three
// times, folded to 64 bits as A^C and B^D.
void hmac_md5(const uint32_t x[2], const uint32_t y[2], uint32_t result[2]) {
    uint32_t w[16];
    for (int i = 0; i < 12; i += 4) {
        w[i] = x[0];
        w[i + 1] = x[1];
        w[i + 2] = y[0];
        w[i + 3] = y[1];
    }
    // Standard MD5 padding: a 0x80 byte after the message, zeros, then the length in bits, 48 * 8
    // = 384, as a little-endian 64-bit value in the last two words.
    w[12] = 0x80;
    w[13] = 0;
    w[14] = 384;
    w[15] = 0;
    uint32_t r4[4];
    digest_md5(w, r4);
    // digest_md5 leaves out the final addition of the initial state, so it is done here.
    r4[0] += 0x67452301;
    r4[1] += 0xefcdab89;
    r4[2] += 0x98badcfe;
    r4[3] += 0x10325476;
    result[0] = r4[0] ^ r4[2];
    result[1] = r4[1] ^ r4[3];
}

// Runs two independent 32-bit hashes over the same bytes, both wrapping modulo 2^32, and stores
// them little-endian, djb first. Empty input yields the two start values. For the single byte 97,
// djb is 5381 * 33 + 97 = 177670 = 0x2B606, stored as 06 b6 02 00.
void Hash(const Bytes& str, uint8_t key[8]) {
    uint32_t djb = 5381, js = 1315423911;
    for (uint8_t c : str) {
        djb = djb * 33 + c;
        js ^= (js << 5) + c + (js >> 2);
    }
    for (int i = 0; i < 4; ++i) {
        key[i] = static_cast<uint8_t>(djb >> (8 * i));
        key[4 + i] = static_cast<uint8_t>(js >> (8 * i));
    }
}

// Guards both the creation of the generator on first use and every draw, because a draw changes
// the generator's state.
std::mutex randomMutex;
std::minstd_rand* randomGen = nullptr;

const char kB64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The view does not own the bytes: it is valid only while b lives and is not resized.
std::string_view View(const Bytes& b) { return {reinterpret_cast<const char*>(b.data()), b.size()}; }

}  // namespace

int64_t Crypt::GetTimeStamp() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

int Crypt::RandomNum() {
    std::lock_guard lock(randomMutex);
    if (!randomGen) randomGen = new std::minstd_rand(static_cast<uint32_t>(GetTimeStamp()));
    // minstd yields 1 .. 2^31-2: a non-negative 31-bit value.
    return static_cast<int>((*randomGen)());
}

// The XOR of the eight returned bytes is never 0. This also rules out the all-zero key, which
// DHExchange and DHSecret reject.
Bytes Crypt::RandomKey() {
    Bytes key(8);
    uint8_t x = 0;
    for (int i = 0; i < 8; ++i) {
        key[i] = static_cast<uint8_t>(RandomNum() & 0xff);
        x ^= key[i];
    }
    // Flipping (not setting) the low bit: setting it leaves the XOR at 0 when it was already set.
    if (x == 0) key[0] ^= 1;
    return key;
}

// Double-and-add: a is doubled modulo P for each bit of b and added to m where the bit is set. For
// 3 * 5, m becomes 3, a goes to 6 and then 12, and m ends at 15. a must not exceed P, or P - a
// would wrap; b can be any 64-bit value.
uint64_t Crypt::mul_mod_p(uint64_t a, uint64_t b) {
    uint64_t m = 0;
    while (b) {
        if (b & 1) {
            // m + a may not fit in 64 bits, so m is compared with P - a instead; subtracting t
            // then equals adding a and taking off P.
            uint64_t t = P - a;
            if (m >= t)
                m -= t;
            else
                m += a;
        }
        // a * 2 may wrap past 2^64, but subtracting P wraps it back, because the true result fits.
        // With a = P - 1 the result is P - 2.
        if (a >= P - a)
            a = a * 2 - P;
        else
            a = a * 2;
        b >>= 1;
    }
    return m;
}

// Square-and-multiply by recursion on the halved exponent. For b = 13 the calls go 13, 6, 3, 1,
// and the results come back as a, a^3, a^6, a^13. b must be at least 1, because 0 never reaches
// the base case; DHExchange and DHSecret reject a zero exponent beforehand.
uint64_t Crypt::pow_mod_p(uint64_t a, uint64_t b) {
    if (b == 1) return a;
    uint64_t t = pow_mod_p(a, b >> 1);
    t = mul_mod_p(t, t);
    if (b % 2) t = mul_mod_p(t, a);
    return t;
}

uint64_t Crypt::powmodp(uint64_t a, uint64_t b) {
    // Brings a into the range mul_mod_p needs. Only the top 58 values of 64 bits lie above P; 2^64
    // - 1, for instance, becomes 58.
    if (a > P) a %= P;
    return pow_mod_p(a, b);
}

// Computes G^x mod P, the value to hand to the peer; x is the private exponent, read
// little-endian.
Bytes Crypt::DHExchange(const Bytes& x) {
    if (x.size() != 8) throw std::invalid_argument("Invalid dh uint64 key");
    uint64_t v = Read64(x.data());
    if (v == 0) throw std::invalid_argument("Can't be 0");
    return push64(powmodp(G, v));
}

// The order of arguments matters: inputX is the base, the value received from the peer, and inputY
// is the own private exponent. Both sides reach the same secret because (G^a)^b equals (G^b)^a
// modulo P.
Bytes Crypt::DHSecret(const Bytes& inputX, const Bytes& inputY) {
    uint32_t x[2], y[2];
    read64(inputX, inputY, x, y);
    uint64_t xx = uint64_t(x[0]) | uint64_t(x[1]) << 32;
    uint64_t yy = uint64_t(y[0]) | uint64_t(y[1]) << 32;
    if (xx == 0 || yy == 0) throw std::invalid_argument("Can't be 0");
    return push64(powmodp(xx, yy));
}

Bytes Crypt::HMAC64(const Bytes& inputX, const Bytes& inputY) {
    uint32_t x[2], y[2], result[2];
    read64(inputX, inputY, x, y);
    hmac(x, y, result);
    return pushqword(result[0], result[1]);
}

Bytes Crypt::HMAC64_MD5(const Bytes& inputX, const Bytes& inputY) {
    uint32_t x[2], y[2], result[2];
    read64(inputX, inputY, x, y);
    hmac_md5(x, y, result);
    return pushqword(result[0], result[1]);
}

Bytes Crypt::HashKey(const Bytes& key) {
    uint8_t out[8];
    Hash(key, out);
    return Bytes(out, out + 8);
}

// Gives the same result as HMAC64(HashKey(text), x): the hash of the text takes the first place
// and the 8-byte key the second. The text may have any length, including zero.
Bytes Crypt::HMAC_HASH(const Bytes& x, const Bytes& text) {
    if (x.size() != 8) throw std::invalid_argument("Invalid uint64 key");
    uint8_t h[8];
    Hash(text, h);
    uint32_t hx[2] = {Read32(h), Read32(h + 4)};
    uint32_t key[2] = {Read32(x.data()), Read32(x.data() + 4)};
    uint32_t result[2];
    hmac(hx, key, result);
    return pushqword(result[0], result[1]);
}

std::string Crypt::Base64Encode(const Bytes& data) {
    std::string out;
    out.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 3 <= size because size - 3 would wrap for inputs shorter than three bytes.
    for (; i + 3 <= data.size(); i += 3) {
        uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8 | data[i + 2];
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += kB64[v & 63];
    }
    size_t rest = data.size() - i;
    // One leftover byte fills two characters and two pad signs: 0x4D gives the indices 19 and 16,
    // so "TQ==". Two leftover bytes fill three characters and one pad sign.
    if (rest == 1) {
        uint32_t v = uint32_t(data[i]) << 16;
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += "==";
    } else if (rest == 2) {
        uint32_t v = uint32_t(data[i]) << 16 | uint32_t(data[i + 1]) << 8;
        out += kB64[v >> 18];
        out += kB64[(v >> 12) & 63];
        out += kB64[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

// Whitespace is dropped before the length check, so wrapped lines are accepted. Empty input
// decodes to empty output.
Bytes Crypt::Base64Decode(std::string_view s) {
    static const FormatError kBadBase64("The input is not a valid Base-64 string");
    std::string clean;
    clean.reserve(s.size());
    for (char c : s)
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
    if (clean.size() % 4 != 0) throw kBadBase64;
    // Counts one or two trailing '='. In the loop below a '=' passes only in those last positions,
    // and anywhere else it raises the error.
    size_t pad = 0;
    if (!clean.empty() && clean.back() == '=') pad = (clean.size() >= 2 && clean[clean.size() - 2] == '=') ? 2 : 1;
    Bytes out;
    out.reserve(clean.size() / 4 * 3);
    uint32_t acc = 0;
    for (size_t i = 0; i < clean.size(); ++i) {
        char c = clean[i];
        uint32_t v;
        if (c >= 'A' && c <= 'Z')
            v = uint32_t(c - 'A');
        else if (c >= 'a' && c <= 'z')
            v = uint32_t(c - 'a' + 26);
        else if (c >= '0' && c <= '9')
            v = uint32_t(c - '0' + 52);
        else if (c == '+')
            v = 62;
        else if (c == '/')
            v = 63;
        else if (c == '=' && i >= clean.size() - pad)
            v = 0;
        else
            throw kBadBase64;
        // Collects four 6-bit values into 24 bits, then emits them as three bytes, highest first.
        acc = acc << 6 | v;
        if (i % 4 == 3) {
            out.push_back(static_cast<uint8_t>(acc >> 16));
            out.push_back(static_cast<uint8_t>(acc >> 8));
            out.push_back(static_cast<uint8_t>(acc));
            acc = 0;
        }
    }
    // Pad signs were decoded as zero bits, so each one left a surplus byte. "TQ==" yields 4D 00 00
    // and is cut back to 4D.
    out.resize(out.size() - pad);
    return out;
}

std::string Crypt::HexEncode(const Bytes& text) {
    static const char kHexDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(text.size() * 2 > size_t(SMALL_CHUNK) ? text.size() * 2 : size_t(SMALL_CHUNK));
    for (uint8_t b : text) {
        out += kHexDigits[b >> 4];
        out += kHexDigits[b & 15];
    }
    return out;
}

// Takes two characters per byte, high digit first, in either letter case; "4d" and "4D" both give
// 0x4D.
Bytes Crypt::HexDecode(std::string_view text) {
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        throw FormatError(std::string("Invalid hex digit '") + c + "'");
    };
    Bytes out(text.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<uint8_t>(digit(text[2 * i]) << 4 | digit(text[2 * i + 1]));
    return out;
}

Bytes Crypt::MD5(const Bytes& data) { return platform::crypto::Md5(View(data)); }
Bytes Crypt::MD5(const Bytes& data, int offset, int count) {
    // The sign checks come first because a negative int would turn into a huge size_t. The sum is
    // taken in size_t so that two large ints cannot overflow. An offset equal to the size is
    // allowed with a count of 0.
    if (offset < 0 || count < 0 || static_cast<size_t>(offset) + static_cast<size_t>(count) > data.size())
        throw std::out_of_range("MD5 range outside the data");
    return platform::crypto::Md5(View(data).substr(static_cast<size_t>(offset), static_cast<size_t>(count)));
}
Bytes Crypt::SHA1(const Bytes& data) { return platform::crypto::Sha1(View(data)); }
// Goes to the platform's HMAC with key and data of free length; it is unrelated to the local
// hmac_md5 behind HMAC64_MD5.
Bytes Crypt::HMAC_MD5(const Bytes& key, const Bytes& data) { return platform::crypto::HmacMd5(View(key), View(data)); }
Bytes Crypt::HMAC_SHA1(const Bytes& key, const Bytes& data) {
    return platform::crypto::HmacSha1(View(key), View(data));
}

}  // namespace Net
