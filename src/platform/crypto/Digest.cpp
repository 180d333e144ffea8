// MD5, SHA-1 and their HMACs through Nettle.
#include "platform/crypto/Digest.h"

#include <nettle/hmac.h>
#include <nettle/md5.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha1.h>
#include <sys/random.h>

#include <cerrno>
#include <stdexcept>

namespace platform::crypto {
namespace {
// Computes digests, keyed hashes, derived keys and random bytes, and returns them as byte vectors.
// The one-shot functions pass Nettle's routines for one algorithm to Hash or Hmac, which run them
// in order on a context on the stack; `kSize` sets both the result's length and the number of
// bytes Nettle writes. Md5Stream runs the same init, update and digest steps across separate
// calls, with its context on the heap between them. ToHex turns any of these results into text.
template <typename Ctx, size_t kSize>
Bytes Hash(void (*init)(Ctx*), void (*update)(Ctx*, size_t, const uint8_t*), void (*digest)(Ctx*, size_t, uint8_t*),
           std::string_view data) {
    Ctx ctx;
    init(&ctx);
    update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
    Bytes out(kSize);
    digest(&ctx, kSize, out.data());
    return out;
}
// Like Hash, but the context starts from the key, which may have any length: HMAC hashes a key
// longer than the block first.
template <typename Ctx, size_t kSize>
Bytes Hmac(void (*setKey)(Ctx*, size_t, const uint8_t*), void (*update)(Ctx*, size_t, const uint8_t*),
           void (*digest)(Ctx*, size_t, uint8_t*), std::string_view key, std::string_view data) {
    Ctx ctx;
    setKey(&ctx, key.size(), reinterpret_cast<const uint8_t*>(key.data()));
    update(&ctx, data.size(), reinterpret_cast<const uint8_t*>(data.data()));
    Bytes out(kSize);
    digest(&ctx, kSize, out.data());
    return out;
}
}  // namespace

Bytes Md5(std::string_view data) { return Hash<md5_ctx, MD5_DIGEST_SIZE>(md5_init, md5_update, md5_digest, data); }
Bytes Sha1(std::string_view data) {
    return Hash<sha1_ctx, SHA1_DIGEST_SIZE>(sha1_init, sha1_update, sha1_digest, data);
}
Bytes HmacMd5(std::string_view key, std::string_view data) {
    return Hmac<hmac_md5_ctx, MD5_DIGEST_SIZE>(hmac_md5_set_key, hmac_md5_update, hmac_md5_digest, key, data);
}
Bytes HmacSha1(std::string_view key, std::string_view data) {
    return Hmac<hmac_sha1_ctx, SHA1_DIGEST_SIZE>(hmac_sha1_set_key, hmac_sha1_update, hmac_sha1_digest, key, data);
}
Bytes Pbkdf2HmacSha256(std::string_view password, const Bytes& salt, unsigned iterations, size_t size) {
    Bytes out(size);
    pbkdf2_hmac_sha256(password.size(), reinterpret_cast<const uint8_t*>(password.data()), iterations, salt.size(),
                       salt.data(), out.size(), out.data());
    return out;
}

Bytes RandomBytes(size_t n) {
    Bytes out(n);
    // getrandom may deliver fewer bytes than asked for, so the loop continues after those already
    // filled. With `n` = 0 it does not run and the result is empty.
    for (size_t done = 0; done < n;) {
        ssize_t got = ::getrandom(out.data() + done, n - done, 0);
        if (got < 0) {
            // A signal arrived before any byte was delivered; `done` is unchanged and the same
            // request is made again.
            if (errno == EINTR) continue;
            throw std::runtime_error("random generator failed");
        }
        done += static_cast<size_t>(got);
    }
    return out;
}

std::string ToHex(const Bytes& digest) {
    static const char* kHexDigits = "0123456789abcdef";
    std::string s;
    s.reserve(digest.size() * 2);
    for (uint8_t b : digest) {
        // The high half comes first, so 0x3a becomes "3a" and each byte gives exactly two digits.
        s.push_back(kHexDigits[b >> 4]);
        s.push_back(kHexDigits[b & 15]);
    }
    return s;
}

// Defined here so that Digest.h does not need Nettle's headers.
struct Md5Stream::Impl {
    md5_ctx ctx;
};

Md5Stream::Md5Stream() : impl_(new Impl) { md5_init(&impl_->ctx); }
Md5Stream::~Md5Stream() { delete impl_; }
void Md5Stream::Update(const void* data, size_t size) {
    md5_update(&impl_->ctx, size, static_cast<const uint8_t*>(data));
}
// md5_digest also resets the context, so the object is ready for a new message afterwards. A
// second call without an Update in between gives the MD5 of empty input, not the same digest
// again.
Bytes Md5Stream::Final() {
    Bytes out(MD5_DIGEST_SIZE);
    md5_digest(&impl_->ctx, out.size(), out.data());
    return out;
}

}  // namespace platform::crypto
