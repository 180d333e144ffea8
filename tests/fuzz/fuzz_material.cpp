// The reader of materials (.mat JSON), with references that resolve to small valid assets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzAssetRefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        (void)platform::ReadMaterial(text, "m", "m.mat", FuzzRefs());
    } catch (const platform::BundleError&) {
    }
    return 0;
}
