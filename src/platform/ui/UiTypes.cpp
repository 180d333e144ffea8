// Colours and anchors written as text in package files and scripts.
#include "platform/ui/UiTypes.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

namespace platform::ui {

std::optional<Color> ParseColor(const std::string& text) {
    if (text.size() != 7 && text.size() != 9) return std::nullopt;
    if (text[0] != '#') return std::nullopt;
    // Alpha starts at 255, so the seven-character form comes out opaque.
    unsigned v[4] = {0, 0, 0, 255};
    // Checked first because stoul would accept a sign or a space, and throws when it finds no
    // digit.
    for (size_t i = 1; i < text.size(); ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    for (size_t c = 0; c < (text.size() - 1) / 2; ++c)
        v[c] = static_cast<unsigned>(std::stoul(text.substr(1 + 2 * c, 2), nullptr, 16));
    return Color{v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
}

std::string FormatColor(const Color& c) {
    // Clamping keeps each channel to two hex digits: 0.4 becomes 102, written "66", and 1.5
    // becomes "ff".
    auto b = [](float f) { return static_cast<unsigned>(std::lround(std::fmin(1.0f, std::fmax(0.0f, f)) * 255)); };
    char buf[16];
    std::snprintf(buf, sizeof buf, "#%02x%02x%02x%02x", b(c.r), b(c.g), b(c.b), b(c.a));
    return buf;
}

namespace {
constexpr std::pair<std::string_view, unsigned> kAnchorNames[] = {
    {"right", kAnchorRight},
    {"bottom", kAnchorBottom},
    {"centerX", kAnchorCenterX},
    {"centerY", kAnchorCenterY},
    {"width", kAnchorWidth},
    {"height", kAnchorHeight},
    {"left", 0u},
    {"top", 0u},
};
}  // namespace

std::optional<unsigned> AnchorByName(std::string_view name) {
    for (auto& [n, bit] : kAnchorNames)
        if (n == name) return bit;
    return std::nullopt;
}

std::vector<std::string> AnchorNames(unsigned anchors) {
    std::vector<std::string> out;
    for (auto& [n, bit] : kAnchorNames)
        if (bit && (anchors & bit)) out.emplace_back(n);
    return out;
}

}  // namespace platform::ui
