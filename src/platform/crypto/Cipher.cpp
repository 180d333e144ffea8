// Triple DES EDE in ECB mode, Base64 and MD5 through Nettle.
#include "platform/crypto/Cipher.h"

#include <nettle/base64.h>
#include <nettle/des.h>
#include <nettle/md5.h>

#include <algorithm>

#include "platform/crypto/Wipe.h"

namespace platform::crypto {
namespace {

// The two-key form: K1 K2 K1. Weak keys are not refused (the key is the game's, and the stored data
// must open with it whatever it is).
struct Des3 {
    des3_ctx ctx{};
    // Expands the 16 key bytes to the 24 that Nettle takes by repeating the first 8 at the end.
    // The expanded copy is wiped as soon as the key schedule is made.
    explicit Des3(const uint8_t key[TripleDesEde::kKeySize]) {
        uint8_t k[DES3_KEY_SIZE];
        std::copy(key, key + 16, k);
        std::copy(key, key + 8, k + 16);
        (void)des3_set_key(&ctx, k);
        Wipe(k, sizeof k);
    }
    // The schedule is as secret as the key. Wiping it here covers the throwing paths in Decrypt as
    // well, and copying is deleted so that no second schedule is left behind.
    ~Des3() { Wipe(&ctx, sizeof ctx); }
    Des3(const Des3&) = delete;
    Des3& operator=(const Des3&) = delete;
};

// Gives the 6-bit value of a Base64 character, or -1 for any other byte, including '=' and white
// space. Base64Decode uses just the sign.
int8_t Sextet(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return int8_t(c - 'A');
    if (c >= 'a' && c <= 'z') return int8_t(c - 'a' + 26);
    if (c >= '0' && c <= '9') return int8_t(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

void TripleDesEde::Encrypt(const uint8_t key[kKeySize], std::string_view plain, std::string& out) {
    Des3 des(key);
    // PKCS#7: 1 to 8 bytes, each the count.
    const size_t pad = kBlockSize - plain.size() % kBlockSize;
    const size_t start = out.size();
    out.append(plain);
    // 13 bytes of input get three bytes of value 3, and 16 bytes get a full block of eight bytes
    // of value 8. Since padding is never absent, Decrypt can rely on the last byte being a count.
    out.append(pad, static_cast<char>(pad));
    // Taken after both appends, because they may move the string's buffer. Bytes that were in
    // `out` before `start` are not touched.
    auto* block = reinterpret_cast<uint8_t*>(out.data() + start);
    des3_encrypt(&des.ctx, plain.size() + pad, block, block);
}

void TripleDesEde::Decrypt(const uint8_t key[kKeySize], std::string_view cipher, std::string& out) {
    // Encrypt produces at least one block, so empty input is as wrong as a partial block.
    if (cipher.empty() || cipher.size() % kBlockSize != 0)
        throw CipherError("Length of the data to decrypt is invalid.");
    Des3 des(key);
    out.assign(cipher);
    auto* block = reinterpret_cast<uint8_t*>(out.data());
    des3_decrypt(&des.ctx, out.size(), block, block);
    const size_t pad = block[out.size() - 1];
    bool ok = pad >= 1 && pad <= kBlockSize;
    // Stays inside the buffer: `pad` is at most 8 here and the data is at least one block long.
    for (size_t i = 0; ok && i < pad; ++i) ok = block[out.size() - 1 - i] == pad;
    if (!ok) {
        // Wiped before clear(), which would merely set the length to 0 and leave the decrypted
        // bytes in memory.
        Wipe(out);
        out.clear();
        throw CipherError("Padding is invalid and cannot be removed.");
    }
    out.resize(out.size() - pad);
}

std::string Base64Encode(std::string_view bytes) {
    std::string out(BASE64_ENCODE_RAW_LENGTH(bytes.size()), '\0');
    base64_encode_raw(out.data(), bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    return out;
}

std::string Base64Decode(std::string_view text) {
    static const char* kBad = "The input is not a valid Base-64 string";
    if (text.size() % 4 != 0) throw CipherError(kBad);
    size_t pad = 0;
    // A non-empty text has at least 4 characters at this point, so looking at the second last is
    // within bounds.
    if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    // Nettle's decoder skips white space, so it is refused here first. A misplaced '=' fails too:
    // in "A===" two are counted as padding and the one at index 1 is rejected.
    for (size_t i = 0; i < text.size() - pad; ++i)
        if (Sextet(static_cast<unsigned char>(text[i])) < 0) throw CipherError(kBad);
    std::string out(BASE64_DECODE_LENGTH(text.size()), '\0');
    base64_decode_ctx ctx;
    base64_decode_init(&ctx);
    size_t n = out.size();
    if (!base64_decode_update(&ctx, &n, reinterpret_cast<uint8_t*>(out.data()), text.size(), text.data()) ||
        !base64_decode_final(&ctx))
        throw CipherError(kBad);
    // The buffer was sized by an upper bound. For "QQ==" it is 3 bytes, of which 1 is written.
    out.resize(n);
    return out;
}

void Md5Into(std::string_view data, uint8_t out[16]) {
    md5_ctx ctx;
    md5_init(&ctx);
    md5_update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
    md5_digest(&ctx, MD5_DIGEST_SIZE, out);
}

}  // namespace platform::crypto
