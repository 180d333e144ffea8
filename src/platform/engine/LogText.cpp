// The escaping of outside text for log lines, messages and terminals.
#include "platform/engine/LogText.h"

#include <algorithm>

namespace platform {

std::string EscapeForLog(std::string_view text, size_t maxBytes, bool asciiOnly) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    out.reserve(std::min(text.size(), maxBytes) + 8);
    for (size_t i = 0; i < text.size() && i < maxBytes; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const bool plain = c >= 0x20 && c != 0x7f && c != '\\' && (!asciiOnly || c < 0x7f);
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (text.size() > maxBytes) out += "... (" + std::to_string(text.size()) + " bytes)";
    return out;
}

bool HasControlBytes(std::string_view text) {
    for (char ch : text) {
        const unsigned char c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f) return true;
    }
    return false;
}

}  // namespace platform
