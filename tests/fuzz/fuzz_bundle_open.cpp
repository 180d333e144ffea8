// Opening a bundle file at an offset: the first two bytes pick the offset, the rest is the file.
// Every entry of an archive that opens is read as well.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bundle/AssetBundle.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const uint64_t offset = (uint64_t(data[0]) | uint64_t(data[1]) << 8) % 1100;
    std::string bytes(reinterpret_cast<const char*>(data + 2), size - 2);
    std::string error;
    auto bundle = platform::AssetBundle::LoadFromMemory(std::move(bytes), offset, "fuzz", &error);
    if (!bundle) return 0;
    for (const auto& name : bundle->GetAllAssetNames()) {
        (void)bundle->Contains(name);
        (void)bundle->ReadEntry(name, &error);
    }
    (void)bundle->LoadTextAsset("main");
    bundle->Unload(true);
    return 0;
}
