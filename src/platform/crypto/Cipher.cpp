// Triple DES EDE in ECB mode, Base64 and key clearing through OpenSSL.
#include "platform/crypto/Cipher.h"

#include "platform/crypto/Wipe.h"

#include <openssl/evp.h>

#include <memory>

namespace platform::crypto {
namespace {

// Fetched once: an explicit fetch spares the per-call lookup that EVP_des_ede_ecb() implies.
const EVP_CIPHER* DesEde() {
    static EVP_CIPHER* cipher = EVP_CIPHER_fetch(nullptr, "DES-EDE-ECB", nullptr);
    if (!cipher) throw CipherError("triple DES (DES-EDE-ECB) is not available");
    return cipher;
}

struct CtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }  // clears the key schedule too
};
using Ctx = std::unique_ptr<EVP_CIPHER_CTX, CtxFree>;

Ctx NewContext(const uint8_t* key, bool encrypt) {
    Ctx ctx(EVP_CIPHER_CTX_new());
    if (!ctx) throw CipherError("cannot create a cipher context");
    if (EVP_CipherInit_ex(ctx.get(), DesEde(), nullptr, key, nullptr, encrypt ? 1 : 0) != 1)
        throw CipherError("cannot set up triple DES");
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    return ctx;
}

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
    Ctx ctx = NewContext(key, true);
    size_t start = out.size();
    out.resize(start + plain.size() + kBlockSize);
    auto* dst = reinterpret_cast<unsigned char*>(out.data() + start);
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(plain.data()),
                         static_cast<int>(plain.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), dst + n, &tail) != 1) {
        Wipe(out.data() + start, out.size() - start);
        out.resize(start);
        throw CipherError("triple DES encryption failed");
    }
    out.resize(start + size_t(n) + size_t(tail));
}

void TripleDesEde::Decrypt(const uint8_t key[kKeySize], std::string_view cipher, std::string& out) {
    if (cipher.empty() || cipher.size() % kBlockSize != 0)
        throw CipherError("Length of the data to decrypt is invalid.");
    Ctx ctx = NewContext(key, false);
    out.resize(cipher.size() + kBlockSize);
    auto* dst = reinterpret_cast<unsigned char*>(out.data());
    int n = 0, tail = 0;
    if (EVP_CipherUpdate(ctx.get(), dst, &n, reinterpret_cast<const unsigned char*>(cipher.data()),
                         static_cast<int>(cipher.size())) != 1 ||
        EVP_CipherFinal_ex(ctx.get(), dst + n, &tail) != 1) {
        Wipe(out);
        out.clear();
        throw CipherError("Padding is invalid and cannot be removed.");
    }
    out.resize(size_t(n) + size_t(tail));
}

std::string Base64Encode(std::string_view bytes) {
    std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
    int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
    out.resize(size_t(n));
    return out;
}

std::string Base64Decode(std::string_view text) {
    static const char* kBad = "The input is not a valid Base-64 string";
    if (text.size() % 4 != 0) throw CipherError(kBad);
    size_t pad = 0;
    if (!text.empty() && text.back() == '=') pad = text[text.size() - 2] == '=' ? 2 : 1;
    for (size_t i = 0; i < text.size() - pad; ++i)
        if (Sextet(static_cast<unsigned char>(text[i])) < 0) throw CipherError(kBad);
    std::string out(text.size() / 4 * 3, '\0');
    if (text.empty()) return out;
    int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                            reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    if (n < 0) throw CipherError(kBad);
    out.resize(size_t(n) - pad);
    return out;
}

void Md5Into(std::string_view data, uint8_t out[16]) {
    static EVP_MD* md5 = EVP_MD_fetch(nullptr, "MD5", nullptr);
    if (!md5) throw CipherError("MD5 is not available");
    unsigned int len = 0;
    if (EVP_Digest(data.data(), data.size(), out, &len, md5, nullptr) != 1 || len != 16)
        throw CipherError("MD5 failed");
}

}  // namespace platform::crypto
