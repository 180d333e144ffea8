// Key names and codes: the spellings scripts and input scripts use, in every build.
#include <gtest/gtest.h>

#include "platform/render/Keys.h"

namespace render = platform::render;

TEST(Keys, NamesInAnyCaseGiveTheCodeAndTheCanonicalSpelling) {
    struct Case {
        const char* name;
        int code;
        const char* canonical;
    } cases[] = {
        {"left ctrl", 0x400000E0, "Left Ctrl"},
        {"LEFT CTRL", 0x400000E0, "Left Ctrl"},
        {"s", 's', "S"},
        {"S", 's', "S"},
        {"space", render::key::Space, "Space"},
        {"Keypad Enter", render::key::KeypadEnter, "Keypad Enter"},
        {"backspace", render::key::Backspace, "Backspace"},
        {"F12", 0x40000045, "F12"},
        {"-", '-', "-"},
        {"\xC3\xA9", 0xE9, "\xC3\xA9"},            // é: its code point, not folded
        {"\xE2\x82\xAC", 0x20AC, "\xE2\x82\xAC"},  // €
        {"\xDF\xBF", 0x7FF, "\xDF\xBF"},          // the last two-byte character
        {"\xE0\xA0\x80", 0x800, "\xE0\xA0\x80"},  // and the first of three bytes
        {"", 0, ""},
        {"ab", 0, ""},
        {"Return2", 0, ""},
        {"A ", 0, ""},
        {"\xFF", 0, ""},
        {"\xC3", 0, ""},  // a UTF-8 lead byte alone
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(render::KeyFromName(c.name), c.code);
        EXPECT_EQ(render::KeyName(render::KeyFromName(c.name)), c.canonical);
    }
    EXPECT_EQ(render::KeyName(-5), "");
    EXPECT_EQ(render::KeyName(0x4000FFFF), "");
}
