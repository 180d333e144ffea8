// Skips a test that needs what the build without the desktop back ends (LARKMOOR_BACKENDS=null) does
// not have, saying why; in the desktop build the test runs. Whole files that need them are left out
// of that build instead (LARKMOOR_DESKTOP_TESTS in tests/CMakeLists.txt).
#pragma once

#include <gtest/gtest.h>

#include "platform/render/Display.h"
#include "platform/render/Font.h"

// Screenshots, previews, pixels read back from the screen.
#define LARKMOOR_NEEDS_PIXELS()                                                                               \
    do {                                                                                                      \
        if (const std::string why = platform::render::PixelsUnavailable(); !why.empty()) GTEST_SKIP() << why; \
    } while (false)

// Text measured or drawn with a font.
#define LARKMOOR_NEEDS_FONTS()                                                                               \
    do {                                                                                                     \
        if (const std::string why = platform::render::FontsUnavailable(); !why.empty()) GTEST_SKIP() << why; \
    } while (false)

namespace testsupport {

// " --screenshot FRAME:FILE" for a run in a build that draws pixels; nothing in one that does not
// (which refuses screenshots), so that the rest of what the run does is still checked there.
inline std::string ScreenshotOption(long frame, const std::string& file) {
    if (!platform::render::PixelsUnavailable().empty()) return "";
    return " --screenshot " + std::to_string(frame) + ":" + file;
}

}  // namespace testsupport
