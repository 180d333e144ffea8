// The null build has no font rasteriser: texts lay out without widths and draw as nothing.
#include "platform/render/Font.h"

namespace platform::render {

std::string FontsUnavailable() { return "this build has no font rasteriser (LARKMOOR_BACKENDS=null)"; }

std::unique_ptr<Font> OpenFont(const std::string&, int, int, std::string* why) {
    if (why) *why = FontsUnavailable();
    return nullptr;
}

}  // namespace platform::render
