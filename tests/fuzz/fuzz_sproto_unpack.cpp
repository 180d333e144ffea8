// Zero unpacking of arbitrary bytes: it fails with a reason or gives words that pack and unpack back
// to themselves, and the two-pass form agrees with the one-call form.
#include <cstdint>
#include <string>

#include "platform/sproto/Wire.h"

namespace sp = platform::sproto;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string out;
    const char* err = sp::Unpack(data, size, out);
    size_t unpacked = 0;
    if ((sp::UnpackedSize(data, size, unpacked) == nullptr) != (err == nullptr)) __builtin_trap();
    if (err) return 0;
    if (out.size() != unpacked || out.size() % 8 != 0 || out.size() > size * 8) __builtin_trap();
    std::string packed;
    sp::Pack(reinterpret_cast<const uint8_t*>(out.data()), out.size(), packed);
    if (packed.size() > out.size() + 2 * ((out.size() + 2047) / 2048)) __builtin_trap();
    std::string back;
    if (sp::Unpack(reinterpret_cast<const uint8_t*>(packed.data()), packed.size(), back) || back != out)
        __builtin_trap();
    return 0;
}
