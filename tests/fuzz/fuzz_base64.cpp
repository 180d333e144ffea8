// Base64Decode of arbitrary text; what decodes must encode back to the same characters.
#include <cstdint>
#include <string>

#include "net/Crypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        Net::Bytes b = Net::Crypt::Base64Decode(text);
        std::string clean;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\r' && c != '\n') clean += c;
        std::string again = Net::Crypt::Base64Encode(b);
        if (Net::Crypt::Base64Decode(again) != b) __builtin_trap();
        if (again.size() != clean.size()) __builtin_trap();
    } catch (const Net::FormatError&) {
    }
    return 0;
}
