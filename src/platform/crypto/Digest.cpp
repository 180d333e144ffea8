#include "platform/crypto/Digest.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <stdexcept>

namespace platform::crypto {
namespace {
Bytes Digest(const EVP_MD* md, std::string_view data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    if (!EVP_Digest(data.data(), data.size(), out.data(), &len, md, nullptr)) throw std::runtime_error("digest failed");
    out.resize(len);
    return out;
}
Bytes Hmac(const EVP_MD* md, std::string_view key, std::string_view data) {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    if (!HMAC(md, key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(data.data()),
              data.size(), out.data(), &len))
        throw std::runtime_error("HMAC failed");
    out.resize(len);
    return out;
}
}  // namespace

Bytes Md5(std::string_view data) { return Digest(EVP_md5(), data); }
Bytes Sha1(std::string_view data) { return Digest(EVP_sha1(), data); }
Bytes HmacMd5(std::string_view key, std::string_view data) { return Hmac(EVP_md5(), key, data); }
Bytes HmacSha1(std::string_view key, std::string_view data) { return Hmac(EVP_sha1(), key, data); }

std::string ToHex(const Bytes& digest) {
    static const char* kHexDigits = "0123456789abcdef";
    std::string s;
    s.reserve(digest.size() * 2);
    for (uint8_t b : digest) {
        s.push_back(kHexDigits[b >> 4]);
        s.push_back(kHexDigits[b & 15]);
    }
    return s;
}

struct Md5Stream::Impl {
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
};

Md5Stream::Md5Stream() : impl_(new Impl) {
    if (!impl_->ctx || !EVP_DigestInit_ex(impl_->ctx, EVP_md5(), nullptr)) throw std::runtime_error("MD5 init failed");
}
Md5Stream::~Md5Stream() {
    EVP_MD_CTX_free(impl_->ctx);
    delete impl_;
}
void Md5Stream::Update(const void* data, size_t size) { EVP_DigestUpdate(impl_->ctx, data, size); }
Bytes Md5Stream::Final() {
    Bytes out(EVP_MAX_MD_SIZE);
    unsigned int len = 0;
    EVP_DigestFinal_ex(impl_->ctx, out.data(), &len);
    out.resize(len);
    return out;
}

}  // namespace platform::crypto
