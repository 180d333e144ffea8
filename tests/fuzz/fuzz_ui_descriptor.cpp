// Reads a UI package descriptor: any bytes give a descriptor or one UIPackageError, nothing else.
#include <cstdint>
#include <string>

#include "platform/ui/UIPackage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        platform::ui::UIPackage::CheckDescriptor(text, "Fuzz/package.json");
    } catch (const platform::ui::UIPackageError&) {
    }
    return 0;
}
