// Reading, checking and writing binary schemas.
#include "platform/sproto/Schema.h"

#include <algorithm>
#include <set>

#include "platform/sproto/Wire.h"

namespace platform::sproto {
namespace {

// Tags of the schema of schemas.
enum : uint32_t { kGroupTypes = 0, kGroupProtocols = 1 };
// These numbers are the file format, used by both reading and writing; changing one makes existing
// schemas unreadable.
enum : uint32_t { kTypeName = 0, kTypeFields = 1 };
// The meaning of kFieldType depends on kFieldBuildin: without a built-in type it is an index into
// the types, with integer it is the fixed-point scale, and with string the value 1 marks binary
// data.
enum : uint32_t {
    kFieldName = 0,
    kFieldBuildin = 1,
    kFieldType = 2,
    kFieldTag = 3,
    kFieldArray = 4,
    kFieldKey = 5,
    kFieldMap = 6
};
// Request and response hold type indexes and are left out when the protocol has none.
enum : uint32_t { kProtoName = 0, kProtoTag = 1, kProtoRequest = 2, kProtoResponse = 3, kProtoConfirm = 4 };
enum : int64_t { kBuildinInteger = 0, kBuildinBoolean = 1, kBuildinString = 2, kBuildinDouble = 3 };

[[noreturn]] void Fail(const std::string& what) { throw SchemaError("binary schema: " + what); }

// The wire reader reports success as null and failure as a message. This turns a message into a
// SchemaError that says which part was being read.
void Check(const char* err, const char* where) {
    if (err) Fail(std::string(where) + ": " + err);
}

// Accepts the three encodings of an integer: in the slot, or as 4 or 8 bytes of data. The cast to
// int32_t extends the sign, so four bytes of 0xff become -1 and not 4294967295.
int64_t AsInteger(const WireField& f, const char* what) {
    if (f.inSlot) return f.slotValue;
    if (f.size == 4) return static_cast<int32_t>(ReadU32(f.data));
    if (f.size == 8) return static_cast<int64_t>(ReadU64(f.data));
    Fail(std::string(what) + " is not an integer");
}

// Booleans are accepted in the slot only, with the values 0 and 1.
bool AsBoolean(const WireField& f, const char* what) {
    if (!f.inSlot || f.slotValue > 1) Fail(std::string(what) + " is not a boolean");
    return f.slotValue == 1;
}

// Copies the bytes, so the result does not depend on the input buffer. It may be empty, which is
// why the readers check names afterwards.
std::string AsString(const WireField& f, const char* what) {
    if (f.inSlot) Fail(std::string(what) + " is not a string");
    return std::string(reinterpret_cast<const char*>(f.data), f.size);
}

// Calls `each(data, size)` for every element of an array of structs.
template <typename Fn>
void ForEachElement(const WireField& f, const char* what, Fn&& each) {
    if (f.inSlot) Fail(std::string(what) + " is not an array");
    size_t pos = 0;
    while (pos < f.size) {
        // Compares with the bytes that remain instead of adding to pos, so a huge length can't
        // overflow the sum; pos stays at or below f.size, so the subtraction can't wrap. In a
        // 10-byte array, length 2 puts the element at 4 to 5 and the next length at 6; if that is
        // 0, pos becomes 10 and the loop ends.
        if (f.size - pos < 4) Fail(std::string(what) + ": element length runs past the end");
        uint32_t len = ReadU32(f.data + pos);
        pos += 4;
        if (f.size - pos < len) Fail(std::string(what) + ": element runs past the end");
        each(f.data + pos, len);
        pos += len;
    }
}

// The upper limit makes the later cast to uint32_t lossless. The lower one leaves negative values
// free to mean "no key" in keyTag.
int64_t CheckedTag(int64_t v, const char* what) {
    if (v < 0 || v > INT32_MAX) Fail(std::string(what) + " out of range");
    return v;
}

// Holds a field while its struct is read. What `type` means depends on whether `buildin` is there
// and on its value, so both are kept with flags and judged once the struct has ended.
struct RawField {
    Field field;
    bool hasBuildin = false;
    int64_t buildin = 0;
    bool hasType = false;
    int64_t type = 0;
    bool hasTag = false;
};

// Reads one field and checks what can be checked on its own. The pointer to a struct's type and
// the key's position are left to Schema::Link, since the other types may not have been read yet.
Field ReadField(const uint8_t* data, size_t size, size_t typeCount) {
    StructReader r;
    Check(r.Open(data, size), "field");
    RawField raw;
    WireField w;
    bool more = true;
    for (;;) {
        // At the end of the struct Next clears `more`, and `w` must not be used after that.
        Check(r.Next(w, more), "field");
        if (!more) break;
        switch (w.tag) {
            case kFieldName: raw.field.name = AsString(w, "field name"); break;
            case kFieldBuildin:
                raw.hasBuildin = true;
                raw.buildin = AsInteger(w, "field buildin");
                break;
            case kFieldType:
                raw.hasType = true;
                raw.type = AsInteger(w, "field type");
                break;
            case kFieldTag:
                raw.hasTag = true;
                raw.field.tag = static_cast<uint32_t>(CheckedTag(AsInteger(w, "field tag"), "field tag"));
                break;
            case kFieldArray: raw.field.array = AsBoolean(w, "field array"); break;
            // Only the range is checked here; whether the element type has such a tag is found out
            // in Link.
            case kFieldKey: raw.field.keyTag = CheckedTag(AsInteger(w, "field key"), "field key"); break;
            case kFieldMap: raw.field.map = AsBoolean(w, "field map"); break;
            default: break;  // later additions to the schema of schemas
        }
    }
    Field& f = raw.field;
    if (f.name.empty()) Fail("a field has no name");
    if (!raw.hasTag) Fail("field '" + f.name + "' has no tag");
    // A missing built-in type is what marks a struct field. Its index is checked against the
    // number of types, not those read so far, so a field may refer to its own type or a later one.
    if (!raw.hasBuildin) {
        if (!raw.hasType || raw.type < 0 || static_cast<uint64_t>(raw.type) >= typeCount)
            Fail("field '" + f.name + "' names no valid type");
        f.type = FieldType::Struct;
        f.typeIndex = static_cast<int>(raw.type);
        return f;
    }
    switch (raw.buildin) {
        case kBuildinInteger:
            f.type = FieldType::Integer;
            // The scale is the factor itself: 100 stands for two decimals. Without it decimal
            // keeps its default and the field is a plain integer.
            if (raw.hasType) {
                if (raw.type <= 0) Fail("field '" + f.name + "' has a fixed-point scale below 1");
                f.decimal = raw.type;
            }
            break;
        case kBuildinBoolean: f.type = FieldType::Boolean; break;
        case kBuildinString:
            f.type = FieldType::String;
            // Any other value, or none, leaves it a text string.
            f.binary = raw.hasType && raw.type == 1;
            break;
        case kBuildinDouble: f.type = FieldType::Double; break;
        default: Fail("field '" + f.name + "' has an unknown built-in type");
    }
    return f;
}

// A type without a field array is valid and stays empty. Other tags are skipped, and the fields
// keep the file's order until Link sorts them.
Type ReadType(const uint8_t* data, size_t size, size_t typeCount) {
    StructReader r;
    Check(r.Open(data, size), "type");
    Type t;
    WireField w;
    bool more = true;
    for (;;) {
        Check(r.Next(w, more), "type");
        if (!more) break;
        if (w.tag == kTypeName)
            t.name = AsString(w, "type name");
        else if (w.tag == kTypeFields)
            ForEachElement(w, "type fields",
                           [&](const uint8_t* d, size_t n) { t.fields.push_back(ReadField(d, n, typeCount)); });
    }
    if (t.name.empty()) Fail("a type has no name");
    return t;
}

// Name and tag are required. Request, response and confirm keep the defaults of Protocol when they
// are absent.
Protocol ReadProtocol(const uint8_t* data, size_t size, size_t typeCount) {
    StructReader r;
    Check(r.Open(data, size), "protocol");
    Protocol p;
    bool hasTag = false;
    WireField w;
    bool more = true;
    // Checks against the type count here, so the cast to int gets a valid index.
    auto typeIndex = [&](const WireField& f, const char* what) {
        int64_t v = AsInteger(f, what);
        if (v < 0 || static_cast<uint64_t>(v) >= typeCount) Fail(std::string(what) + " names no valid type");
        return static_cast<int>(v);
    };
    for (;;) {
        Check(r.Next(w, more), "protocol");
        if (!more) break;
        switch (w.tag) {
            case kProtoName: p.name = AsString(w, "protocol name"); break;
            case kProtoTag:
                hasTag = true;
                p.tag = static_cast<uint32_t>(CheckedTag(AsInteger(w, "protocol tag"), "protocol tag"));
                break;
            case kProtoRequest: p.request = typeIndex(w, "protocol request"); break;
            case kProtoResponse: p.response = typeIndex(w, "protocol response"); break;
            case kProtoConfirm: p.confirm = AsBoolean(w, "protocol confirm"); break;
            default: break;
        }
    }
    if (p.name.empty()) Fail("a protocol has no name");
    if (!hasTag) Fail("protocol '" + p.name + "' has no tag");
    return p;
}

// Counts the elements of the group's type array first, so field type indexes can be checked as
// they are read.
size_t CountElements(const WireField& f) {
    // The walk also checks the element lengths of the whole array before a single type is read.
    size_t n = 0;
    ForEachElement(f, "group types", [&](const uint8_t*, size_t) { ++n; });
    return n;
}

}  // namespace

// Works in two steps: the first loop just remembers where the two arrays are, then the types are
// counted and read, and the protocols after them. The remembered fields point into `bytes`, which
// must stay valid during the call; the schema itself keeps copies. Malformed input throws
// SchemaError, so a schema that is returned has passed Link.
std::shared_ptr<Schema> Schema::Read(std::string_view bytes) {
    auto schema = std::make_shared<Schema>();
    const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
    StructReader r;
    Check(r.Open(data, bytes.size()), "group");
    WireField w, typesField, protocolsField;
    bool hasTypes = false, hasProtocols = false;
    bool more = true;
    for (;;) {
        Check(r.Next(w, more), "group");
        if (!more) break;
        if (w.tag == kGroupTypes)
            typesField = w, hasTypes = true;
        else if (w.tag == kGroupProtocols)
            protocolsField = w, hasProtocols = true;
    }
    // With no type array the count is 0, so a protocol that names a request or response type
    // fails.
    size_t typeCount = hasTypes ? CountElements(typesField) : 0;
    if (hasTypes)
        ForEachElement(typesField, "group types",
                       [&](const uint8_t* d, size_t n) { schema->types.push_back(ReadType(d, n, typeCount)); });
    if (hasProtocols)
        ForEachElement(protocolsField, "group protocols",
                       [&](const uint8_t* d, size_t n) { schema->protocols.push_back(ReadProtocol(d, n, typeCount)); });
    schema->Link();
    return schema;
}

// Checks the schema as a whole and fills in the derived values: maxSlots, nameIndex, st, keyIndex
// and the key of maps. The first pass sorts the fields of every type; the second relies on that
// when it takes fields[0] as a map's key. st points into `types`, so Link has to run again after
// that vector is changed.
void Schema::Link() {
    std::set<std::string_view> typeNames;
    for (Type& t : types) {
        if (!typeNames.insert(t.name).second) Fail("type '" + t.name + "' is defined twice");
        std::stable_sort(t.fields.begin(), t.fields.end(),
                         [](const Field& a, const Field& b) { return a.tag < b.tag; });
        // Built after the sort, because its views refer to the name strings that sorting moves
        // about.
        std::set<std::string_view> fieldNames;
        for (size_t i = 0; i < t.fields.size(); ++i) {
            // After the sort equal tags are neighbours, so comparing with the previous field finds
            // every duplicate.
            if (i > 0 && t.fields[i].tag == t.fields[i - 1].tag)
                Fail("type '" + t.name + "' has two fields with tag " + std::to_string(t.fields[i].tag));
            if (!fieldNames.insert(t.fields[i].name).second)
                Fail("type '" + t.name + "' has two fields named '" + t.fields[i].name + "'");
        }
        uint64_t maxTag = t.fields.empty() ? 0 : t.fields.back().tag;
        // Allows two slots per field, one more for each full kMaxSkip of tags, and one extra.
        // Three fields with tags 0 to 2 give 6 + 3 / kMaxSkip + 1. The 64-bit type keeps maxTag +
        // 1 from wrapping, and the result must fit in 16 bits.
        uint64_t slots = 2 * t.fields.size() + (maxTag + 1) / kMaxSkip + 1;
        if (slots > 0xffff) Fail("type '" + t.name + "' has too many fields");
        t.maxSlots = static_cast<uint32_t>(slots);
    }
    fieldCount = 0;
    for (Type& t : types) {
        for (Field& f : t.fields) {
            // Numbers run from 1 through all types: with two fields in the first type and three in
            // the second they get 1 to 2 and 3 to 5, and fieldCount ends at 5.
            f.nameIndex = ++fieldCount;
            std::string where = "field '" + t.name + "." + f.name + "'";
            if (f.type == FieldType::Struct) {
                if (f.typeIndex < 0 || static_cast<size_t>(f.typeIndex) >= types.size())
                    Fail(where + " names no valid type");
                f.st = &types[static_cast<size_t>(f.typeIndex)];
            }
            // Reset first, so that running Link again does not keep an old position.
            f.keyIndex = -1;
            if (f.map) {
                // The order of the tests matters: f.st is looked at only once the field is known
                // to be a struct, for which it was set just above.
                if (!f.array || f.type != FieldType::Struct || f.st->fields.size() != 2)
                    Fail(where + " is a map but not an array of a two-field type");
                // A key tag given for a map may only repeat the tag of the first field, which
                // after sorting is the one with the lower tag.
                if (f.keyTag >= 0 && f.keyTag != f.st->fields[0].tag)
                    Fail(where + " is a map keyed by other than its first field");
                const Field& key = f.st->fields[0];
                if (key.array ||
                    (key.type != FieldType::Integer && key.type != FieldType::String && key.type != FieldType::Boolean))
                    Fail(where + " is a map whose key field is not an integer, string or boolean");
                // Set even when the input gave no key, so later code can treat a map as a keyed
                // array. Write therefore also puts the key tag out for such a map.
                f.keyTag = f.st->fields[0].tag;
                f.keyIndex = 0;
            } else if (f.keyTag >= 0) {
                if (!f.array || f.type != FieldType::Struct) Fail(where + " has a key but is not an array of structs");
                // Turns the key's tag into a position: with element tags 0, 3 and 7, key tag 3
                // gives keyIndex 1.
                for (size_t i = 0; i < f.st->fields.size(); ++i)
                    if (f.st->fields[i].tag == f.keyTag) f.keyIndex = static_cast<int>(i);
                if (f.keyIndex < 0) Fail(where + " is keyed by a tag its element type does not have");
                const Field& key = f.st->fields[static_cast<size_t>(f.keyIndex)];
                if (key.array ||
                    (key.type != FieldType::Integer && key.type != FieldType::String && key.type != FieldType::Boolean))
                    Fail(where + " is keyed by a field that is not an integer, string or boolean");
            }
        }
    }
    std::set<std::string_view> protoNames;
    std::set<uint32_t> protoTags;
    for (const Protocol& p : protocols) {
        if (!protoNames.insert(p.name).second) Fail("protocol '" + p.name + "' is defined twice");
        if (!protoTags.insert(p.tag).second) Fail("protocol tag " + std::to_string(p.tag) + " is used twice");
        // The cast to int keeps the comparison signed, so that a negative index, meaning no type,
        // passes.
        if (p.request >= static_cast<int>(types.size()) || p.response >= static_cast<int>(types.size()))
            Fail("protocol '" + p.name + "' names no valid type");
    }
}

// Builds from the inside out, because an array needs the finished bytes of its elements: fields,
// then types and protocols, then the group. Tags are written in ascending order, and values that
// are false or absent are left out.
std::string Schema::Write() const {
    std::vector<std::string> typeBytes;
    for (const Type& t : types) {
        std::vector<std::string> fieldBytes;
        for (const Field& f : t.fields) {
            StructWriter w;
            w.Data(kFieldName, f.name);
            switch (f.type) {
                case FieldType::Integer:
                    w.Integer(kFieldBuildin, kBuildinInteger);
                    if (f.decimal > 0) w.Integer(kFieldType, f.decimal);
                    break;
                case FieldType::Boolean: w.Integer(kFieldBuildin, kBuildinBoolean); break;
                case FieldType::String:
                    w.Integer(kFieldBuildin, kBuildinString);
                    if (f.binary) w.Integer(kFieldType, 1);
                    break;
                case FieldType::Double: w.Integer(kFieldBuildin, kBuildinDouble); break;
                // No built-in type is written for a struct, since its absence is how ReadField
                // recognizes one.
                case FieldType::Struct: w.Integer(kFieldType, f.typeIndex); break;
            }
            w.Integer(kFieldTag, f.tag);
            if (f.array) w.Boolean(kFieldArray, true);
            // Tag 0 is a valid key, so the test is for a negative value and not for zero.
            if (f.keyTag >= 0) w.Integer(kFieldKey, f.keyTag);
            if (f.map) w.Boolean(kFieldMap, true);
            fieldBytes.push_back(w.Finish());
        }
        StructWriter w;
        w.Data(kTypeName, t.name);
        // An empty array is left out altogether; reading gives the same empty list back.
        if (!t.fields.empty()) w.Data(kTypeFields, StructWriter::Elements(fieldBytes));
        typeBytes.push_back(w.Finish());
    }
    std::vector<std::string> protoBytes;
    for (const Protocol& p : protocols) {
        StructWriter w;
        w.Data(kProtoName, p.name);
        w.Integer(kProtoTag, p.tag);
        if (p.request >= 0) w.Integer(kProtoRequest, p.request);
        if (p.response >= 0) w.Integer(kProtoResponse, p.response);
        if (p.confirm) w.Boolean(kProtoConfirm, true);
        protoBytes.push_back(w.Finish());
    }
    StructWriter group;
    if (!typeBytes.empty()) group.Data(kGroupTypes, StructWriter::Elements(typeBytes));
    if (!protoBytes.empty()) group.Data(kGroupProtocols, StructWriter::Elements(protoBytes));
    return group.Finish();
}

// The pointer leads into `types` and holds only while that vector is unchanged. An unknown name
// gives null.
const Type* Schema::FindType(std::string_view name) const {
    for (const Type& t : types)
        if (t.name == name) return &t;
    return nullptr;
}

const Protocol* Schema::FindProtocol(std::string_view name) const {
    for (const Protocol& p : protocols)
        if (p.name == name) return &p;
    return nullptr;
}

// Link refuses a tag that is used twice, so in a linked schema the first match is the only one.
const Protocol* Schema::FindProtocol(uint32_t tag) const {
    for (const Protocol& p : protocols)
        if (p.tag == tag) return &p;
    return nullptr;
}

// Gives forms such as "integer(2)", "*Item(id)" for an array keyed by its field id, and "*Entry()"
// for a map. The keyed form reads f.st, so the schema must be linked.
std::string FieldTypeName(const Schema& schema, const Field& f) {
    std::string s = f.array ? "*" : "";
    switch (f.type) {
        case FieldType::Integer:
            s += "integer";
            if (f.decimal > 0) {
                int digits = 0;
                // Counts how often the scale can be divided by ten: 100 goes to 10 and then 1,
                // which gives 2. A scale of 1 is shown as "(0)".
                for (int64_t d = f.decimal; d >= 10; d /= 10) ++digits;
                s.append("(").append(std::to_string(digits)).append(")");
            }
            break;
        case FieldType::Boolean: s += "boolean"; break;
        case FieldType::String: s += f.binary ? "binary" : "string"; break;
        case FieldType::Double: s += "double"; break;
        case FieldType::Struct:
            s += schema.types[static_cast<size_t>(f.typeIndex)].name;
            if (f.map)
                s += "()";
            else if (f.keyIndex >= 0)
                s.append("(").append(f.st->fields[static_cast<size_t>(f.keyIndex)].name).append(")");
            break;
    }
    return s;
}

// Lists the types in index order and then the protocols. A field reads like "    name 0 : string"
// and a protocol like "protocol login 1 request Login response nil", where nil stands for a
// negative type index.
std::string Schema::Dump() const {
    std::string out;
    for (const Type& t : types) {
        out += "type " + t.name + "\n";
        for (const Field& f : t.fields)
            out += "    " + f.name + " " + std::to_string(f.tag) + " : " + FieldTypeName(*this, f) + "\n";
    }
    for (const Protocol& p : protocols) {
        out += "protocol " + p.name + " " + std::to_string(p.tag);
        out += " request " + (p.request >= 0 ? types[static_cast<size_t>(p.request)].name : std::string("nil"));
        out += " response " + (p.response >= 0 ? types[static_cast<size_t>(p.response)].name : std::string("nil"));
        if (p.confirm) out += " confirm";
        out += "\n";
    }
    return out;
}

}  // namespace platform::sproto
