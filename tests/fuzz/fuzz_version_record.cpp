// Version records from arbitrary text: parsing either fails cleanly or yields a record whose compact
// form parses back to the same record.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "launcher/VersionData.h"

namespace {

template <class R>
void Check(const std::string& text) {
    R record;
    try {
        Larkmoor::ParseVersionRecord(text, "fuzz", record);
    } catch (const std::runtime_error&) {
        return;  // includes JSON parse errors
    }
    std::string once = platform::DumpCompact(record.Serialize());
    R again;
    Larkmoor::ParseVersionRecord(once, "again", again);
    if (platform::DumpCompact(again.Serialize()) != once) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    Check<Larkmoor::ResVersionData>(text);
    Check<Larkmoor::ScriptVersionData>(text);
    return 0;
}
