// The key table against SDL itself: every name SDL has for a key, in every case, gives SDL's code
// and SDL's spelling, so scripts and input scripts read the same in the build without SDL.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "platform/render/Keys.h"

namespace render = platform::render;

TEST(KeysMatchSdl, EveryScancodeNameAndCharacter) {
    int named = 0;
    for (int s = 0; s < SDL_NUM_SCANCODES; ++s) {
        const std::string name = SDL_GetScancodeName(static_cast<SDL_Scancode>(s));
        if (name.empty()) continue;
        std::string lower = name, upper = name;
        std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        for (const std::string& n : {name, lower, upper}) {
            SCOPED_TRACE(n);
            const SDL_Keycode sdl = SDL_GetKeyFromName(n.c_str());
            ASSERT_EQ(render::KeyFromName(n), sdl);
            EXPECT_EQ(render::KeyName(sdl), SDL_GetKeyName(sdl));
        }
        ++named;
    }
    EXPECT_GT(named, 200);  // SDL did answer
    // Characters name themselves: ASCII and beyond (é, ß, €, あ).
    for (int c : {int{'0'}, int{'a'}, int{'z'}, int{'['}, int{'~'}, 0xE9, 0xDF, 0x20AC, 0x3042}) {
        SCOPED_TRACE(c);
        const std::string name = SDL_GetKeyName(c);
        EXPECT_EQ(render::KeyName(c), name);
        EXPECT_EQ(render::KeyFromName(name), SDL_GetKeyFromName(name.c_str()));
    }
}
