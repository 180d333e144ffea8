// Font registry and the built-in font resources, mapped to fonts shipped by Debian.
#include "platform/ui/FontRegistry.h"

#include <filesystem>
#include <vector>

namespace platform::ui {
namespace {

struct BuiltinFont {
    const char* resourcePath;
    std::vector<FontFile> candidates;  // first installed one wins
};

// Noto Sans CJK (fonts-noto-cjk; the Black weight comes with fonts-noto-cjk-extra), face 2 is the
// Simplified Chinese one. DejaVu Sans Bold (fonts-dejavu-core) stands in for the Latin display font.
const std::vector<BuiltinFont>& BuiltinFonts() {
    static const std::vector<BuiltinFont> kBuiltins = {
        {"Font/HarmonyOS_Sans_SC_Black",
         {{"/usr/share/fonts/opentype/noto/NotoSansCJK-Black.ttc", 2},
          {"/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc", 2}}},
        {"Font/Montserrat-Black-2",
         {{"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", 0},
          {"/usr/share/fonts/truetype/noto/NotoSans-Black.ttf", 0},
          {"/usr/share/fonts/truetype/noto/NotoSans-Bold.ttf", 0}}},
    };
    return kBuiltins;
}

}  // namespace

std::map<std::string, DynamicFont>& FontRegistry::Fonts() {
    static std::map<std::string, DynamicFont> fonts;
    return fonts;
}

void FontRegistry::RegisterFont(const DynamicFont& font) { Fonts()[font.name] = font; }

std::optional<DynamicFont> FontRegistry::GetFont(const std::string& name) {
    auto it = Fonts().find(name);
    if (it == Fonts().end()) return std::nullopt;
    return it->second;
}

std::optional<DynamicFont> FontRegistry::GetDefaultFont() { return GetFont(defaultFont); }

void FontRegistry::Clear() { Fonts().clear(); }

std::map<std::string, FontFile>& BuiltinResources::Overrides() {
    static std::map<std::string, FontFile> overrides;
    return overrides;
}

std::optional<FontFile> BuiltinResources::LoadFont(const std::string& resourcePath) {
    std::error_code ec;
    if (auto it = Overrides().find(resourcePath); it != Overrides().end()) {
        if (std::filesystem::is_regular_file(it->second.path, ec)) return it->second;
        return std::nullopt;
    }
    for (auto& f : BuiltinFonts()) {
        if (resourcePath != f.resourcePath) continue;
        for (auto& c : f.candidates)
            if (std::filesystem::is_regular_file(c.path, ec)) return c;
        return std::nullopt;
    }
    return std::nullopt;
}

void BuiltinResources::SetFont(const std::string& resourcePath, FontFile file) {
    Overrides()[resourcePath] = std::move(file);
}

void BuiltinResources::ResetFonts() { Overrides().clear(); }

}  // namespace platform::ui
