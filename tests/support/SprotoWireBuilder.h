// A test-side writer of the sproto wire format, written from the format description on its own (it
// shares no code with the codec), for building binary schemas and expected messages.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace wiretest {

inline std::string U16(unsigned v) { return std::string{char(v & 0xff), char((v >> 8) & 0xff)}; }
inline std::string U32(uint32_t v) {
    std::string s;
    for (int i = 0; i < 4; ++i) s += char((v >> (8 * i)) & 0xff);
    return s;
}
inline std::string U64(uint64_t v) {
    std::string s;
    for (int i = 0; i < 8; ++i) s += char((v >> (8 * i)) & 0xff);
    return s;
}

// One field value: a slot value (small integer or boolean) or the bytes of a data entry.
struct Value {
    bool inSlot;
    unsigned slot;
    std::string data;
};
inline Value Int(int64_t v) {
    if (v >= 0 && v <= 0x7ffe) return {true, unsigned(v), {}};
    if (v >= INT32_MIN && v <= INT32_MAX) return {false, 0, U32(uint32_t(int32_t(v)))};
    return {false, 0, U64(uint64_t(v))};
}
inline Value Bool(bool b) { return {true, b ? 1u : 0u, {}}; }
inline Value Data(std::string bytes) { return {false, 0, std::move(bytes)}; }

// A struct from (tag, value) pairs in ascending tag order.
inline std::string Struct(const std::vector<std::pair<uint32_t, Value>>& fields) {
    std::string slots, data;
    unsigned count = 0;
    int64_t next = 0;  // the tag the next slot stands for
    for (const auto& [tag, v] : fields) {
        int64_t gap = int64_t(tag) - next;
        while (gap > 0) {
            int64_t k = gap > 0x8000 ? 0x8000 : gap;
            slots += U16(unsigned(2 * k - 1));
            ++count;
            gap -= k;
        }
        if (v.inSlot) {
            slots += U16(2 * (v.slot + 1));
        } else {
            slots += U16(0);
            data += U32(uint32_t(v.data.size())) + v.data;
        }
        ++count;
        next = tag + 1;
    }
    return U16(count) + slots + data;
}

// The body of an array of strings or structs.
inline std::string Elements(const std::vector<std::string>& items) {
    std::string s;
    for (const auto& e : items) s += U32(uint32_t(e.size())) + e;
    return s;
}

// The schema of schemas.
enum Buildin { kStruct = -1, kInteger = 0, kBoolean = 1, kString = 2, kDouble = 3 };
struct FieldDef {
    std::string name;
    int buildin;
    int64_t type;  // user type index, fixed-point scale, 1 for binary; -1 for none
    uint32_t tag;
    bool array = false;
    int64_t key = -1;
    bool map = false;
};
inline std::string Field(const FieldDef& f) {
    std::vector<std::pair<uint32_t, Value>> v{{0, Data(f.name)}};
    if (f.buildin >= 0) v.push_back({1, Int(f.buildin)});
    if (f.type >= 0) v.push_back({2, Int(f.type)});
    v.push_back({3, Int(f.tag)});
    if (f.array) v.push_back({4, Bool(true)});
    if (f.key >= 0) v.push_back({5, Int(f.key)});
    if (f.map) v.push_back({6, Bool(true)});
    return Struct(v);
}
inline std::string TypeDef(const std::string& name, const std::vector<FieldDef>& fields) {
    std::vector<std::string> items;
    for (const auto& f : fields) items.push_back(Field(f));
    if (items.empty()) return Struct({{0, Data(name)}});
    return Struct({{0, Data(name)}, {1, Data(Elements(items))}});
}
inline std::string ProtocolDef(const std::string& name, uint32_t tag, int request, int response, bool confirm = false) {
    std::vector<std::pair<uint32_t, Value>> v{{0, Data(name)}, {1, Int(tag)}};
    if (request >= 0) v.push_back({2, Int(request)});
    if (response >= 0) v.push_back({3, Int(response)});
    if (confirm) v.push_back({4, Bool(true)});
    return Struct(v);
}
inline std::string Group(const std::vector<std::string>& types, const std::vector<std::string>& protocols) {
    std::vector<std::pair<uint32_t, Value>> v;
    if (!types.empty()) v.push_back({0, Data(Elements(types))});
    if (!protocols.empty()) v.push_back({1, Data(Elements(protocols))});
    return Struct(v);
}

inline std::string FromHex(const std::string& hex) {
    std::string out;
    int hi = -1;
    for (char c : hex) {
        int d = (c >= '0' && c <= '9')   ? c - '0'
                : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                : (c >= 'A' && c <= 'F') ? c - 'A' + 10
                                         : -1;
        if (d < 0) continue;  // spaces and bars separate groups
        if (hi < 0)
            hi = d;
        else
            out += char(hi * 16 + d), hi = -1;
    }
    return out;
}
inline std::string ToHex(const std::string& bytes) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) out += digits[c >> 4], out += digits[c & 15];
    return out;
}

}  // namespace wiretest
