// References for the asset reader targets: any ".png" is a small valid image, any ".mat" a small
// material, anything else a few bytes; a name containing "missing" cannot be read.
#pragma once

#include <string>

#include "platform/bundle/Assets.h"
#include "platform/bundle/BundleError.h"

inline const std::string& FuzzPng() {
    // 2x2 RGBA.
    static const unsigned char png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49,
                                        0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06,
                                        0x00, 0x00, 0x00, 0x72, 0xb6, 0x0d, 0x24, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44,
                                        0x41, 0x54, 0x78, 0xda, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x84, 0x19, 0x60,
                                        0x0c, 0x00, 0x47, 0xca, 0x07, 0xf9, 0x1a, 0xb6, 0xf1, 0xa9, 0x00, 0x00, 0x00,
                                        0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    static const std::string s(reinterpret_cast<const char*>(png), sizeof png);
    return s;
}

inline platform::AssetRefs FuzzRefs() {
    platform::ReferenceReader r = [](const std::string& ref) -> std::string {
        if (ref.find("missing") != std::string::npos) throw platform::BundleError("missing " + ref);
        if (ref.size() >= 4 && ref.compare(ref.size() - 4, 4, ".png") == 0) return FuzzPng();
        if (ref.size() >= 4 && ref.compare(ref.size() - 4, 4, ".mat") == 0) return R"({"mainTexture":"t.png"})";
        return "RIFF";
    };
    return {r, r};
}
