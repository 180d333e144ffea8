// "sproto.core": schema and type objects, encode and decode between Lua tables and messages, packing
// and the process-wide schema slots.
//
// Lua raises errors with longjmp, so every frame between a Lua API call that may raise and the
// module's entry point holds only trivially destructible locals: the encoder writes into a
// thread-local buffer through plain pointers and sizes, the decoder reads through spans. Tables are
// read raw (no metamethods run while a message is built), but building a map's elements makes
// tables, so a collection step may run finalizers that encode too: such a nested encode gets a
// buffer of its own.
#include "platform/sproto/SprotoCore.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>

#include "platform/sproto/Schema.h"
#include "platform/sproto/Wire.h"

namespace platform::sproto {
namespace {

// Turns Lua tables into message bytes and back under a compiled schema, and gives scripts objects
// for schemas and their types. A schema object comes from binary schema bytes or from a saved
// slot; type objects taken from it carry the same table of field name strings, which the encoder
// and decoder index while walking a type's fields. Encoding recurses through structs and arrays
// into one per-thread buffer, reserving room for each header and patching lengths afterwards.
// Decoding mirrors that walk over borrowed input bytes and leaves a fresh table on the Lua stack.
// Packing works on plain bytes and needs no schema.
constexpr const char* kSchemaMeta = "sproto.schema";
constexpr const char* kTypeMeta = "sproto.type";
constexpr int kSlotCount = 16;

// Payload of a schema userdata. The pointer becomes null after `deleteproto` while the userdata
// itself lives on, so each function that reads the schema tests it first.
struct SchemaBox {
    std::shared_ptr<const Schema> schema;
};

// A type keeps its schema alive: deleting the schema object does not invalidate types taken from it.
struct TypeBox {
    std::shared_ptr<const Schema> schema;
    // Points into the `types` of the schema held above, so it is valid exactly because that shared
    // pointer is kept beside it.
    const Type* type = nullptr;
};

// Guards `g_slots`, which Lua states on different threads may reach at the same time.
std::mutex g_slotMutex;
std::shared_ptr<const Schema> g_slots[kSlotCount];

// --- userdata helpers

template <typename T>
int GcBox(lua_State* L) {
    // Lua frees the userdata's memory itself, so only the destructor is run here, which drops the
    // box's share of the schema.
    static_cast<T*>(lua_touserdata(L, 1))->~T();
    return 0;
}

SchemaBox* PushSchemaBox(lua_State* L) {
    // The object is constructed before its metatable is set, so `__gc` cannot run on raw memory.
    // The pointer starts out null and the caller fills it in.
    auto* box = new (lua_newuserdata(L, sizeof(SchemaBox))) SchemaBox();
    luaL_setmetatable(L, kSchemaMeta);
    return box;
}

// Every field name of the schema as a Lua string, by Field::nameIndex: the codec reads and writes
// table fields with these instead of interning names on every call. It is the user value of the
// schema object and of each type object taken from it.
void AttachNames(lua_State* L, const Schema& schema) {
    // Expects the userdata at the top of the stack and leaves it there: the new table goes above
    // it and `lua_setuservalue` pops it again.
    lua_createtable(L, schema.fieldCount, 0);
    for (const Type& t : schema.types) {
        for (const Field& f : t.fields) {
            lua_pushlstring(L, f.name.data(), f.name.size());
            lua_rawseti(L, -2, f.nameIndex);
        }
    }
    lua_setuservalue(L, -2);
}

// Pushes a type object; the schema object (for its names) is at `schemaIndex`.
TypeBox* PushTypeBox(lua_State* L, int schemaIndex, const std::shared_ptr<const Schema>& schema, const Type* type) {
    // A relative index such as -1 would name another value once the new userdata is pushed, so it
    // is made absolute first.
    schemaIndex = lua_absindex(L, schemaIndex);
    auto* box = new (lua_newuserdata(L, sizeof(TypeBox))) TypeBox();
    luaL_setmetatable(L, kTypeMeta);
    box->schema = schema;
    box->type = type;
    // The names table is shared with the schema object, not rebuilt. It stays reachable from the
    // type object even when the schema object is collected.
    lua_getuservalue(L, schemaIndex);
    lua_setuservalue(L, -2);
    return box;
}

// Returns a reference into the box, so it holds only while the userdata stays on the stack and its
// schema is not deleted.
const Schema& CheckSchema(lua_State* L, int index) {
    auto* box = static_cast<SchemaBox*>(luaL_checkudata(L, index, kSchemaMeta));
    if (!box->schema) luaL_error(L, "sproto: the schema object was deleted");
    return *box->schema;
}

const TypeBox& CheckType(lua_State* L, int index) {
    return *static_cast<TypeBox*>(luaL_checkudata(L, index, kTypeMeta));
}

// The bytes of a message argument: a string, or a full userdata with an explicit size within it.
// Light userdata carries no length that could be checked, so it is refused.
const uint8_t* CheckBytes(lua_State* L, int index, size_t& size) {
    int t = lua_type(L, index);
    if (t == LUA_TSTRING) {
        const char* s = lua_tolstring(L, index, &size);
        // For a string the size argument is optional and can only shorten the message: with a
        // 10-byte string, 4 takes the first four bytes, nil or nothing takes all ten, and 11
        // raises.
        if (!lua_isnoneornil(L, index + 1)) {
            lua_Integer n = luaL_checkinteger(L, index + 1);
            if (n < 0 || static_cast<size_t>(n) > size)
                luaL_error(L, "sproto: size %d is outside the %d-byte string", (int)n, (int)size);
            size = static_cast<size_t>(n);
        }
        // The bytes still belong to Lua. Callers leave the argument on the stack for as long as
        // they read through this pointer.
        return reinterpret_cast<const uint8_t*>(s);
    }
    if (t == LUA_TUSERDATA) {
        // Here the size is required, because the userdata's length is the size of its allocation
        // and says nothing about how much of it is message.
        lua_Integer n = luaL_checkinteger(L, index + 1);
        size_t len = lua_rawlen(L, index);
        if (n < 0 || static_cast<size_t>(n) > len) luaL_error(L, "sproto: size %d is outside the userdata", (int)n);
        size = static_cast<size_t>(n);
        return static_cast<const uint8_t*>(lua_touserdata(L, index));
    }
    luaL_argerror(L, index, "string expected");
    return nullptr;
}

// --- the encode buffer

struct Buffer {
    // The first `size` bytes are the message so far and `cap` is what is allocated. `size` never
    // exceeds `cap`, which the subtraction in Grow depends on.
    uint8_t* p = nullptr;
    size_t size = 0;
    size_t cap = 0;
    ~Buffer() { std::free(p); }
};

thread_local Buffer t_buffer;
thread_local bool t_bufferBusy = false;

// Makes room for `n` more bytes; the pointer may move, so callers keep offsets across calls.
inline void Grow(lua_State* L, Buffer& b, size_t n) {
    if (b.cap - b.size >= n) return;
    size_t want = b.size + n;
    if (want < b.size || want > kMaxEncodedBytes)
        luaL_error(L, "sproto encode: the message is over the encode limit of %d MiB", int(kMaxEncodedBytes >> 20));
    size_t cap = b.cap ? b.cap : 256;
    while (cap < want) cap *= 2;
    void* p = std::realloc(b.p, cap);
    if (!p) luaL_error(L, "sproto encode: out of memory");
    b.p = static_cast<uint8_t*>(p);
    b.cap = cap;
}

// --- encoding

[[noreturn]] void EncodeError(lua_State* L, const Type* t, const Field* f, const char* what) {
    if (f) luaL_error(L, "sproto encode: %s.%s: %s", t->name.c_str(), f->name.c_str(), what);
    luaL_error(L, "sproto encode: %s: %s", t->name.c_str(), what);
    std::abort();  // luaL_error does not return
}

[[noreturn]] void EncodeTypeError(lua_State* L, const Type* t, const Field* f, const char* expected, int index) {
    char what[96];
    std::snprintf(what, sizeof what, "%s expected, got %s", expected, luaL_typename(L, index));
    EncodeError(L, t, f, what);
}

// Gives the integer that travels on the wire, for single fields and array elements alike. Testing
// the Lua type first refuses numeric strings such as "12", which Lua's own conversion would
// accept.
int64_t CheckInteger(lua_State* L, int index, const Type* t, const Field* f) {
    if (lua_type(L, index) != LUA_TNUMBER) EncodeTypeError(L, t, f, "integer", index);
    if (f->decimal > 0) {
        // Fixed-point fields are scaled before rounding: with `decimal` 100, 1.25 becomes 125, and
        // PushInteger divides again on decode. The range test below is written so that NaN fails
        // it too.
        double x = lua_tonumber(L, index) * static_cast<double>(f->decimal);
        // 2^63 is exact as a double; anything from there up does not fit.
        if (!(x > -9223372036854775808.0 && x < 9223372036854775808.0))
            EncodeError(L, t, f, "fixed-point value out of range");
        return std::llround(x);
    }
    int isInteger = 0;
    // A float with a whole value, such as 3.0, converts and is accepted; 3.5 is refused, not
    // rounded.
    lua_Integer v = lua_tointegerx(L, index, &isInteger);
    if (!isInteger) EncodeError(L, t, f, "integer expected, got a number that is not a whole 64-bit value");
    return v;
}

// Fills in the 4-byte length reserved at offset `at`, once everything after it is written. With
// `at` 10 and `size` 25 the value is 11, as the length does not count itself.
inline void PutLength(lua_State* L, Buffer& b, size_t at, const Type* t, const Field* f) {
    size_t len = b.size - at - 4;
    if (len > UINT32_MAX) EncodeError(L, t, f, "value longer than 4 GiB");
    WriteU32(b.p + at, static_cast<uint32_t>(len));
}

void EncodeStruct(lua_State* L, Buffer& b, int names, const Type* t, int index, int depth);

// Writes one struct element as a length and a nested struct. `owner` and `f` describe the array
// field, so errors about the element name the field that holds it.
void EncodeStructElement(lua_State* L, Buffer& b, int names, const Type* owner, const Field* f, int index, int depth) {
    if (lua_type(L, index) != LUA_TTABLE) EncodeTypeError(L, owner, f, "table element", index);
    size_t at = b.size;
    Grow(L, b, 4);
    b.size += 4;
    EncodeStruct(L, b, names, f->st, index, depth + 1);
    PutLength(L, b, at, owner, f);
}

// The data-entry body of an array field; the table is at `index` (absolute).
void EncodeArray(lua_State* L, Buffer& b, int names, const Type* t, const Field* f, int index, int depth) {
    switch (f->type) {
        case FieldType::Integer: {
            size_t n = lua_rawlen(L, index);
            if (n == 0) return;
            // Elements are first written 8 bytes wide, since it is not known until the last one
            // whether all of them fit in 4. The offset of the width byte is kept so it can be
            // corrected afterwards.
            size_t marker = b.size;
            Grow(L, b, 1 + 8 * n);
            b.p[b.size++] = 8;
            bool wide = false;
            for (size_t i = 1; i <= n; ++i) {
                if (lua_rawgeti(L, index, static_cast<lua_Integer>(i)) == LUA_TNIL)
                    EncodeError(L, t, f, "array has a hole");
                int64_t v = CheckInteger(L, -1, t, f);
                lua_pop(L, 1);
                wide = wide || v < INT32_MIN || v > INT32_MAX;
                WriteU64(b.p + b.size, static_cast<uint64_t>(v));
                b.size += 8;
            }
            if (!wide) {  // every element fits 4 bytes: narrow in place
                b.p[marker] = 4;
                // Keeps the first four bytes of each element, which are the low half in the wire's
                // little-endian order. Going from the front is needed: each target lies at or
                // before its source, so elements not yet moved stay intact. The array {1, 2}
                // shrinks from 17 bytes to 9.
                for (size_t i = 0; i < n; ++i) std::memmove(b.p + marker + 1 + 4 * i, b.p + marker + 1 + 8 * i, 4);
                b.size = marker + 1 + 4 * n;
            }
            return;
        }
        case FieldType::Boolean: {
            // Booleans take one byte each and have no width byte, so an empty array gives an empty
            // body without a special case.
            size_t n = lua_rawlen(L, index);
            Grow(L, b, n);
            for (size_t i = 1; i <= n; ++i) {
                if (lua_rawgeti(L, index, static_cast<lua_Integer>(i)) != LUA_TBOOLEAN)
                    EncodeTypeError(L, t, f, "boolean element", -1);
                b.p[b.size++] = lua_toboolean(L, -1) ? 1 : 0;
                lua_pop(L, 1);
            }
            return;
        }
        case FieldType::Double: {
            size_t n = lua_rawlen(L, index);
            if (n == 0) return;
            Grow(L, b, 1 + 8 * n);
            b.p[b.size++] = 8;
            for (size_t i = 1; i <= n; ++i) {
                if (lua_rawgeti(L, index, static_cast<lua_Integer>(i)) != LUA_TNUMBER)
                    EncodeTypeError(L, t, f, "number element", -1);
                double d = lua_tonumber(L, -1);
                uint64_t bits;
                std::memcpy(&bits, &d, 8);
                WriteU64(b.p + b.size, bits);
                b.size += 8;
                lua_pop(L, 1);
            }
            return;
        }
        case FieldType::String: {
            size_t n = lua_rawlen(L, index);
            for (size_t i = 1; i <= n; ++i) {
                if (lua_rawgeti(L, index, static_cast<lua_Integer>(i)) != LUA_TSTRING)
                    EncodeTypeError(L, t, f, "string element", -1);
                size_t len = 0;
                const char* s = lua_tolstring(L, -1, &len);
                if (len > UINT32_MAX) EncodeError(L, t, f, "string longer than 4 GiB");
                // Reserves the length and the bytes in one call, so `b.p` cannot move between the
                // writes. The string stays on the Lua stack until it is copied, which keeps `s`
                // valid.
                Grow(L, b, 4 + len);
                WriteU32(b.p + b.size, static_cast<uint32_t>(len));
                std::memcpy(b.p + b.size + 4, s, len);
                b.size += 4 + len;
                lua_pop(L, 1);
            }
            return;
        }
        // Struct arrays have three source layouts: a map, a table keyed by one of the element's
        // fields, and a plain list. They are told apart below.
        case FieldType::Struct: break;
    }
    if (f->map) {
        // key -> value pairs become elements { first = key, second = value }.
        const Field& first = f->st->fields[0];
        const Field& second = f->st->fields[1];
        lua_pushnil(L);
        // Lua leaves the traversal order unspecified, so two equal maps may encode to different
        // bytes.
        while (lua_next(L, index)) {
            lua_createtable(L, 0, 2);
            lua_rawgeti(L, names, first.nameIndex);
            // The stack is now key, value, element, name, so -4 is the map key. After the rawset
            // the second name takes the same place and -3 is the map value.
            lua_pushvalue(L, -4);
            lua_rawset(L, -3);
            lua_rawgeti(L, names, second.nameIndex);
            lua_pushvalue(L, -3);
            lua_rawset(L, -3);
            EncodeStructElement(L, b, names, t, f, lua_gettop(L), depth);
            // Drops the element and the value but leaves the key, which `lua_next` needs to find
            // the next pair.
            lua_pop(L, 2);
        }
        return;
    }
    if (f->keyIndex >= 0) {
        const Field& key = f->st->fields[static_cast<size_t>(f->keyIndex)];
        lua_pushnil(L);
        while (lua_next(L, index)) {
            // The element must be known to be a table before the raw read below, which requires
            // one.
            if (lua_type(L, -1) != LUA_TTABLE) EncodeTypeError(L, t, f, "table element", -1);
            lua_rawgeti(L, names, key.nameIndex);
            // The key under which the element sits in the Lua table is not sent. The decoder
            // rebuilds it from this field, so an element without it could not be placed again.
            if (lua_rawget(L, -2) == LUA_TNIL) EncodeError(L, t, f, "an element has no value for the key field");
            lua_pop(L, 1);
            EncodeStructElement(L, b, names, t, f, lua_gettop(L), depth);
            lua_pop(L, 1);
        }
        return;
    }
    // The plain list sends elements 1 to `n`. A hole pushes nil, which EncodeStructElement refuses
    // as not being a table.
    size_t n = lua_rawlen(L, index);
    for (size_t i = 1; i <= n; ++i) {
        lua_rawgeti(L, index, static_cast<lua_Integer>(i));
        EncodeStructElement(L, b, names, t, f, lua_gettop(L), depth);
        lua_pop(L, 1);
    }
}

void EncodeStruct(lua_State* L, Buffer& b, int names, const Type* t, int index, int depth) {
    if (depth > kMaxDepth)
        EncodeError(L, t, nullptr, "tables nest deeper than the codec allows (a table that contains itself?)");
    luaL_checkstack(L, 8, "sproto encode");
    index = lua_absindex(L, index);
    size_t start = b.size;
    // Room for the most slots the type can need; the data part is moved down over what is unused.
    size_t reserved = 2 + 2 * static_cast<size_t>(t->maxSlots);
    Grow(L, b, reserved);
    b.size += reserved;
    uint32_t slots = 0;
    int64_t last = -1;
    for (const Field& field : t->fields) {
        const Field* f = &field;
        lua_rawgeti(L, names, f->nameIndex);
        int vt = lua_rawget(L, index);
        if (vt == LUA_TNIL) {
            lua_pop(L, 1);
            continue;
        }
        uint16_t slot = 0;
        if (f->array) {
            if (vt != LUA_TTABLE) EncodeTypeError(L, t, f, "table", -1);
            size_t at = b.size;
            Grow(L, b, 4);
            b.size += 4;
            EncodeArray(L, b, names, t, f, lua_gettop(L), depth);
            PutLength(L, b, at, t, f);
        } else {
            switch (f->type) {
                case FieldType::Integer: {
                    int64_t v = CheckInteger(L, -1, t, f);
                    if (v >= 0 && v <= kMaxSlotValue) {
                        slot = static_cast<uint16_t>((v + 1) * 2);
                    } else if (v >= INT32_MIN && v <= INT32_MAX) {
                        Grow(L, b, 8);
                        WriteU32(b.p + b.size, 4);
                        WriteU32(b.p + b.size + 4, static_cast<uint32_t>(v));
                        b.size += 8;
                    } else {
                        Grow(L, b, 12);
                        WriteU32(b.p + b.size, 8);
                        WriteU64(b.p + b.size + 4, static_cast<uint64_t>(v));
                        b.size += 12;
                    }
                    break;
                }
                case FieldType::Boolean:
                    if (vt != LUA_TBOOLEAN) EncodeTypeError(L, t, f, "boolean", -1);
                    slot = lua_toboolean(L, -1) ? 4 : 2;
                    break;
                case FieldType::Double: {
                    if (vt != LUA_TNUMBER) EncodeTypeError(L, t, f, "number", -1);
                    double d = lua_tonumber(L, -1);
                    uint64_t bits;
                    std::memcpy(&bits, &d, 8);
                    Grow(L, b, 12);
                    WriteU32(b.p + b.size, 8);
                    WriteU64(b.p + b.size + 4, bits);
                    b.size += 12;
                    break;
                }
                case FieldType::String: {
                    if (vt != LUA_TSTRING) EncodeTypeError(L, t, f, "string", -1);
                    size_t len = 0;
                    const char* s = lua_tolstring(L, -1, &len);
                    if (len > UINT32_MAX) EncodeError(L, t, f, "string longer than 4 GiB");
                    Grow(L, b, 4 + len);
                    WriteU32(b.p + b.size, static_cast<uint32_t>(len));
                    std::memcpy(b.p + b.size + 4, s, len);
                    b.size += 4 + len;
                    break;
                }
                case FieldType::Struct: {
                    if (vt != LUA_TTABLE) EncodeTypeError(L, t, f, "table", -1);
                    size_t at = b.size;
                    Grow(L, b, 4);
                    b.size += 4;
                    EncodeStruct(L, b, names, f->st, -1, depth + 1);
                    PutLength(L, b, at, t, f);
                    break;
                }
            }
        }
        lua_pop(L, 1);
        uint8_t* slotArea = b.p + start + 2;
        uint64_t gap = static_cast<uint64_t>(static_cast<int64_t>(f->tag) - last - 1);
        while (gap > 0) {
            uint32_t k = gap > kMaxSkip ? kMaxSkip : static_cast<uint32_t>(gap);
            WriteU16(slotArea + size_t{2} * slots++, static_cast<uint16_t>(2 * k - 1));
            gap -= k;
        }
        WriteU16(slotArea + size_t{2} * slots++, slot);
        last = f->tag;
    }
    WriteU16(b.p + start, static_cast<uint16_t>(slots));
    size_t used = 2 + 2 * static_cast<size_t>(slots);
    if (used < reserved) {
        std::memmove(b.p + start + used, b.p + start + reserved, b.size - start - reserved);
        b.size -= reserved - used;
    }
}

// --- decoding

[[noreturn]] void DecodeError(lua_State* L, const Type* t, const Field* f, const char* what) {
    if (f) luaL_error(L, "sproto decode: %s.%s: %s", t->name.c_str(), f->name.c_str(), what);
    luaL_error(L, "sproto decode: %s: %s", t->name.c_str(), what);
    std::abort();
}

void DecodeStruct(lua_State* L, int names, const Type* t, const uint8_t* data, size_t size, int depth, size_t* used);

// Undoes the scaling of CheckInteger: with `decimal` 100, 125 is pushed as the float 1.25. Other
// fields stay Lua integers and keep all 64 bits.
inline void PushInteger(lua_State* L, const Field* f, int64_t v) {
    if (f->decimal > 0)
        lua_pushnumber(L, static_cast<double>(v) / static_cast<double>(f->decimal));
    else
        lua_pushinteger(L, v);
}

inline double ToDouble(const uint8_t* p) {
    uint64_t bits = ReadU64(p);
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}

// Pushes exactly one value or raises, because DecodeStruct has already pushed the field name and
// sets the pair right afterwards. A value in the wrong form for its type is refused, not
// converted.
void DecodeValue(lua_State* L, int names, const Type* t, const Field* f, const WireField& w, int depth) {
    switch (f->type) {
        case FieldType::Integer:
            // The width on the wire is independent of the schema: the same field may arrive in its
            // slot, in 4 bytes or in 8.
            if (w.inSlot)
                PushInteger(L, f, w.slotValue);
            else if (w.size == 4)
                PushInteger(L, f, static_cast<int32_t>(ReadU32(w.data)));
            else if (w.size == 8)
                PushInteger(L, f, static_cast<int64_t>(ReadU64(w.data)));
            else
                DecodeError(L, t, f, "an integer must be 4 or 8 bytes");
            return;
        case FieldType::Boolean:
            if (!w.inSlot) DecodeError(L, t, f, "a boolean must travel in its slot");
            lua_pushboolean(L, w.slotValue != 0);
            return;
        case FieldType::Double:
            if (w.inSlot || w.size != 8) DecodeError(L, t, f, "a double must be 8 bytes");
            lua_pushnumber(L, ToDouble(w.data));
            return;
        case FieldType::String:
            if (w.inSlot) DecodeError(L, t, f, "a string must travel as a data entry");
            lua_pushlstring(L, reinterpret_cast<const char*>(w.data), w.size);
            return;
        case FieldType::Struct:
            if (w.inSlot) DecodeError(L, t, f, "a struct must travel as a data entry");
            DecodeStruct(L, names, f->st, w.data, w.size, depth + 1, nullptr);
            return;
    }
}

// Pushes the table of an array field (or of a keyed array or map).
void DecodeArray(lua_State* L, int names, const Type* t, const Field* f, const WireField& w, int depth) {
    if (w.inSlot) DecodeError(L, t, f, "an array must travel as a data entry");
    const uint8_t* p = w.data;
    size_t size = w.size;
    switch (f->type) {
        case FieldType::Integer: {
            if (size == 0) break;
            unsigned width = p[0];
            if (width != 4 && width != 8) DecodeError(L, t, f, "integer array elements must be 4 or 8 bytes");
            if ((size - 1) % width != 0) DecodeError(L, t, f, "integer array length is not a whole number of elements");
            size_t n = (size - 1) / width;
            lua_createtable(L, static_cast<int>(n < INT32_MAX ? n : 0), 0);
            for (size_t i = 0; i < n; ++i) {
                const uint8_t* e = p + 1 + i * width;
                PushInteger(L, f, width == 4 ? static_cast<int32_t>(ReadU32(e)) : static_cast<int64_t>(ReadU64(e)));
                lua_rawseti(L, -2, static_cast<lua_Integer>(i) + 1);
            }
            return;
        }
        case FieldType::Boolean:
            lua_createtable(L, static_cast<int>(size < INT32_MAX ? size : 0), 0);
            for (size_t i = 0; i < size; ++i) {
                lua_pushboolean(L, p[i] != 0);
                lua_rawseti(L, -2, static_cast<lua_Integer>(i) + 1);
            }
            return;
        case FieldType::Double: {
            if (size == 0) break;
            if (p[0] != 8 || (size - 1) % 8 != 0) DecodeError(L, t, f, "double array elements must be 8 bytes");
            size_t n = (size - 1) / 8;
            lua_createtable(L, static_cast<int>(n < INT32_MAX ? n : 0), 0);
            for (size_t i = 0; i < n; ++i) {
                lua_pushnumber(L, ToDouble(p + 1 + i * 8));
                lua_rawseti(L, -2, static_cast<lua_Integer>(i) + 1);
            }
            return;
        }
        case FieldType::String:
        case FieldType::Struct: {
            // A first pass checks the element lengths and counts the elements, so the table is sized once.
            size_t pos = 0;
            int elements = 0;
            while (pos < size) {
                if (size - pos < 4) DecodeError(L, t, f, "element length runs past the end of the array");
                uint32_t len = ReadU32(p + pos);
                pos += 4;
                if (size - pos < len) DecodeError(L, t, f, "element runs past the end of the array");
                pos += len;
                if (elements < INT32_MAX) ++elements;
            }
            bool keyed = f->map || f->keyIndex >= 0;
            lua_createtable(L, keyed ? 0 : elements, keyed ? elements : 0);
            pos = 0;
            lua_Integer count = 0;
            while (pos < size) {
                uint32_t len = ReadU32(p + pos);
                pos += 4;
                const uint8_t* e = p + pos;
                pos += len;
                if (f->type == FieldType::String) {
                    lua_pushlstring(L, reinterpret_cast<const char*>(e), len);
                    lua_rawseti(L, -2, ++count);
                    continue;
                }
                DecodeStruct(L, names, f->st, e, len, depth + 1, nullptr);
                if (f->map) {
                    lua_rawgeti(L, names, f->st->fields[0].nameIndex);
                    if (lua_rawget(L, -2) == LUA_TNIL) DecodeError(L, t, f, "a map element has no key");
                    lua_rawgeti(L, names, f->st->fields[1].nameIndex);
                    lua_rawget(L, -3);
                    lua_rawset(L, -4);
                    lua_pop(L, 1);
                } else if (f->keyIndex >= 0) {
                    lua_rawgeti(L, names, f->st->fields[static_cast<size_t>(f->keyIndex)].nameIndex);
                    if (lua_rawget(L, -2) == LUA_TNIL)
                        DecodeError(L, t, f, "an element has no value for the key field");
                    lua_insert(L, -2);
                    lua_rawset(L, -3);
                } else {
                    lua_rawseti(L, -2, ++count);
                }
            }
            return;
        }
    }
    lua_createtable(L, 0, 0);  // an empty array
}

// Pushes one new table for the struct in `data`. It walks the wire fields and the schema fields
// side by side, both in ascending tag order, so one forward pass is enough. Fields missing from
// the message stay nil; no defaults are filled in.
void DecodeStruct(lua_State* L, int names, const Type* t, const uint8_t* data, size_t size, int depth, size_t* used) {
    if (depth > kMaxDepth) DecodeError(L, t, nullptr, "structs nest deeper than the codec allows");
    luaL_checkstack(L, 8, "sproto decode");
    StructReader r;
    if (const char* err = r.Open(data, size)) DecodeError(L, t, nullptr, err);
    lua_createtable(L, 0, static_cast<int>(t->fields.size()));
    const Field* fields = t->fields.data();
    size_t count = t->fields.size();
    size_t cursor = 0;
    WireField w;
    bool more = true;
    for (;;) {
        if (const char* err = r.Next(w, more)) DecodeError(L, t, nullptr, err);
        if (!more) break;
        while (cursor < count && fields[cursor].tag < w.tag) ++cursor;
        // With schema tags 0, 2 and 5 and wire tags 1 and 5, tag 1 stops the cursor at 2 and is
        // skipped, then tag 5 moves it on to a match. The cursor is not advanced past a field that
        // did not match.
        if (cursor == count || fields[cursor].tag != w.tag) continue;  // a tag this schema does not know
        const Field* f = &fields[cursor];
        lua_rawgeti(L, names, f->nameIndex);
        if (f->array)
            DecodeArray(L, names, t, f, w, depth);
        else
            DecodeValue(L, names, t, f, w, depth);
        lua_rawset(L, -3);
    }
    // Only the outermost call asks for this; nested structs pass null because their length is
    // already known from the data entry.
    if (used) *used = r.Used();
}

// --- the module's functions

int NewProto(lua_State* L) {
    size_t size = 0;
    const char* bytes = luaL_checklstring(L, 1, &size);
    // The userdata is pushed before parsing so that the schema has an owner from the start: if
    // AttachNames raises, the collector still releases it.
    SchemaBox* box = PushSchemaBox(L);
    // The message is copied into a plain array so that the Lua error can be raised after the catch
    // block ends. A longjmp out of the handler would skip the destruction of the exception.
    char error[512] = {0};
    try {
        box->schema = Schema::Read(std::string_view(bytes, size));
    } catch (const std::exception& e) {
        std::snprintf(error, sizeof error, "sproto newproto: %s", e.what());
    }
    if (error[0]) return luaL_error(L, "%s", error);
    AttachNames(L, *box->schema);
    return 1;
}

int DeleteProto(lua_State* L) {
    auto* box = static_cast<SchemaBox*>(luaL_checkudata(L, 1, kSchemaMeta));
    // Releases only this object's share. Type objects and saved slots keep theirs, and deleting
    // twice does nothing more.
    box->schema.reset();
    return 0;
}

int DumpProto(lua_State* L) {
    const Schema& schema = CheckSchema(L, 1);
    lua_getglobal(L, "print");
    {
        std::string text = schema.Dump();
        // The trailing newline is removed because `print` adds its own.
        if (!text.empty() && text.back() == '\n') text.pop_back();
        lua_pushlstring(L, text.data(), text.size());
    }
    lua_call(L, 1, 0);
    return 0;
}

int QueryType(lua_State* L) {
    auto* box = static_cast<SchemaBox*>(luaL_checkudata(L, 1, kSchemaMeta));
    const char* name = luaL_checkstring(L, 2);
    if (!box->schema) return luaL_error(L, "sproto: the schema object was deleted");
    const Type* t = box->schema->FindType(name);
    // An unknown name raises here, while `protocol` returns nothing for an unknown protocol.
    if (!t) return luaL_error(L, "sproto querytype: no type named '%s'", name);
    PushTypeBox(L, 1, box->schema, t);
    return 1;
}

// Arguments: the type, the table, the buffer. Returns the message.
int EncodeBody(lua_State* L) {
    const TypeBox& tb = CheckType(L, 1);
    Buffer& b = *static_cast<Buffer*>(lua_touserdata(L, 3));
    lua_settop(L, 2);
    lua_getuservalue(L, 1);
    b.size = 0;
    EncodeStruct(L, b, 3, tb.type, 2, 1);
    lua_pushlstring(L, reinterpret_cast<const char*>(b.p), b.size);
    return 1;
}

int Encode(lua_State* L) {
    CheckType(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    // The outermost encode of the thread writes into the kept buffer; one that a finalizer starts
    // while that is in use writes into its own. The body runs protected, so the buffer is handed
    // back however it ends.
    const bool nested = t_bufferBusy;
    Buffer* b = nested ? new (std::nothrow) Buffer() : &t_buffer;
    if (!b) return luaL_error(L, "sproto encode: out of memory");
    t_bufferBusy = true;
    lua_pushcfunction(L, EncodeBody);
    lua_insert(L, 1);
    lua_pushlightuserdata(L, b);
    const int status = lua_pcall(L, 3, 1, 0);
    if (nested) {
        delete b;
    } else {
        t_bufferBusy = false;
        // A very large message does not keep its buffer for the rest of the thread's life.
        if (b->cap > (1u << 20)) {
            std::free(b->p);
            *b = Buffer{};
        }
    }
    if (status != LUA_OK) return lua_error(L);
    return 1;
}

int Decode(lua_State* L) {
    const TypeBox& tb = CheckType(L, 1);
    size_t size = 0;
    const uint8_t* data = CheckBytes(L, 2, size);
    size_t used = 0;
    lua_getuservalue(L, 1);
    // The names table sits at the top, whether or not a size argument was given. The decoded table
    // is pushed above it, followed by the count of bytes consumed, and those two are the results.
    DecodeStruct(L, lua_gettop(L), tb.type, data, size, 1, &used);
    lua_pushinteger(L, static_cast<lua_Integer>(used));
    return 2;
}

int PackFn(lua_State* L) {
    size_t size = 0;
    const uint8_t* data = CheckBytes(L, 1, size);
    bool ok = true;
    {
        // Built in a thread-local string, so nothing owning memory sits on this frame while Lua may raise.
        thread_local std::string out;
        try {
            out.clear();
            Pack(data, size, out);
        } catch (const std::bad_alloc&) {
            ok = false;
        }
        if (ok) {
            lua_pushlstring(L, out.data(), out.size());
            // Swapping with an empty string gives the memory back, which `clear` would not do.
            // Results up to 1 MiB keep their capacity for the next call.
            if (out.capacity() > (1u << 20)) std::string().swap(out);
        }
    }
    if (!ok) return luaL_error(L, "sproto pack: out of memory");
    return 1;
}

int UnpackFn(lua_State* L) {
    size_t size = 0;
    const uint8_t* data = CheckBytes(L, 1, size);
    size_t unpacked = 0;
    // The unpacked size is found first, so malformed input is refused before anything is
    // allocated, and UnpackInto can write straight into a Lua buffer of the right length.
    if (const char* err = UnpackedSize(data, size, unpacked)) return luaL_error(L, "sproto unpack: %s", err);
    luaL_Buffer b;
    UnpackInto(data, size, reinterpret_cast<uint8_t*>(luaL_buffinitsize(L, &b, unpacked)));
    luaL_pushresultsize(&b, unpacked);
    return 1;
}

// A negative index means the protocol has no such type. The schema object must be at stack index
// 1, where PushTypeBox looks for the names.
void PushTypeOrNil(lua_State* L, const std::shared_ptr<const Schema>& schema, int index) {
    if (index < 0)
        lua_pushnil(L);
    else
        PushTypeBox(L, 1, schema, &schema->types[static_cast<size_t>(index)]);
}

int ProtocolFn(lua_State* L) {
    auto* box = static_cast<SchemaBox*>(luaL_checkudata(L, 1, kSchemaMeta));
    if (!box->schema) return luaL_error(L, "sproto: the schema object was deleted");
    const Protocol* p = nullptr;
    bool byTag = lua_type(L, 2) == LUA_TNUMBER;
    if (byTag) {
        lua_Integer tag = luaL_checkinteger(L, 2);
        // The range is tested before the cast; otherwise 4294967296 would wrap to 0 and find the
        // protocol with tag 0.
        if (tag >= 0 && tag <= UINT32_MAX) p = box->schema->FindProtocol(static_cast<uint32_t>(tag));
    } else {
        p = box->schema->FindProtocol(std::string_view(luaL_checkstring(L, 2)));
    }
    // Returning no values lets a script test for an unknown protocol without catching an error.
    if (!p) return 0;
    // The first result is whichever of name and tag the caller did not supply; then come the
    // request type, the response type and the confirm flag.
    if (byTag)
        lua_pushstring(L, p->name.c_str());
    else
        lua_pushinteger(L, p->tag);
    PushTypeOrNil(L, box->schema, p->request);
    PushTypeOrNil(L, box->schema, p->response);
    lua_pushboolean(L, p->confirm);
    return 4;
}

// Builds a table with the zero value of each scalar field. Arrays and structs are left out, so
// they read as nil.
int DefaultFn(lua_State* L) {
    const TypeBox& tb = CheckType(L, 1);
    lua_createtable(L, 0, static_cast<int>(tb.type->fields.size()));
    for (const Field& f : tb.type->fields) {
        if (f.array) continue;
        switch (f.type) {
            case FieldType::Integer: lua_pushinteger(L, 0); break;
            case FieldType::Boolean: lua_pushboolean(L, 0); break;
            case FieldType::String: lua_pushliteral(L, ""); break;
            case FieldType::Double: lua_pushnumber(L, 0.0); break;
            // This `continue` belongs to the loop, not the switch: nothing was pushed, so the
            // `lua_setfield` below must be skipped.
            case FieldType::Struct: continue;
        }
        lua_setfield(L, -2, f.name.c_str());
    }
    return 1;
}

int CheckSlot(lua_State* L, int index) {
    lua_Integer slot = luaL_checkinteger(L, index);
    if (slot < 0 || slot >= kSlotCount) luaL_argerror(L, index, "schema slot must be 0 to 15");
    return static_cast<int>(slot);
}

// Kept apart from SaveProto so that the lock is taken in a frame with no Lua calls. An error
// raised while it was held would skip the unlock.
void StoreSlot(int slot, const std::shared_ptr<const Schema>& schema) {
    std::lock_guard lock(g_slotMutex);
    g_slots[slot] = schema;
}

// Copies the shared pointer under the lock, so the schema stays alive even if another thread
// replaces the slot right afterwards. Returns false for a slot that has not been filled.
bool LoadSlot(int slot, SchemaBox* into) {
    std::lock_guard lock(g_slotMutex);
    into->schema = g_slots[slot];
    return into->schema != nullptr;
}

int SaveProto(lua_State* L) {
    auto* box = static_cast<SchemaBox*>(luaL_checkudata(L, 1, kSchemaMeta));
    int slot = CheckSlot(L, 2);
    if (!box->schema) return luaL_error(L, "sproto: the schema object was deleted");
    StoreSlot(slot, box->schema);
    return 0;
}

int LoadProto(lua_State* L) {
    int slot = CheckSlot(L, 1);
    // The box is pushed before the lock is taken, as allocating it may raise. If the slot is
    // empty, the box is left for the collector.
    SchemaBox* box = PushSchemaBox(L);
    if (!LoadSlot(slot, box)) return luaL_error(L, "sproto loadproto: no schema saved in slot %d", slot);
    // The schema is shared between Lua states, but the name strings belong to one state, so each
    // loaded object builds its own table.
    AttachNames(L, *box->schema);
    return 1;
}

int TypeToString(lua_State* L) {
    const TypeBox& tb = CheckType(L, 1);
    lua_pushfstring(L, "sproto type %s", tb.type->name.c_str());
    return 1;
}

}  // namespace

// Registers the two metatables and returns the module table. Opening it again in the same state is
// harmless: `luaL_newmetatable` then pushes the existing metatable and the setup is skipped, so
// the pop is needed either way.
int OpenCore(lua_State* L) {
    if (luaL_newmetatable(L, kSchemaMeta)) {
        lua_pushcfunction(L, GcBox<SchemaBox>);
        lua_setfield(L, -2, "__gc");
    }
    lua_pop(L, 1);
    if (luaL_newmetatable(L, kTypeMeta)) {
        lua_pushcfunction(L, GcBox<TypeBox>);
        lua_setfield(L, -2, "__gc");
        lua_pushcfunction(L, TypeToString);
        lua_setfield(L, -2, "__tostring");
    }
    lua_pop(L, 1);
    const luaL_Reg functions[] = {
        {"newproto", NewProto},   {"deleteproto", DeleteProto}, {"dumpproto", DumpProto}, {"querytype", QueryType},
        {"encode", Encode},       {"decode", Decode},           {"pack", PackFn},         {"unpack", UnpackFn},
        {"protocol", ProtocolFn}, {"default", DefaultFn},       {"saveproto", SaveProto}, {"loadproto", LoadProto},
        {nullptr, nullptr},
    };
    luaL_newlib(L, functions);
    return 1;
}

}  // namespace platform::sproto
