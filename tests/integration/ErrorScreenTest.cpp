// The error screen as a run's screenshots show it: a boot error fills the window at any size with its
// text inside it; a runtime error is a band over the game, which goes on drawing beneath.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "TestSupport.h"
#include "platform/render/ImageFile.h"

using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

struct Shot {
    platform::render::Image image;
    // Whether the pixel is within a few steps of the colour #rrggbb.
    bool Is(int x, int y, uint32_t rgb) const {
        const uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
        const int want[3] = {int(rgb >> 16 & 0xff), int(rgb >> 8 & 0xff), int(rgb & 0xff)};
        for (int c = 0; c < 3; ++c)
            if (std::abs(p[c] - want[c]) > 6) return false;
        return true;
    }
    // Light (text) pixels in rows [y0, y1): a channel well above both backgrounds'.
    int Bright(int y0, int y1) const {
        int n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = 0; x < image.width; ++x) {
                const uint8_t* p = &image.rgba[static_cast<size_t>((y * image.width + x) * 4)];
                n += std::max({p[0], p[1], p[2]}) > 120;
            }
        return n;
    }
};

Shot Take(const TempDir& tmp, const std::string& main, const std::string& size, int frame, int* status = nullptr) {
    WriteFile(tmp / "src/main.lua", main);
    const std::string png = (tmp / ("shot-" + size + ".png")).string();
    auto r = RunCommand(testsupport::CliPath() + " run --headless --lang en --scripts " + (tmp / "src").string() +
                        " --data " + (tmp / "data").string() + " --size " + size + " --frames " +
                        std::to_string(frame + 2) + " --screenshot " + std::to_string(frame) + ":" + png);
    if (status) *status = r.status;
    return {platform::render::DecodePng(testsupport::ReadFile(png), png)};
}

TEST(ErrorScreen, ABootErrorFillsTheWindowAtEverySizeWithItsTextInside) {
    TempDir tmp;
    WriteFile(tmp / "src/game/rules.lua",
              "local M = {}\nfunction M.go() local board = nil; return board.dgi() end\nreturn M\n");
    const std::string main =
        "local R = require 'game/rules'\nfunction GetContainer() end\nfunction Main() R.go() end\n";
    for (const char* size : {"360x640", "1080x1920", "1280x720"}) {
        SCOPED_TRACE(size);
        int status = 0;
        const Shot s = Take(tmp, main, size, 3, &status);
        EXPECT_EQ(status, 1);
        const int w = s.image.width, h = s.image.height;
        // The red bar along the top, the screen's colour everywhere else it has no text.
        EXPECT_TRUE(s.Is(w / 2, 2, 0xe0564a));
        EXPECT_TRUE(s.Is(w - 3, h / 2, 0x15171d));
        EXPECT_TRUE(s.Is(w / 2, h - 3, 0x15171d));
        // Title, message and traceback at the top; the hint in the last tenth, inside the window.
        EXPECT_GT(s.Bright(0, h / 4), 500);
        EXPECT_GT(s.Bright(h * 9 / 10, h - 4), 50);
    }
}

TEST(ErrorScreen, ARuntimeErrorIsABandOverTheRunningGame) {
    TempDir tmp;
    // The game paints its own stage blue; an error every frame from the third on.
    const std::string main = R"(
function GetContainer() end
function Main()
    local g = Host.UI.UIGraph()
    g:DrawRect(4000, 4000, 0, "#000000", "#2050c0")
    Host.UI.UIRoot.inst:AddChild(g)
end
n = 0
function MainUpdate() n = n + 1; if n >= 3 then error("dig failed") end end
)";
    for (const char* size : {"360x640", "1080x1920"}) {
        SCOPED_TRACE(size);
        int status = 0;
        const Shot s = Take(tmp, main, size, 6, &status);
        EXPECT_EQ(status, 0);
        const int w = s.image.width, h = s.image.height;
        // The band (its design units scaled to the window's smaller side) at the top inside its margin,
        // empty beside the short message; the game's stage beside the band and below it.
        const double k = std::clamp(std::min(w, h) / 720.0, 0.75, 1.5);
        EXPECT_TRUE(s.Is(w - static_cast<int>(24 * k), static_cast<int>(100 * k), 0x3b1518));
        EXPECT_TRUE(s.Is(static_cast<int>(4 * k), static_cast<int>(100 * k), 0x2050c0));
        EXPECT_TRUE(s.Is(w / 2, static_cast<int>(200 * k), 0x2050c0));
        EXPECT_TRUE(s.Is(w / 2, h / 2, 0x2050c0));
        EXPECT_GT(s.Bright(0, h / 6), 200);
    }
}

}  // namespace
