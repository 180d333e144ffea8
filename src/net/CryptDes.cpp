// Single DES (FIPS 46-3) in ECB mode with the 80-hex padding of the login token. Table driven: the
// S-boxes with the P permutation folded in, on halves kept rotated left by one bit.
#include <array>
#include <cstring>
#include <string>

#include "net/Crypt.h"

namespace Net {
namespace {

// Each box is stored row by row, four rows of 16 values, so an entry is found at row * 16 +
// column.
constexpr uint8_t kSBoxes[8][64] = {
    {14, 4,  13, 1, 2,  15, 11, 8, 3, 10, 6, 12, 5,  9,  0,  7,  0,  15, 7,  4,  14, 2,
     13, 1,  10, 6, 12, 11, 9,  5, 3, 8,  4, 1,  14, 8,  13, 6,  2,  11, 15, 12, 9,  7,
     3,  10, 5,  0, 15, 12, 8,  2, 4, 9,  1, 7,  5,  11, 3,  14, 10, 0,  6,  13},
    {15, 1,  8, 14, 6,  11, 3,  4, 9, 7, 2,  13, 12, 0, 5, 10, 3,  13, 4,  7, 15, 2,  8, 14, 12, 0, 1, 10, 6, 9, 11, 5,
     0,  14, 7, 11, 10, 4,  13, 1, 5, 8, 12, 6,  9,  3, 2, 15, 13, 8,  10, 1, 3,  15, 4, 2,  11, 6, 7, 12, 0, 5, 14, 9},
    {10, 0,  9,  14, 6, 3,  15, 5,  1,  13, 12, 7, 11, 4,  2,  8,  13, 7, 0,  9, 3, 4,
     6,  10, 2,  8,  5, 14, 12, 11, 15, 1,  13, 6, 4,  9,  8,  15, 3,  0, 11, 1, 2, 12,
     5,  10, 14, 7,  1, 10, 13, 0,  6,  9,  8,  7, 4,  15, 14, 3,  11, 5, 2,  12},
    {7, 13, 14, 3, 0, 6,  9, 10, 1,  2, 8,  5, 11, 12, 4,  15, 13, 8,  11, 5, 6, 15,
     0, 3,  4,  7, 2, 12, 1, 10, 14, 9, 10, 6, 9,  0,  12, 11, 7,  13, 15, 1, 3, 14,
     5, 2,  8,  4, 3, 15, 0, 6,  10, 1, 13, 8, 9,  4,  5,  11, 12, 7,  2,  14},
    {2,  12, 4, 1,  7,  10, 11, 6, 8, 5,  3, 15, 13, 0,  14, 9,  14, 11, 2,  12, 4,  7,
     13, 1,  5, 0,  15, 10, 3,  9, 8, 6,  4, 2,  1,  11, 10, 13, 7,  8,  15, 9,  12, 5,
     6,  3,  0, 14, 11, 8,  12, 7, 1, 14, 2, 13, 6,  15, 0,  9,  10, 4,  5,  3},
    {12, 1,  10, 15, 9,  2,  6, 8,  0, 13, 3,  4,  14, 7,  5, 11, 10, 15, 4, 2, 7, 12,
     9,  5,  6,  1,  13, 14, 0, 11, 3, 8,  9,  14, 15, 5,  2, 8,  12, 3,  7, 0, 4, 10,
     1,  13, 11, 6,  4,  3,  2, 12, 9, 5,  15, 10, 11, 14, 1, 7,  6,  0,  8, 13},
    {4, 11, 2,  14, 15, 0, 8, 13, 3,  12, 9, 7, 5, 10, 6, 1, 13, 0,  11, 7, 4, 9, 1,  10, 14, 3, 5, 12, 2,  15, 8, 6,
     1, 4,  11, 13, 12, 3, 7, 14, 10, 15, 6, 8, 0, 5,  9, 2, 6,  11, 13, 8, 1, 4, 10, 7,  9,  5, 0, 15, 14, 2,  3, 12},
    {13, 2, 8, 4, 6,  15, 11, 1, 10, 9,  3,  14, 5, 0, 12, 7, 1, 15, 13, 8, 10, 3, 7,  4,  12, 5, 6, 11, 0, 14, 9, 2, 7,
     11, 4, 1, 9, 12, 14, 2,  0, 6,  10, 13, 15, 3, 5, 8,  2, 1, 14, 7,  4, 10, 8, 13, 15, 12, 9, 0, 3,  5, 6,  11}};

// Entry i names the input bit that becomes output bit i + 1. Bits are counted from 1 at the most
// significant end, here and in the two key tables, so the first output bit comes from input bit
// 16.
constexpr uint8_t kPermP[32] = {16, 7, 20, 21, 29, 12, 28, 17, 1,  15, 23, 26, 5,  18, 31, 10,
                                2,  8, 24, 14, 32, 27, 3,  9,  19, 13, 30, 6,  22, 11, 4,  25};
// Multiples of 8 do not occur here, so the lowest bit of each key byte (the parity bit) is
// ignored: keys differing only in those bits encrypt alike.
constexpr uint8_t kPc1[56] = {57, 49, 41, 33, 25, 17, 9,  1,  58, 50, 42, 34, 26, 18, 10, 2,  59, 51, 43,
                              35, 27, 19, 11, 3,  60, 52, 44, 36, 63, 55, 47, 39, 31, 23, 15, 7,  62, 54,
                              46, 38, 30, 22, 14, 6,  61, 53, 45, 37, 29, 21, 13, 5,  28, 20, 12, 4};
// The first 24 entries draw on the C half (1..28) and the last 24 on the D half (29..56).
constexpr uint8_t kPc2[48] = {14, 17, 11, 24, 1,  5,  3,  28, 15, 6,  21, 10, 23, 19, 12, 4,
                              26, 8,  16, 7,  27, 20, 13, 2,  41, 52, 31, 37, 47, 55, 30, 40,
                              51, 45, 33, 48, 44, 49, 39, 56, 34, 53, 46, 42, 50, 36, 29, 32};
// The shifts add up to 28, the width of a half, so both halves are back at their starting position
// after the last round.
constexpr int kShifts[16] = {1, 1, 2, 2, 2, 2, 2, 2, 1, 2, 2, 2, 2, 2, 2, 1};

constexpr uint32_t Rotl(uint32_t x, int c) { return (x << c) | (x >> (32 - c)); }

// kSpBoxes[j][x]: S-box j+1 of the six input bits x (row from the outer bits), its nibble put in place,
// passed through P and rotated left by one to match the rotated halves.
constexpr std::array<std::array<uint32_t, 64>, 8> MakeSpBoxes() {
    std::array<std::array<uint32_t, 64>, 8> sb{};
    for (int j = 0; j < 8; ++j)
        for (int x = 0; x < 64; ++x) {
            // The outer two of the six bits form the row and the inner four the column. x = 43
            // (101011) gives row 3 and column 5; in the first box that entry is 9, which the shift
            // below turns into 0x90000000.
            int row = ((x >> 4) & 2) | (x & 1);
            int col = (x >> 1) & 15;
            uint32_t nibble = kSBoxes[j][row * 16 + col];
            uint32_t in = nibble << (28 - 4 * j);  // bit 1 (MSB) is position 1
            uint32_t out = 0;
            // Applies P to the lone nibble. The boxes fill separate nibbles, so their permuted
            // outputs never overlap and a round can combine them with XOR.
            for (int i = 0; i < 32; ++i)
                if (in & (0x80000000u >> (kPermP[i] - 1))) out |= 0x80000000u >> i;
            sb[j][x] = Rotl(out, 1);
        }
    return sb;
}
// Built at compile time, so the table needs no initialisation at startup and cannot be used before
// it is ready.
constexpr auto kSpBoxes = MakeSpBoxes();

// Big-endian, because DES counts bits from the most significant bit of the first byte.
inline uint32_t GET_UINT32(const uint8_t* b) {
    return uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | uint32_t(b[3]);
}
inline void PUT_UINT32(uint32_t v, uint8_t* b) {
    b[0] = uint8_t(v >> 24);
    b[1] = uint8_t(v >> 16);
    b[2] = uint8_t(v >> 8);
    b[3] = uint8_t(v);
}

// 16 rounds of two words each: first the even S-box groups (2, 4, 6, 8), then the odd ones.
struct KeySchedule {
    uint32_t sk[32];
};

// Derives the 16 round keys. The key is permuted into two 28-bit halves, which rotate a little
// further each round, and 48 bits are picked from them each time.
void des_main_ks(KeySchedule& ks, const uint8_t key[8]) {
    uint64_t k = 0;
    for (int i = 0; i < 8; ++i) k = k << 8 | key[i];
    uint64_t cd = 0;  // 56 bits, kPc1 bit 1 as the highest
    // Table position p counts from the top, so the bit is reached by shifting right by 64 - p:
    // position 57 needs a shift of 7. The selection by kPc2 below does the same with a width of
    // 56.
    for (int i = 0; i < 56; ++i) cd = cd << 1 | ((k >> (64 - kPc1[i])) & 1);
    uint32_t c = uint32_t(cd >> 28) & 0x0FFFFFFF, d = uint32_t(cd) & 0x0FFFFFFF;
    for (int round = 0; round < 16; ++round) {
        // The rotations accumulate from round to round, so the rounds have to be generated in
        // ascending order. The mask drops the bit that leaves the 28-bit half.
        for (int s = 0; s < kShifts[round]; ++s) {
            c = ((c << 1) | (c >> 27)) & 0x0FFFFFFF;
            d = ((d << 1) | (d >> 27)) & 0x0FFFFFFF;
        }
        uint64_t joined = uint64_t(c) << 28 | d;
        uint64_t sub = 0;  // 48 bits
        for (int i = 0; i < 48; ++i) sub = sub << 1 | ((joined >> (56 - kPc2[i])) & 1);
        uint32_t g[8];
        // g[j] is the 6-bit key group for S-box j + 1. Each group gets a byte of its own in the
        // two words below, at the shifts 24, 16, 8 and 0 where DES_ROUND looks for it; the packing
        // and the macro must change together.
        for (int j = 0; j < 8; ++j) g[j] = uint32_t(sub >> (42 - 6 * j)) & 0x3F;
        // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): indices below 32
        ks.sk[2 * round] = g[1] << 24 | g[3] << 16 | g[5] << 8 | g[7];
        ks.sk[2 * round + 1] = g[0] << 24 | g[2] << 16 | g[4] << 8 | g[6];
    }
}

// Decryption is the same cipher with the round keys in reverse order. The two words of a round
// keep their order, so words 30 and 31 become 0 and 1. Pass a null dec when only encryption is
// needed.
void des_key(KeySchedule& enc, KeySchedule* dec, const uint8_t key[8]) {
    des_main_ks(enc, key);
    if (dec)
        for (int i = 0; i < 16; ++i) {
            // NOLINTNEXTLINE(bugprone-implicit-widening-of-multiplication-result): indices below 32
            dec->sk[2 * i] = enc.sk[30 - 2 * i];
            dec->sk[2 * i + 1] = enc.sk[31 - 2 * i];
        }
}

// The round macros assign to the variables they are given: parenthesising them changes nothing.
// NOLINTBEGIN(bugprone-macro-parentheses)
#define DES_IP(X, Y)                      \
    do {                                  \
        uint32_t T;                       \
        T = ((X >> 4) ^ Y) & 0x0F0F0F0F;  \
        Y ^= T;                           \
        X ^= (T << 4);                    \
        T = ((X >> 16) ^ Y) & 0x0000FFFF; \
        Y ^= T;                           \
        X ^= (T << 16);                   \
        T = ((Y >> 2) ^ X) & 0x33333333;  \
        X ^= T;                           \
        Y ^= (T << 2);                    \
        T = ((Y >> 8) ^ X) & 0x00FF00FF;  \
        X ^= T;                           \
        Y ^= (T << 8);                    \
        Y = Rotl(Y, 1);                   \
        T = (X ^ Y) & 0xAAAAAAAA;         \
        Y ^= T;                           \
        X ^= T;                           \
        X = Rotl(X, 1);                   \
    } while (0)

// Undoes DES_IP by running its steps in reverse order; Rotl by 31 takes back the rotation by one.
// A change to one of the two macros needs the mirrored change in the other.
#define DES_FP(X, Y)                      \
    do {                                  \
        uint32_t T;                       \
        X = Rotl(X, 31);                  \
        T = (X ^ Y) & 0xAAAAAAAA;         \
        X ^= T;                           \
        Y ^= T;                           \
        Y = Rotl(Y, 31);                  \
        T = ((Y >> 8) ^ X) & 0x00FF00FF;  \
        X ^= T;                           \
        Y ^= (T << 8);                    \
        T = ((Y >> 2) ^ X) & 0x33333333;  \
        X ^= T;                           \
        Y ^= (T << 2);                    \
        T = ((X >> 16) ^ Y) & 0x0000FFFF; \
        Y ^= T;                           \
        X ^= (T << 16);                   \
        T = ((X >> 4) ^ Y) & 0x0F0F0F0F;  \
        Y ^= T;                           \
        X ^= (T << 4);                    \
    } while (0)

// Performs one round: Y ^= f(X), taking two key words through the caller's SK pointer. With X
// rotated left by one, the inputs of the even S-boxes already sit in the low six bits of each
// byte, the overlapping neighbour bits included. Rotating by 28 more lines up the odd ones, so no
// separate expansion to 48 bits is needed.
#define DES_ROUND(X, Y)                                                                             \
    do {                                                                                            \
        uint32_t T = *SK++ ^ X;                                                                     \
        Y ^= kSpBoxes[7][T & 0x3F] ^ kSpBoxes[5][(T >> 8) & 0x3F] ^ kSpBoxes[3][(T >> 16) & 0x3F] ^ \
             kSpBoxes[1][(T >> 24) & 0x3F];                                                         \
        T = *SK++ ^ Rotl(X, 28);                                                                    \
        Y ^= kSpBoxes[6][T & 0x3F] ^ kSpBoxes[4][(T >> 8) & 0x3F] ^ kSpBoxes[2][(T >> 16) & 0x3F] ^ \
             kSpBoxes[0][(T >> 24) & 0x3F];                                                         \
    } while (0)
// NOLINTEND(bugprone-macro-parentheses)

inline void des_crypt(const KeySchedule& ks, const uint8_t in[8], uint8_t out[8]) {
    // DES_ROUND advances this pointer, and the 16 rounds below use up exactly the 32 words.
    const uint32_t* SK = ks.sk;
    // The input block is read completely before anything is written, so in and out may be the same
    // block.
    uint32_t X = GET_UINT32(in), Y = GET_UINT32(in + 4);
    DES_IP(X, Y);
    for (int i = 0; i < 8; ++i) {
        // Swapping the arguments takes the place of exchanging the halves after each round.
        DES_ROUND(Y, X);
        DES_ROUND(X, Y);
    }
    // DES ends with the halves exchanged, hence Y before X here and in the output.
    DES_FP(Y, X);
    PUT_UINT32(Y, out);
    PUT_UINT32(X, out + 4);
}

void CheckKey(const Bytes& key) {
    if (key.size() != 8)
        throw std::invalid_argument("Invalid key size " + std::to_string(key.size()) + ", need 8 bytes");
}

}  // namespace

// Encrypts the whole blocks, then one more block with the remaining bytes and the padding. out
// needs room for (n / 8 + 1) * 8 bytes: 13 bytes become 16, and 8 bytes also become 16, because
// padding is added even to a full block.
size_t Crypt::DesEncode(const uint8_t key[8], const uint8_t* text, size_t n, uint8_t* out) {
    KeySchedule ks;
    des_key(ks, nullptr, key);
    size_t full = n / 8 * 8;
    for (size_t i = 0; i < full; i += 8) des_crypt(ks, text + i, out + i);
    uint8_t tail[8] = {0};
    // Skipped when nothing is left over, so empty input, whose pointer may be null, is never
    // passed to memcpy.
    if (n > full) std::memcpy(tail, text + full, n - full);
    // n - full lies in 0..7, so the marker fits in the block; the bytes after it are already zero.
    tail[n - full] = 0x80;
    des_crypt(ks, tail, out + full);
    return full + 8;
}

// Decrypts n bytes into out, padding included, and returns the length without it. out must hold n
// bytes, and it has already been written when bad padding raises the exception.
size_t Crypt::DesDecode(const uint8_t key[8], const uint8_t* text, size_t n, uint8_t* out) {
    if (n == 0 || n % 8 != 0) throw std::invalid_argument("Invalid des crypt text length " + std::to_string(n));
    KeySchedule enc, dec;
    des_key(enc, &dec, key);
    for (size_t i = 0; i < n; i += 8) des_crypt(dec, text + i, out + i);
    // Counts the bytes to cut off, the 0x80 marker included. If 16 bytes end in 80 00 00, the
    // count reaches 3 and 13 is returned. The search stays within the last block, since the
    // padding is 1 to 8 bytes long.
    size_t padding = 1;
    for (size_t i = n - 1;; --i) {
        if (out[i] == 0x80) break;
        if (out[i] != 0 || padding >= 8) throw std::invalid_argument("Invalid des crypt text");
        ++padding;
        if (i == n - 8) throw std::invalid_argument("Invalid des crypt text");
    }
    return n - padding;
}

Bytes Crypt::DesEncode(const Bytes& key, const Bytes& text) {
    CheckKey(key);
    // Leaves room for the 1 to 8 padding bytes, so the ciphertext is longer than the text even
    // when that is empty.
    Bytes out((text.size() / 8 + 1) * 8);
    DesEncode(key.data(), text.data(), text.size(), out.data());
    return out;
}

int Crypt::DesDecode(const Bytes& key, const Bytes& text, Bytes& output) {
    CheckKey(key);
    if (text.empty() || text.size() % 8 != 0)
        throw std::invalid_argument("Invalid des crypt text length " + std::to_string(text.size()));
    // Compared with the ciphertext length, not the shorter plaintext, because the raw form writes
    // the padding too. Bytes of output past the returned length hold that padding, not text.
    if (output.size() < text.size()) throw std::invalid_argument("Output shorter than the des crypt text");
    return static_cast<int>(DesDecode(key.data(), text.data(), text.size(), output.data()));
}

Bytes Crypt::DesDecode(const Bytes& key, const Bytes& text) {
    // The scratch buffer matches the ciphertext length, as the overload above requires, and is
    // then trimmed to the plaintext.
    Bytes scratch(text.size());
    int n = DesDecode(key, text, scratch);
    scratch.resize(static_cast<size_t>(n));
    return scratch;
}

}  // namespace Net
