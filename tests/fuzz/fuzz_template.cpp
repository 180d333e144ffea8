// The reader of scene-object templates (.prefab JSON), with references that resolve to small valid
// assets.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzAssetRefs.h"
#include "platform/engine/Engine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        auto obj = platform::ReadTemplate(text, "t", "t.prefab", FuzzRefs());
        // A template that reads must copy into a scene.
        platform::Engine engine;
        platform::GameObject::Instantiate(*obj);
    } catch (const platform::BundleError&) {
    }
    return 0;
}
