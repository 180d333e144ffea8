// The bundle offset rule: where the archive starts, derived from the content hash.
#include "platform/bundle/BundleOffset.h"

#include <stdexcept>
#include <string>

namespace platform {
namespace {
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

// The finalizer of MurmurHash3; changing a shift or constant would move the computed offsets.
uint32_t Fmix32(uint32_t h) {
    h ^= h >> 16;
    h *= 0x85ebca6bu;
    h ^= h >> 13;
    h *= 0xc2b2ae35u;
    h ^= h >> 16;
    return h;
}

bool IsContentHash(std::string_view hash) {
    if (hash.size() != 32) return false;
    for (char c : hash)
        if (HexValue(c) < 0) return false;
    return true;
}

int BundleOffset(std::string_view hash) {
    if (!IsContentHash(hash))
        throw std::invalid_argument("not a content hash (32 hex digits): \"" + std::string(hash) + "\"");
    uint32_t folded = 0;
    for (int word = 0; word < 4; ++word) {
        uint32_t w = 0;
        for (int b = 0; b < 4; ++b) {
            size_t at = static_cast<size_t>(word * 4 + b) * 2;
            uint32_t byte = static_cast<uint32_t>(HexValue(hash[at]) * 16 + HexValue(hash[at + 1]));
            // The first byte lands lowest: digits "0a1b2c3d" give 0x3d2c1b0a.
            w |= byte << (8 * b);
        }
        folded ^= w;
    }
    return static_cast<int>(Fmix32(folded) % kBundleOffsetRange);
}

}  // namespace platform
