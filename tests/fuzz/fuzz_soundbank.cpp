// The reader of sound banks (.soundbank JSON), with references that resolve to small valid assets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzAssetRefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto obj = platform::ReadSoundBank(text, "b", "b.soundbank", FuzzRefs());
        if (obj->audioClips.empty()) __builtin_trap();  // a bank holds at least one clip
    } catch (const platform::BundleError&) {
    }
    return 0;
}
