// DesDecode of arbitrary ciphertext under an arbitrary key; a decoded text must encrypt back.
#include <cstdint>
#include <stdexcept>

#include "net/Crypt.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    Net::Bytes key(data, data + 8), text(data + 8, data + size);
    try {
        Net::Bytes plain = Net::Crypt::DesDecode(key, text);
        if (plain.size() >= text.size()) __builtin_trap();
        if (Net::Crypt::DesEncode(key, plain) != text) __builtin_trap();
    } catch (const std::invalid_argument&) {
    }
    Net::Bytes enc = Net::Crypt::DesEncode(key, text);
    if (Net::Crypt::DesDecode(key, enc) != text) __builtin_trap();
    return 0;
}
