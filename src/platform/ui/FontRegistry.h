// The UI toolkit's fonts: registered font names with their files, the default font, the colour of the
// modal layer, and the built-in font resources that the host registers at start.
#pragma once

#include <map>
#include <optional>
#include <string>

namespace platform::ui {

struct FontFile {
    std::string path;
    int faceIndex = 0;  // face inside a font collection (.ttc)
    bool operator==(const FontFile&) const = default;
};

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Color&) const = default;
};

// A font loaded on demand from its file, at any size.
struct DynamicFont {
    std::string name;
    FontFile file;
};

class FontRegistry {
public:
    // Registers (or replaces) a font under its name.
    static void RegisterFont(const DynamicFont& font);
    // The font registered under `name`, or nothing.
    static std::optional<DynamicFont> GetFont(const std::string& name);
    // The default font's file; nothing when the default font is not registered.
    static std::optional<DynamicFont> GetDefaultFont();
    static void Clear();

    // Changes whenever a registration changes (text layout caches what it resolved).
    static inline unsigned generation = 0;
    // Name of the font used by texts that name none.
    static inline std::string defaultFont;
    // The dimming layer shown behind modal windows.
    static inline Color modalLayerColor{0, 0, 0, 0.5f};

private:
    static std::map<std::string, DynamicFont>& Fonts();
};

// The built-in resource set. Its fonts are system fonts standing in for the game's own.
class BuiltinResources {
public:
    // The file of a built-in font resource such as "Font/HarmonyOS_Sans_SC_Black"; nothing when the
    // name is unknown or none of its candidate files is installed.
    static std::optional<FontFile> LoadFont(const std::string& resourcePath);
    // Replaces the file of a built-in font resource (a machine with other fonts, tests).
    static void SetFont(const std::string& resourcePath, FontFile file);
    static void ResetFonts();

private:
    static std::map<std::string, FontFile>& Overrides();
};

}  // namespace platform::ui
