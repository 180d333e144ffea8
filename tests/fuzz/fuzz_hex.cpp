// HexDecode of arbitrary text; what decodes must round-trip through HexEncode.
#include <cstdint>
#include <string>

#include "net/Crypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        Net::Bytes b = Net::Crypt::HexDecode(text);
        if (b.size() != size / 2) __builtin_trap();
        if (Net::Crypt::HexDecode(Net::Crypt::HexEncode(b)) != b) __builtin_trap();
    } catch (const Net::FormatError&) {
    }
    return 0;
}
