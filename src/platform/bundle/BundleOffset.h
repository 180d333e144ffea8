// The bundle offset rule: where a bundle's archive starts in its file, derived from its content hash.
// The packer writes a lead-in of this many filler bytes and every loader skips it; both call this one
// function so they cannot disagree.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Number of distinct offsets; every offset lies in [0, kBundleOffsetRange).
inline constexpr int kBundleOffsetRange = 1024;

// MurmurHash3's 32-bit finaliser.
uint32_t Fmix32(uint32_t h);

// `hash` is the 128-bit content hash as 32 hexadecimal digits (MD5 of the archive bytes). The 16 bytes
// are folded to 32 bits by XOR of their four little-endian words, mixed by Fmix32 and taken modulo
// 1024. Throws std::invalid_argument when `hash` is not 32 hex digits.
int BundleOffset(std::string_view hash);

// True when `hash` has the form BundleOffset accepts.
bool IsContentHash(std::string_view hash);

}  // namespace platform
