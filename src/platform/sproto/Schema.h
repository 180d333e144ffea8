// A parsed sproto schema: user types with their fields, protocols, and the binary form a schema
// travels in (itself a sproto message of the group / type / field / protocol schema).
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace platform::sproto {

// A binary schema that cannot be read, or a schema that cannot be written.
class SchemaError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

enum class FieldType : uint8_t { Integer, Boolean, String, Double, Struct };

struct Type;

struct Field {
    std::string name;
    uint32_t tag = 0;
    FieldType type = FieldType::Integer;
    bool array = false;
    bool binary = false;       // a string field declared as binary
    int64_t decimal = 0;       // fixed-point scale (10^digits) of an integer, 0 when none
    int typeIndex = -1;        // Struct: index into Schema::types
    const Type* st = nullptr;  // Struct: the element type
    int64_t keyTag = -1;       // array of structs sent keyed by the element field with this tag
    int keyIndex = -1;         // ... its index in st->fields
    bool map = false;          // array of a two-field type sent as first field -> second field
    int nameIndex = 0;         // 1-based number of the field within the whole schema (set by Link)
};

struct Type {
    std::string name;           // qualified: "Person.Phone", "foobar.request"
    std::vector<Field> fields;  // ascending tags
    uint32_t maxSlots = 0;      // the most field slots an encoding of this type can need
};

struct Protocol {
    std::string name;
    uint32_t tag = 0;
    int request = -1;  // index into Schema::types, -1 when none
    int response = -1;
    bool confirm = false;  // a response with no fields is still expected
};

class Schema {
public:
    std::vector<Type> types;          // sorted by name
    std::vector<Protocol> protocols;  // sorted by tag
    int fieldCount = 0;               // fields of all types (set by Link)

    // Reads a binary schema; SchemaError names what is wrong. Every index, tag and key is checked,
    // so the codec can trust the result.
    static std::shared_ptr<Schema> Read(std::string_view bytes);
    // The binary form; types must already be sorted by name and protocols by tag.
    std::string Write() const;
    // Resolves type indexes into pointers and checks keys and maps; Read calls it, builders too.
    void Link();

    const Type* FindType(std::string_view name) const;
    const Protocol* FindProtocol(std::string_view name) const;
    const Protocol* FindProtocol(uint32_t tag) const;
    // A readable listing of every type and protocol.
    std::string Dump() const;
};

// The schema language's name of a field's type: "integer", "integer(2)", "*Person(id)", "binary".
std::string FieldTypeName(const Schema& schema, const Field& field);

}  // namespace platform::sproto
