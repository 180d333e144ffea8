// The login crypto: Diffie-Hellman, DES, keyed digests, hashes and encodings.
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/provider.h>

#include <random>

#include "net/Crypt.h"
#include "platform/crypto/Digest.h"
#include "platform/crypto/Wipe.h"

using Net::Bytes;
using Net::Crypt;

namespace {
__extension__ typedef unsigned __int128 U128;
// Least significant byte first, the order the 64-bit inputs and results of the exchange use: Le(5)
// is 05 followed by seven zero bytes.
Bytes Le(uint64_t v) {
    Bytes b(8);
    for (int i = 0; i < 8; ++i) b[i] = uint8_t(v >> (8 * i));
    return b;
}
Bytes Hex(const std::string& h) { return Crypt::HexDecode(h); }
// Returns a marker text when nothing is thrown, so a missing exception shows up as an ordinary
// mismatch.
std::string Message(const std::function<void()>& f) {
    try {
        f();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no exception)";
}

// OpenSSL's single DES in ECB mode without padding; the legacy provider carries it in OpenSSL 3.
bool OpenSslDes(const Bytes& key, const Bytes& in, Bytes& out) {
    static OSSL_PROVIDER* legacy = OSSL_PROVIDER_load(nullptr, "legacy");
    // Loading a provider explicitly stops OpenSSL 3 from loading the default one by itself, so
    // both are requested. The statics make this happen once per process.
    static OSSL_PROVIDER* deflt = OSSL_PROVIDER_load(nullptr, "default");
    if (!legacy || !deflt) return false;
    EVP_CIPHER* des = EVP_CIPHER_fetch(nullptr, "DES-ECB", nullptr);
    if (!des) return false;
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    out.assign(in.size(), 0);
    int n = 0;
    // With padding off, the update call already emits every whole block, so no final call is
    // needed. The input length must be a multiple of 8.
    bool ok = EVP_EncryptInit_ex(ctx, des, nullptr, key.data(), nullptr) && EVP_CIPHER_CTX_set_padding(ctx, 0) &&
              EVP_EncryptUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CIPHER_CTX_free(ctx);
    EVP_CIPHER_free(des);
    return ok;
}
}  // namespace

TEST(Crypt, DiffieHellman) {
    // The exchange raises 5 to the private key modulo P, so key 1 gives 5 itself.
    EXPECT_EQ(Crypt::DHExchange(Le(1)), Le(5));
    std::mt19937_64 rng(42);
    for (int i = 0; i < 20; ++i) {
        // Setting the lowest bit keeps the private keys from being zero, which the exchange
        // refuses.
        Bytes a = Le(rng() | 1), b = Le(rng() | 1);
        EXPECT_EQ(Crypt::DHSecret(Crypt::DHExchange(b), a), Crypt::DHSecret(Crypt::DHExchange(a), b));
    }
    // A base of exactly P is not reduced first; P + 1 is reduced to 1.
    EXPECT_EQ(Crypt::DHSecret(Le(Crypt::P), Le(1)), Le(Crypt::P));
    EXPECT_EQ(Crypt::DHSecret(Le(Crypt::P + 1), Le(7)), Le(1));
    // Against 128-bit arithmetic.
    for (int i = 0; i < 200; ++i) {
        // Both factors are reduced below P first. Their product can need up to 128 bits, so a
        // plain 64-bit multiplication could not serve as the reference.
        uint64_t a = rng() % Crypt::P, b = rng() % Crypt::P;
        EXPECT_EQ(Crypt::mul_mod_p(a, b), uint64_t(U128(a) * b % Crypt::P));
    }
}

TEST(Crypt, CheckedInputsCarryTheirMessages) {
    // Length is checked before value: seven bytes give the length message, while eight zero bytes
    // pass that check and fail as zero.
    struct Case {
        std::function<void()> f;
        std::string message;
    } cases[] = {
        {[] { Crypt::DHExchange(Bytes(7)); }, "Invalid dh uint64 key"},
        {[] { Crypt::DHExchange(Bytes(8)); }, "Can't be 0"},
        {[] { Crypt::DHSecret(Bytes(9), Le(1)); }, "Invalid uint64 x"},
        {[] { Crypt::DHSecret(Le(1), Bytes(7)); }, "Invalid uint64 y"},
        {[] { Crypt::DHSecret(Le(0), Le(1)); }, "Can't be 0"},
        {[] { Crypt::DHSecret(Le(1), Le(0)); }, "Can't be 0"},
        {[] { Crypt::HMAC64(Bytes(3), Le(1)); }, "Invalid uint64 x"},
        {[] { Crypt::HMAC64_MD5(Le(1), Bytes(3)); }, "Invalid uint64 y"},
        {[] { Crypt::HMAC_HASH(Bytes(3), Bytes(3)); }, "Invalid uint64 key"},
        {[] { Crypt::DesEncode(Bytes(7), Bytes(3)); }, "Invalid key size 7, need 8 bytes"},
        {[] { Crypt::DesDecode(Bytes(9), Bytes(8)); }, "Invalid key size 9, need 8 bytes"},
        {[] { Crypt::DesDecode(Le(1), Bytes(12)); }, "Invalid des crypt text length 12"},
        {[] { Crypt::DesDecode(Le(1), Bytes()); }, "Invalid des crypt text length 0"},
    };
    for (auto& c : cases) EXPECT_EQ(Message(c.f), c.message);
    // DHSecret uses only the first 8 bytes of a longer y.
    Bytes longY = Le(3);
    longY.push_back(0xff);
    // 2 to the power 3 is 8; the ninth byte, 0xff, plays no part.
    EXPECT_EQ(Crypt::DHSecret(Le(2), longY), Le(8));
}

TEST(Crypt, DesMatchesTheStandardAndOpenSsl) {
    // The textbook example key and block.
    Bytes key = Hex("133457799BBCDFF1"), block = Hex("0123456789ABCDEF");
    Bytes enc = Crypt::DesEncode(key, block);  // the block, then a whole padding block
    EXPECT_EQ(Crypt::HexEncode(Bytes(enc.begin(), enc.begin() + 8)), "85e813540f0ab405");
    std::mt19937 rng(7);
    Bytes k(8), text(4096);
    for (auto& b : k) b = uint8_t(rng());
    for (auto& b : text) b = uint8_t(rng());
    // 4096 is a multiple of 8, so our result has one extra padding block that OpenSSL's lacks;
    // only the first 4096 bytes are compared.
    Bytes ours = Crypt::DesEncode(k, text), theirs;
    if (!OpenSslDes(k, text, theirs)) GTEST_SKIP() << "OpenSSL's legacy provider (DES) is not available";
    EXPECT_EQ(Bytes(ours.begin(), ours.begin() + 4096), theirs);
}

TEST(Crypt, DesPaddingRoundTrips) {
    Bytes key = Hex("0102030405060708");
    for (size_t n : {0, 7, 8, 9, 15, 16, 100}) {
        Bytes text(n);
        for (size_t i = 0; i < n; ++i) text[i] = uint8_t(i * 37 + 1);
        Bytes enc = Crypt::DesEncode(key, text);
        // Padding always adds at least one byte, so a full block gains another: 7 bytes become 8,
        // 8 become 16, and 100 become 104.
        EXPECT_EQ(enc.size(), (n / 8 + 1) * 8) << n;
        EXPECT_EQ(Crypt::DesDecode(key, enc), text) << n;
    }
    // Trailing zeros of the text survive: only the bytes from the last 80 hex are padding.
    Bytes zeros = {1, 0, 0};
    // The padded block is 01 00 00 80 00 00 00 00. Decoding strips zeros from the end up to the
    // 80, so the two zeros before it stay.
    EXPECT_EQ(Crypt::DesDecode(key, Crypt::DesEncode(key, zeros)), zeros);
}

TEST(Crypt, DesDecodeRejectsBadPadding) {
    Bytes key = Hex("0102030405060708");
    Bytes zeroBlock(8, 0), raw(8), withOther = {1, 2, 3, 4, 5, 6, 7, 9};
    // Encrypt blocks whose plaintext has no valid padding, using the raw block function.
    auto encryptRaw = [&](const Bytes& plain) {
        // Blocks are encrypted independently, so dropping the padding block leaves the encryption
        // of the bare 8 bytes.
        Bytes enc = Crypt::DesEncode(key, plain);  // plain is 8 bytes: first block is the raw block
        return Bytes(enc.begin(), enc.begin() + 8);
    };
    // An all-zero block has no 80 marker at all; the next case ends in 9, which is neither a zero
    // nor the marker.
    EXPECT_EQ(Message([&] { Crypt::DesDecode(key, encryptRaw(zeroBlock)); }), "Invalid des crypt text");
    EXPECT_EQ(Message([&] { Crypt::DesDecode(key, encryptRaw(withOther)); }), "Invalid des crypt text");
    Bytes ok = {1, 2, 3, 0x80, 0, 0, 0, 0};
    Bytes out(8);
    // This overload writes into the caller's buffer and returns the text length: three bytes
    // precede the 80.
    EXPECT_EQ(Crypt::DesDecode(key, encryptRaw(ok), out), 3);
}

TEST(Crypt, KeyedDigests) {
    // HMAC64_MD5 is MD5 of x,y,x,y,x,y folded to 64 bits.
    Bytes x = Hex("0011223344556677"), y = Hex("8899aabbccddeeff");
    Bytes msg;
    for (int i = 0; i < 3; ++i) {
        msg.insert(msg.end(), x.begin(), x.end());
        msg.insert(msg.end(), y.begin(), y.end());
    }
    Bytes md5 = Crypt::MD5(msg);
    Bytes folded(8);
    // Folding XORs each byte of the first half of the 16-byte digest with its counterpart in the
    // second.
    for (int i = 0; i < 8; ++i) folded[i] = md5[i] ^ md5[i + 8];
    EXPECT_EQ(Crypt::HMAC64_MD5(x, y), folded);
    // Vectors computed by a separate implementation of the algorithms (Python, pow() for the DH).
    EXPECT_EQ(Crypt::HexEncode(Crypt::HMAC64(x, y)), "302de02e4e4a2bb6");
    EXPECT_EQ(Crypt::HexEncode(Crypt::HashKey(Bytes{'a', 'b', 'c'})), "8b5c880ba1179b1a");
    EXPECT_EQ(Crypt::HexEncode(Crypt::DHExchange(Le(0x0123456789abcdefull))), "81a1a7f474ea5f44");
    EXPECT_NE(Crypt::HMAC64(x, y), Crypt::HMAC64(y, x));
    // The text is hashed to 8 bytes first and goes in as the first argument, the key as the
    // second; the order matters, as the previous check shows.
    EXPECT_EQ(Crypt::HMAC_HASH(x, Bytes{'a', 'b'}), Crypt::HMAC64(Crypt::HashKey(Bytes{'a', 'b'}), x));
}

TEST(Crypt, HashesAndEncodings) {
    // Empty input is valid and yields a fixed 8-byte value.
    EXPECT_EQ(Crypt::HashKey({}), Hex("05150000A7C6674E"));
    EXPECT_EQ(Crypt::HexEncode({0x0a, 0xff}), "0aff");
    // Either letter case is accepted, and an odd last digit is dropped.
    EXPECT_EQ(Crypt::HexDecode("0AfF1"), Bytes({0x0a, 0xff}));
    EXPECT_THROW(Crypt::HexDecode("0g"), Net::FormatError);
    struct B64 {
        std::string text;
        // Whitespace between groups is skipped.
        std::string decoded;
    } good[] = {{"", ""}, {"Zg==", "f"}, {"Zm8=", "fo"}, {"Zm9v", "foo"}, {" Zm9v\r\nYmFy ", "foobar"}};
    for (auto& c : good) EXPECT_EQ(Crypt::Base64Decode(c.text), Bytes(c.decoded.begin(), c.decoded.end())) << c.text;
    // In turn: an incomplete group, too much padding, data after padding, a character outside the
    // alphabet, and padding at the start.
    for (const char* bad : {"Zg=", "Z===", "Zg==Zg==", "Zm9*", "=Zm9"})
        EXPECT_THROW(Crypt::Base64Decode(bad), Net::FormatError) << bad;
    std::string all;
    for (int i = 0; i < 256; ++i) all += char(i);
    Bytes allBytes(all.begin(), all.end());
    EXPECT_EQ(Crypt::Base64Decode(Crypt::Base64Encode(allBytes)), allBytes);
    EXPECT_EQ(Crypt::Base64Encode(Bytes{'f', 'o', 'o', 'b'}), "Zm9vYg==");
}

TEST(Crypt, PlatformDigests) {
    Bytes abc = {'a', 'b', 'c'};
    EXPECT_EQ(Crypt::HexEncode(Crypt::MD5(abc)), "900150983cd24fb0d6963f7d28e17f72");
    // The offset and count select the middle "abc" of the five bytes.
    EXPECT_EQ(Crypt::MD5(Bytes{'x', 'a', 'b', 'c', 'y'}, 1, 3), Crypt::MD5(abc));
    EXPECT_EQ(Crypt::HexEncode(Crypt::SHA1(abc)), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Crypt::HMAC_SHA1(Bytes{'k'}, abc).size(), 20u);
    EXPECT_EQ(Crypt::HMAC_MD5(Bytes{'k'}, abc).size(), 16u);
}

// The keyed digests and the key derivation give OpenSSL's numbers, for keys shorter and longer than
// a block (a longer one is hashed first) and for an empty key and message.
TEST(Crypt, KeyedDigestsAndDerivationMatchOpenSsl) {
    const std::string long100(100, 'K');
    for (const std::string& key : {std::string(), std::string("k"), std::string(64, 'q'), long100}) {
        for (const std::string& text : {std::string(), std::string("The fossil is a T. rex tail")}) {
            SCOPED_TRACE(testing::Message() << key.size() << "-byte key, " << text.size() << "-byte text");
            const Bytes k(key.begin(), key.end()), t(text.begin(), text.end());
            auto theirs = [&](const EVP_MD* md) {
                unsigned char out[EVP_MAX_MD_SIZE];
                unsigned n = 0;
                HMAC(md, key.data(), static_cast<int>(key.size()), t.data(), t.size(), out, &n);
                return Bytes(out, out + n);
            };
            EXPECT_EQ(Crypt::HMAC_SHA1(k, t), theirs(EVP_sha1()));
            EXPECT_EQ(Crypt::HMAC_MD5(k, t), theirs(EVP_md5()));
            for (unsigned iterations : {1u, 2u, 1000u}) {
                const Bytes salt = {'s', 'a', 'l', 't', 0, 1};
                Bytes want(40);
                ASSERT_EQ(PKCS5_PBKDF2_HMAC(key.data(), static_cast<int>(key.size()), salt.data(),
                                            static_cast<int>(salt.size()), static_cast<int>(iterations), EVP_sha256(),
                                            static_cast<int>(want.size()), want.data()),
                          1);
                EXPECT_EQ(platform::crypto::Pbkdf2HmacSha256(key, salt, iterations, want.size()), want) << iterations;
            }
        }
    }
}

// The comparison that checks digests and credential hashes looks at every byte.
TEST(Crypt, SameBytesComparesEveryByte) {
    const std::string base = "0123456789abcdef0123456789abcdef";
    struct Case {
        size_t at;  // the byte that differs
        size_t size;
    } cases[] = {{0, 32}, {15, 32}, {31, 32}, {7, 8}, {0, 1}};
    for (const Case& c : cases) {
        std::string other = base;
        other[c.at] ^= 1;
        EXPECT_FALSE(platform::crypto::SameBytes(base.data(), other.data(), c.size)) << c.at << " of " << c.size;
        EXPECT_TRUE(platform::crypto::SameBytes(base.data(), std::string(base).data(), c.size));
    }
    EXPECT_TRUE(platform::crypto::SameBytes(nullptr, nullptr, 0));  // the empty range an empty container gives
    std::string secret = "hunter2";
    platform::crypto::Wipe(secret);
    EXPECT_EQ(secret, std::string(7, '\0'));
}

TEST(Crypt, RandomKeyNeverXorsToZero) {
    // A uniformly random key would XOR to zero about once in 256 tries, so 2000 rounds would
    // almost surely reveal a generator without this rule.
    for (int i = 0; i < 2000; ++i) {
        Bytes k = Crypt::RandomKey();
        uint8_t x = 0;
        for (uint8_t b : k) x ^= b;
        ASSERT_NE(x, 0);
    }
}
