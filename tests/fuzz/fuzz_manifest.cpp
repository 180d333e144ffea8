// Reading a manifest: the input as manifest.json text, and as a manifest bundle.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleError.h"
#include "platform/bundle/BundleManifest.h"

namespace {
void Use(const platform::BundleManifest& m) {
    for (const auto& name : m.GetAllAssetBundles()) {
        (void)m.GetAllDependencies(name);
        (void)m.GetOffset(name, true);
    }
    // What was read must write back and read again the same.
    auto again = platform::BundleManifest::FromJson(m.ToJson(), "again");
    if (again.ToJson() != m.ToJson()) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        Use(platform::BundleManifest::FromJson(text, "fuzz.json"));
    } catch (const platform::BundleError&) {
    }
    std::string error;
    if (auto bundle = platform::AssetBundle::LoadFromMemory(text, 0, "fuzz", &error)) {
        try {
            Use(platform::BundleManifest::FromBundle(*bundle));
        } catch (const platform::BundleError&) {
        }
    }
    return 0;
}
