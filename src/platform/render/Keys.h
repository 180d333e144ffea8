// Key names and codes as SDL has them, without SDL: input scripts, scripts and the UI toolkit name
// keys the same way in every build, and a window's key events (SDL's own names) match them.
#pragma once

#include <string>
#include <string_view>

namespace platform::render {

// The codes scripts see (`keyCode`): a printable key is its character in lower case ('s' is 115);
// the others are SDL's key codes.
namespace key {
constexpr int Backspace = 0x08, Tab = 0x09, Return = 0x0D, Escape = 0x1B, Space = 0x20, Delete = 0x7F;
constexpr int Right = 0x4000004F, Left = 0x40000050, Down = 0x40000051, Up = 0x40000052;
constexpr int Home = 0x4000004A, End = 0x4000004D, KeypadEnter = 0x40000058;
}  // namespace key

// The code of a key name in any case ("Space", "left ctrl", "s", "é"); 0 when no key has that name.
int KeyFromName(std::string_view name);
// The canonical spelling of a key ("S", "Left Ctrl", "Keypad 7"); empty for an unknown code.
std::string KeyName(int code);

}  // namespace platform::render
