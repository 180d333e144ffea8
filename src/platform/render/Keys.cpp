// Key names and codes in SDL's spelling, from a table of its keys rather than from SDL itself.
#include "platform/render/Keys.h"

#include <algorithm>
#include <cctype>

namespace platform::render {

namespace {

struct NamedKey {
    int code;
    const char* name;
};

// Every key whose name is more than one character, as SDL 2 names it (the printable keys are their
// characters). A test of the desktop build holds this table to SDL's own answers.
// clang-format off
constexpr NamedKey kNamedKeys[] = {
    {0x8, "Backspace"}, {0x9, "Tab"}, {0xD, "Return"}, {0x1B, "Escape"}, {0x20, "Space"}, {0x7F, "Delete"},
    {0x40000039, "CapsLock"}, {0x4000003A, "F1"}, {0x4000003B, "F2"}, {0x4000003C, "F3"}, {0x4000003D, "F4"},
    {0x4000003E, "F5"}, {0x4000003F, "F6"}, {0x40000040, "F7"}, {0x40000041, "F8"}, {0x40000042, "F9"},
    {0x40000043, "F10"}, {0x40000044, "F11"}, {0x40000045, "F12"}, {0x40000046, "PrintScreen"},
    {0x40000047, "ScrollLock"}, {0x40000048, "Pause"}, {0x40000049, "Insert"}, {0x4000004A, "Home"},
    {0x4000004B, "PageUp"}, {0x4000004D, "End"}, {0x4000004E, "PageDown"}, {0x4000004F, "Right"},
    {0x40000050, "Left"}, {0x40000051, "Down"}, {0x40000052, "Up"}, {0x40000053, "Numlock"}, {0x40000054, "Keypad /"},
    {0x40000055, "Keypad *"}, {0x40000056, "Keypad -"}, {0x40000057, "Keypad +"}, {0x40000058, "Keypad Enter"},
    {0x40000059, "Keypad 1"}, {0x4000005A, "Keypad 2"}, {0x4000005B, "Keypad 3"}, {0x4000005C, "Keypad 4"},
    {0x4000005D, "Keypad 5"}, {0x4000005E, "Keypad 6"}, {0x4000005F, "Keypad 7"}, {0x40000060, "Keypad 8"},
    {0x40000061, "Keypad 9"}, {0x40000062, "Keypad 0"}, {0x40000063, "Keypad ."}, {0x40000065, "Application"},
    {0x40000066, "Power"}, {0x40000067, "Keypad ="}, {0x40000068, "F13"}, {0x40000069, "F14"}, {0x4000006A, "F15"},
    {0x4000006B, "F16"}, {0x4000006C, "F17"}, {0x4000006D, "F18"}, {0x4000006E, "F19"}, {0x4000006F, "F20"},
    {0x40000070, "F21"}, {0x40000071, "F22"}, {0x40000072, "F23"}, {0x40000073, "F24"}, {0x40000074, "Execute"},
    {0x40000075, "Help"}, {0x40000076, "Menu"}, {0x40000077, "Select"}, {0x40000078, "Stop"}, {0x40000079, "Again"},
    {0x4000007A, "Undo"}, {0x4000007B, "Cut"}, {0x4000007C, "Copy"}, {0x4000007D, "Paste"}, {0x4000007E, "Find"},
    {0x4000007F, "Mute"}, {0x40000080, "VolumeUp"}, {0x40000081, "VolumeDown"}, {0x40000085, "Keypad ,"},
    {0x40000086, "Keypad = (AS400)"}, {0x40000099, "AltErase"}, {0x4000009A, "SysReq"}, {0x4000009B, "Cancel"},
    {0x4000009C, "Clear"}, {0x4000009D, "Prior"}, {0x4000009F, "Separator"}, {0x400000A0, "Out"},
    {0x400000A1, "Oper"}, {0x400000A2, "Clear / Again"}, {0x400000A3, "CrSel"}, {0x400000A4, "ExSel"},
    {0x400000B0, "Keypad 00"}, {0x400000B1, "Keypad 000"}, {0x400000B2, "ThousandsSeparator"},
    {0x400000B3, "DecimalSeparator"}, {0x400000B4, "CurrencyUnit"}, {0x400000B5, "CurrencySubUnit"},
    {0x400000B6, "Keypad ("}, {0x400000B7, "Keypad )"}, {0x400000B8, "Keypad {"}, {0x400000B9, "Keypad }"},
    {0x400000BA, "Keypad Tab"}, {0x400000BB, "Keypad Backspace"}, {0x400000BC, "Keypad A"}, {0x400000BD, "Keypad B"},
    {0x400000BE, "Keypad C"}, {0x400000BF, "Keypad D"}, {0x400000C0, "Keypad E"}, {0x400000C1, "Keypad F"},
    {0x400000C2, "Keypad XOR"}, {0x400000C3, "Keypad ^"}, {0x400000C4, "Keypad %"}, {0x400000C5, "Keypad <"},
    {0x400000C6, "Keypad >"}, {0x400000C7, "Keypad &"}, {0x400000C8, "Keypad &&"}, {0x400000C9, "Keypad |"},
    {0x400000CA, "Keypad ||"}, {0x400000CB, "Keypad :"}, {0x400000CC, "Keypad #"}, {0x400000CD, "Keypad Space"},
    {0x400000CE, "Keypad @"}, {0x400000CF, "Keypad !"}, {0x400000D0, "Keypad MemStore"},
    {0x400000D1, "Keypad MemRecall"}, {0x400000D2, "Keypad MemClear"}, {0x400000D3, "Keypad MemAdd"},
    {0x400000D4, "Keypad MemSubtract"}, {0x400000D5, "Keypad MemMultiply"}, {0x400000D6, "Keypad MemDivide"},
    {0x400000D7, "Keypad +/-"}, {0x400000D8, "Keypad Clear"}, {0x400000D9, "Keypad ClearEntry"},
    {0x400000DA, "Keypad Binary"}, {0x400000DB, "Keypad Octal"}, {0x400000DC, "Keypad Decimal"},
    {0x400000DD, "Keypad Hexadecimal"}, {0x400000E0, "Left Ctrl"}, {0x400000E1, "Left Shift"},
    {0x400000E2, "Left Alt"}, {0x400000E3, "Left GUI"}, {0x400000E4, "Right Ctrl"}, {0x400000E5, "Right Shift"},
    {0x400000E6, "Right Alt"}, {0x400000E7, "Right GUI"}, {0x40000101, "ModeSwitch"}, {0x40000102, "AudioNext"},
    {0x40000103, "AudioPrev"}, {0x40000104, "AudioStop"}, {0x40000105, "AudioPlay"}, {0x40000106, "AudioMute"},
    {0x40000107, "MediaSelect"}, {0x40000108, "WWW"}, {0x40000109, "Mail"}, {0x4000010A, "Calculator"},
    {0x4000010B, "Computer"}, {0x4000010C, "AC Search"}, {0x4000010D, "AC Home"}, {0x4000010E, "AC Back"},
    {0x4000010F, "AC Forward"}, {0x40000110, "AC Stop"}, {0x40000111, "AC Refresh"}, {0x40000112, "AC Bookmarks"},
    {0x40000113, "BrightnessDown"}, {0x40000114, "BrightnessUp"}, {0x40000115, "DisplaySwitch"},
    {0x40000116, "KBDIllumToggle"}, {0x40000117, "KBDIllumDown"}, {0x40000118, "KBDIllumUp"}, {0x40000119, "Eject"},
    {0x4000011A, "Sleep"}, {0x4000011B, "App1"}, {0x4000011C, "App2"}, {0x4000011D, "AudioRewind"},
    {0x4000011E, "AudioFastForward"}, {0x4000011F, "SoftLeft"}, {0x40000120, "SoftRight"}, {0x40000121, "Call"},
    {0x40000122, "EndCall"},
};
// clang-format on

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The code point of a name that is exactly one UTF-8 character; 0 otherwise.
int SingleCharacter(std::string_view s) {
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const size_t n = s.size();
    if (n == 0) return 0;
    if (n == 1) return p[0] < 0x80 ? std::tolower(p[0]) : 0;
    const size_t want = p[0] >= 0xF0 ? 4 : p[0] >= 0xE0 ? 3 : p[0] >= 0xC0 ? 2 : 0;
    if (want != n) return 0;
    int code = p[0] & (0x3F >> (want - 1));
    for (size_t i = 1; i < n; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = code << 6 | (p[i] & 0x3F);
    }
    return code;
}

std::string Utf8(int code) {
    std::string out;
    const auto c = static_cast<unsigned>(code);
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | c >> 6);
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | c >> 12);
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | c >> 18);
        out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

int KeyFromName(std::string_view name) {
    if (const int c = SingleCharacter(name)) return c;
    for (const NamedKey& k : kNamedKeys)
        if (SameIgnoringCase(name, k.name)) return k.code;
    return 0;
}

std::string KeyName(int code) {
    for (const NamedKey& k : kNamedKeys)
        if (k.code == code) return k.name;
    // Past these, codes are SDL's scan code numbers, which only the table names.
    if (code <= 0 || code > 0x10FFFF) return "";
    return Utf8(code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code);
}

}  // namespace platform::render
