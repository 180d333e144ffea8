// The reader of sprite atlases (.spriteatlas JSON), with references that resolve to small valid assets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzAssetRefs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto obj = platform::ReadSpriteAtlas(text, "a", "a.spriteatlas", FuzzRefs());
        for (const auto& s : obj->sprites)
            if (s.rect.x + s.rect.z > float(obj->texture->width)) __builtin_trap();  // sprites lie inside
    } catch (const platform::BundleError&) {
    }
    return 0;
}
