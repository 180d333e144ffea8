// The bundle offset rule, checked against a fold written independently of the one in the library.
#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>

#include "platform/bundle/BundleOffset.h"
#include "platform/crypto/Digest.h"

namespace {

// Reference: reinterpret the raw digest as four little-endian words (the machine is little-endian),
// then the MurmurHash3 finaliser as published.
int ReferenceOffset(const platform::crypto::Bytes& digest) {
    uint32_t w[4];
    std::memcpy(w, digest.data(), 16);
    uint32_t h = w[0] ^ w[1] ^ w[2] ^ w[3];
    h ^= h >> 16;
    h *= 0x85ebca6b;
    h ^= h >> 13;
    h *= 0xc2b2ae35;
    h ^= h >> 16;
    return static_cast<int>(h % 1024);
}

TEST(BundleOffset, KnownVectors) {
    struct Case {
        const char* hash;
        int offset;
    };
    // Values computed outside this code base (fold 0x3b75655e -> fmix 0x89cc8fe3, and so on).
    const Case cases[] = {
        {"d41d8cd98f00b204e9800998ecf8427e", 995},  // MD5 of the empty string
        {"9ecb40bc64a50099a9972f0846f0d813", 415},  // MD5 of "larkmoor"
        {"00000000000000000000000000000000", 0},
        {"D41D8CD98F00B204E9800998ECF8427E", 995},  // upper-case digits read the same
    };
    for (const auto& c : cases) EXPECT_EQ(platform::BundleOffset(c.hash), c.offset) << c.hash;
}

TEST(BundleOffset, MatchesReferenceAndStaysInRange) {
    for (int i = 0; i < 2000; ++i) {
        auto digest = platform::crypto::Md5("bundle " + std::to_string(i));
        int got = platform::BundleOffset(platform::crypto::ToHex(digest));
        ASSERT_EQ(got, ReferenceOffset(digest)) << i;
        ASSERT_GE(got, 0);
        ASSERT_LT(got, 1024);
    }
}

TEST(BundleOffset, RejectsMalformedHashes) {
    for (const char* bad : {"", "d41d8cd98f00b204e9800998ecf8427", "d41d8cd98f00b204e9800998ecf8427e0",
                            "g41d8cd98f00b204e9800998ecf8427e", "d41d8cd98f00b204 9800998ecf8427e"}) {
        EXPECT_THROW(platform::BundleOffset(bad), std::invalid_argument) << bad;
        EXPECT_FALSE(platform::IsContentHash(bad)) << bad;
    }
}

}  // namespace
