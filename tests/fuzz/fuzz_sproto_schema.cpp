// The binary-schema reader (newproto) on arbitrary bytes: it refuses with SchemaError or reads a
// schema that writes out and reads back the same.
#include <cstdint>
#include <string>

#include "platform/sproto/Schema.h"

namespace sp = platform::sproto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<sp::Schema> schema;
    try {
        schema = sp::Schema::Read(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const sp::SchemaError&) {
        return 0;
    }
    std::string bytes = schema->Write();
    auto again = sp::Schema::Read(bytes);
    if (again->Dump() != schema->Dump() || again->Write() != bytes) __builtin_trap();
    return 0;
}
