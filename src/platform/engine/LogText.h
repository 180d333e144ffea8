// Text from outside (a peer's request, a file name, a stored title) as it may be printed in a log line,
// a message or on a terminal.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Control bytes and the backslash become \xHH, so a line break or an escape sequence inside cannot
// forge a line or drive a terminal. `asciiOnly` escapes every byte outside printable ASCII too, for
// peer input that need not be UTF-8. Longer than `maxBytes`: cut, with the length said.
std::string EscapeForLog(std::string_view text, size_t maxBytes = 256, bool asciiOnly = true);
// The whole of a stored text as printed: control bytes escaped, UTF-8 kept.
inline std::string EscapeForPrinting(std::string_view text) { return EscapeForLog(text, text.size(), false); }
// Whether a name holds a control byte (below 0x20, or 0x7f).
bool HasControlBytes(std::string_view text);

}  // namespace platform
