// Reading and writing the slots and data entries of a struct, and zero packing.
#include "platform/sproto/Wire.h"

#include <cstring>
#include <stdexcept>

namespace platform::sproto {

// Both directions of the sproto struct layout: a 16-bit slot count, the 16-bit slots, then the
// data entries that the zero slots stand for, in the same order. Open must succeed before Next is
// called; Next moves one cursor through the slots and another through the data entries, so the two
// stay in step. StructWriter collects entries and lays them out only in Finish. Pack and Unpack
// work on whole buffers and know nothing of structs. Damaged input comes back as an error text,
// while misuse of the writer throws.
const char* StructReader::Open(const uint8_t* data, size_t size) {
    base_ = data;
    size_ = size;
    if (size < 2) return "message too short for its header";
    slotsLeft_ = ReadU16(data);
    slotPos_ = 2;
    size_t slotBytes = 2 * static_cast<size_t>(slotsLeft_);
    // Subtracting from `size` cannot wrap here, because sizes below 2 have already returned.
    if (size - 2 < slotBytes) return "field slots run past the end of the message";
    dataPos_ = 2 + slotBytes;
    tag_ = 0;
    return nullptr;
}

const char* StructReader::Next(WireField& out, bool& more) {
    while (slotsLeft_ > 0) {
        uint16_t n = ReadU16(base_ + slotPos_);
        slotPos_ += 2;
        --slotsLeft_;
        // Odd slots carry no field. Example: n = 3 moves the tag on by 2, and n = 0xffff by
        // 0x8000.
        if (n & 1) {  // a skip over (n+1)/2 tags
            tag_ += (static_cast<uint64_t>(n) + 1) / 2;
            continue;
        }
        if (tag_ > UINT32_MAX) return "field tag out of range";
        out.tag = static_cast<uint32_t>(tag_);
        ++tag_;
        // An even slot holds its value doubled and shifted by one, so n = 12 gives 5 and n = 2
        // gives 0. That leaves n = 0 free to mean that the value is the next data entry.
        if (n != 0) {
            out.inSlot = true;
            out.slotValue = n / 2u - 1u;
            out.data = nullptr;
            out.size = 0;
        } else {
            // dataPos_ never passes size_, so the subtraction cannot wrap. Adding a length taken
            // from the message to dataPos_ would not have that guarantee on every size_t width.
            if (size_ - dataPos_ < 4) return "data entry length runs past the end of the message";
            uint32_t len = ReadU32(base_ + dataPos_);
            dataPos_ += 4;
            if (size_ - dataPos_ < len) return "data entry runs past the end of the message";
            out.inSlot = false;
            out.slotValue = 0;
            // Points into the buffer given to Open, so the field is valid only as long as that
            // buffer is.
            out.data = base_ + dataPos_;
            out.size = len;
            dataPos_ += len;
        }
        more = true;
        return nullptr;
    }
    more = false;
    return nullptr;
}

void StructWriter::Add(Entry e) {
    // Equal tags are refused too: Finish computes tag - last - 1 as an unsigned gap, which would
    // become huge for a repeated or falling tag.
    if (!entries_.empty() && entries_.back().tag >= e.tag)
        throw std::logic_error("struct fields must be written in ascending tag order");
    entries_.push_back(std::move(e));
}

void StructWriter::Integer(uint32_t tag, int64_t value) {
    // 5 becomes slot 12, and the limit 0x7ffe becomes 0xfffe, the largest even 16-bit value.
    // Negative numbers always take a data entry.
    if (value >= 0 && value <= kMaxSlotValue) {
        Add({tag, true, static_cast<uint16_t>((value + 1) * 2), {}});
        return;
    }
    std::string bytes;
    // The entry's length, 4 or 8, is the only mark of the integer's width. -1 fits in four bytes,
    // all 0xff.
    if (value >= INT32_MIN && value <= INT32_MAX) {
        bytes.resize(4);
        WriteU32(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint32_t>(value));
    } else {
        bytes.resize(8);
        WriteU64(reinterpret_cast<uint8_t*>(bytes.data()), static_cast<uint64_t>(value));
    }
    Add({tag, false, 0, std::move(bytes)});
}

// The same slots that Integer writes for 0 and 1.
void StructWriter::Boolean(uint32_t tag, bool value) { Add({tag, true, static_cast<uint16_t>(value ? 4 : 2), {}}); }

void StructWriter::Data(uint32_t tag, std::string_view bytes) { Add({tag, false, 0, std::string(bytes)}); }

std::string StructWriter::Finish() const {
    std::vector<uint16_t> slots;
    // Starting at -1 makes the gap before tag 0 come out as 0.
    int64_t last = -1;
    for (const Entry& e : entries_) {
        uint64_t gap = static_cast<uint64_t>(static_cast<int64_t>(e.tag) - last - 1);
        while (gap > 0) {
            // Tags 0 and 3 leave a gap of 2, written as one skip slot 3. A gap above 0x8000 needs
            // several slots, since 0x8000 already gives 0xffff.
            uint32_t k = gap > kMaxSkip ? kMaxSkip : static_cast<uint32_t>(gap);
            slots.push_back(static_cast<uint16_t>(2 * k - 1));
            gap -= k;
        }
        slots.push_back(e.inSlot ? e.slot : 0);
        last = e.tag;
    }
    if (slots.size() > 0xffff) throw std::length_error("too many field slots in one struct");
    std::string out(2 + 2 * slots.size(), '\0');
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    WriteU16(p, static_cast<uint16_t>(slots.size()));
    for (size_t i = 0; i < slots.size(); ++i) WriteU16(p + 2 + 2 * i, slots[i]);
    // Same order as the slot pass, so the nth data entry belongs to the nth zero slot.
    for (const Entry& e : entries_) {
        if (e.inSlot) continue;
        uint8_t len[4];
        WriteU32(len, static_cast<uint32_t>(e.data.size()));
        out.append(reinterpret_cast<const char*>(len), 4);
        out.append(e.data);
    }
    return out;
}

// There is no element count, so an empty list gives an empty body, while an empty element still
// takes its four length bytes. The result is meant for Data, which adds the outer length.
std::string StructWriter::Elements(const std::vector<std::string>& elements) {
    std::string out;
    for (const std::string& e : elements) {
        uint8_t len[4];
        WriteU32(len, static_cast<uint32_t>(e.size()));
        out.append(reinterpret_cast<const char*>(len), 4);
        out.append(e);
    }
    return out;
}

namespace {

// The word at `index`, zero-padded past the end of the input.
inline void LoadWord(const uint8_t* data, size_t size, size_t index, uint8_t word[8]) {
    // Callers keep `index` below the rounded-up word count, so `at` stays within `size`.
    size_t at = index * 8;
    if (size - at >= 8) {
        std::memcpy(word, data + at, 8);
    } else {
        std::memset(word, 0, 8);
        std::memcpy(word, data + at, size - at);
    }
}

inline int NonZero(const uint8_t w[8]) {
    int n = 0;
    for (int i = 0; i < 8; ++i) n += w[i] != 0;
    return n;
}

// The run's count byte stores the length minus one, so 255 stands for 256 words.
constexpr size_t kMaxRawWords = 256;

}  // namespace

// `data` must not lie inside `out`, as the resize may move its bytes.
void Pack(const uint8_t* data, size_t size, std::string& out) {
    size_t words = (size + 7) / 8;
    size_t start = out.size();
    // At most 8 content bytes per word, plus a tag byte or a raw run's two header bytes.
    out.resize(start + words * 10);
    auto* o = reinterpret_cast<uint8_t*>(out.data()) + start;
    uint8_t w[8];
    size_t i = 0;
    while (i < words) {
        LoadWord(data, size, i, w);
        if (NonZero(w) == 8) {
            // A full word cannot take the tag form (its mask would be 0xff): it opens a raw run. The run
            // takes in words with up to two zero bytes: one of those costs a byte more raw than packed,
            // but a run only ends before a word that packs two bytes short, which pays for the next
            // run's header, so packing grows a message by at most 2 bytes per 256 words.
            size_t first = i++;
            while (i < words && i - first < kMaxRawWords) {
                uint8_t next[8];
                LoadWord(data, size, i, next);
                if (NonZero(next) < 6) break;
                ++i;
            }
            *o++ = 0xff;
            *o++ = static_cast<uint8_t>(i - first - 1);
            // Words are loaded again one by one because the last may be partial and need its zero
            // padding.
            for (size_t k = first; k < i; ++k) {
                LoadWord(data, size, k, w);
                std::memcpy(o, w, 8);
                o += 8;
            }
            continue;
        }
        // The tag's place is kept until the mask is known. Bytes 08 00 00 00 03 00 02 00 set bits
        // 0, 4 and 6, giving 51 08 03 02 in hex; an all-zero word is a single 0.
        uint8_t* tag = o++;
        uint8_t mask = 0;
        for (int b = 0; b < 8; ++b) {
            if (w[b]) {
                mask = static_cast<uint8_t>(mask | (1u << b));
                *o++ = w[b];
            }
        }
        *tag = mask;
        ++i;
    }
    out.resize(static_cast<size_t>(o - reinterpret_cast<uint8_t*>(out.data())));
}

// Walks the tags without writing output. On error `unpacked` is left untouched.
const char* UnpackedSize(const uint8_t* data, size_t size, size_t& unpacked) {
    size_t pos = 0;
    size_t total = 0;
    while (pos < size) {
        uint8_t tag = data[pos++];
        if (tag == 0xff) {
            if (pos >= size) return "packed data ends after a raw-run tag";
            size_t bytes = (static_cast<size_t>(data[pos++]) + 1) * 8;
            if (size - pos < bytes) return "packed data ends inside a raw run";
            pos += bytes;
            total += bytes;
            continue;
        }
        size_t present = static_cast<size_t>(__builtin_popcount(tag));
        if (size - pos < present) return "packed data ends inside a word";
        pos += present;
        // Each mask yields a full word, however few bytes follow it.
        total += 8;
    }
    unpacked = total;
    return nullptr;
}

// Makes no bounds checks: the same input must have passed UnpackedSize, and `out` must have room
// for the length it gave.
void UnpackInto(const uint8_t* data, size_t size, uint8_t* out) {
    size_t pos = 0;
    while (pos < size) {
        uint8_t tag = data[pos++];
        if (tag == 0xff) {
            size_t bytes = (static_cast<size_t>(data[pos++]) + 1) * 8;
            std::memcpy(out, data + pos, bytes);
            out += bytes;
            pos += bytes;
            continue;
        }
        for (int b = 0; b < 8; ++b) out[b] = (tag & (1u << b)) ? data[pos++] : 0;
        out += 8;
    }
}

const char* Unpack(const uint8_t* data, size_t size, std::string& out) {
    size_t unpacked = 0;
    // Checked before the resize, so damaged input leaves `out` as it was. Padding is kept: 13
    // packed bytes come back as 16.
    if (const char* err = UnpackedSize(data, size, unpacked)) return err;
    size_t start = out.size();
    out.resize(start + unpacked);
    UnpackInto(data, size, reinterpret_cast<uint8_t*>(out.data()) + start);
    return nullptr;
}

}  // namespace platform::sproto
