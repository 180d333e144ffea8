// The sproto wire format at byte level: the slots and data entries of one encoded struct, a writer
// for whole structs, and zero packing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sproto {

// Every integer on the wire is little-endian.
inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t ReadU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}
inline uint64_t ReadU64(const uint8_t* p) {
    return static_cast<uint64_t>(ReadU32(p)) | (static_cast<uint64_t>(ReadU32(p + 4)) << 32);
}
inline void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void WriteU64(uint8_t* p, uint64_t v) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Largest integer that travels in a field slot, and the most tags one skip slot can cover.
constexpr int64_t kMaxSlotValue = 0x7ffe;
constexpr uint32_t kMaxSkip = 0x8000;

// One field of an encoded struct: a small value held in its slot, or a data entry.
struct WireField {
    uint32_t tag = 0;
    bool inSlot = false;
    uint32_t slotValue = 0;         // n/2 - 1, when inSlot
    const uint8_t* data = nullptr;  // the data entry's bytes, when !inSlot
    uint32_t size = 0;
};

// Walks the fields of one encoded struct in tag order. Every read is bounds-checked and a damaged
// struct gives an error text instead of a throw: the reader is trivially destructible and throws
// nothing, so it may sit on frames that a Lua error unwinds.
class StructReader {
public:
    // nullptr on success, else a static text saying what is wrong.
    const char* Open(const uint8_t* data, size_t size);
    // Sets `more` to false at the end; nullptr on success, else the error text.
    const char* Next(WireField& out, bool& more);
    // Header, slots and every data entry walked so far; the struct's length after the last Next.
    size_t Used() const { return dataPos_; }

private:
    const uint8_t* base_ = nullptr;
    size_t size_ = 0;
    size_t slotPos_ = 0;
    uint32_t slotsLeft_ = 0;
    size_t dataPos_ = 0;
    uint64_t tag_ = 0;
};

// Builds one struct from values given in ascending tag order (the schema writer and tools use it;
// the Lua encoder writes straight into its buffer).
class StructWriter {
public:
    void Integer(uint32_t tag, int64_t value);
    void Boolean(uint32_t tag, bool value);
    // A data entry holding `bytes` as they are: a string, an encoded struct, an encoded array.
    void Data(uint32_t tag, std::string_view bytes);
    std::string Finish() const;

    // The data-entry body of an array of strings or structs: each element as a length and its bytes.
    static std::string Elements(const std::vector<std::string>& elements);

private:
    struct Entry {
        uint32_t tag;
        bool inSlot;
        uint16_t slot;
        std::string data;
    };
    void Add(Entry e);
    std::vector<Entry> entries_;
};

// Zero packing: each 8-byte word (the input is padded with zeros) becomes a bit mask of its
// non-zero bytes and those bytes; 0xff and a count N start N+1 raw words. Pack appends to `out`.
void Pack(const uint8_t* data, size_t size, std::string& out);
// Appends the unpacked bytes to `out`; nullptr on success, else the error text.
const char* Unpack(const uint8_t* data, size_t size, std::string& out);
// The two halves of Unpack: the unpacked length (checking the whole input), then the bytes into a
// buffer of that length, for callers that own their buffer.
const char* UnpackedSize(const uint8_t* data, size_t size, size_t& unpacked);
void UnpackInto(const uint8_t* data, size_t size, uint8_t* out);

}  // namespace platform::sproto
