// The font seam: text measured and drawn a line at a time from a font file. SDL2_ttf in the desktop
// build (sdl/); the null build has no font rasteriser, and OpenFont says so.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::render {

// One line of text as coverage: `alpha` holds width * height bytes, rows from the top.
struct Coverage {
    int width = 0, height = 0;
    std::vector<uint8_t> alpha;
};

class Font {
public:
    virtual ~Font() = default;
    // Changes the size in pixels; false (with the reason in `why`) when the face cannot take it.
    virtual bool SetSize(int size, std::string* why) = 0;
    // Width in pixels of one line of UTF-8 text; 0 when it cannot be measured.
    virtual int Measure(const std::string& utf8) = 0;
    // The distance from one line's top to the next one's.
    virtual int LineHeight() = 0;
    // The line, antialiased; empty when nothing can be drawn.
    virtual Coverage Draw(const std::string& utf8) = 0;
};

// Why this build cannot measure or draw text; empty when it can.
std::string FontsUnavailable();

// Opens face `faceIndex` of the font file at `size` pixels; null, with the reason in `why`, when it
// cannot.
std::unique_ptr<Font> OpenFont(const std::string& path, int faceIndex, int size, std::string* why);

}  // namespace platform::render
