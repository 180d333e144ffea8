// The texts of the host's own screens (the ad stand-in, the saved-game picker, the editor's recovery
// dialog, the error screen), one table per language of Application::languages(). Messages that the
// system fixes in one language and the command-line tools' output are not here.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform::ui {

// The text of `key` in the application's language; a key missing there falls back to English,
// and a key no table has comes back as itself, so a slip shows instead of an empty screen.
// Texts with a {0} take fmt's positional arguments.
std::string HostText(std::string_view key);
// The same in a given language.
std::string HostText(std::string_view key, std::string_view language);

// The table of a language (empty for one that has none).
const std::vector<std::pair<std::string_view, std::string_view>>& HostTextTable(std::string_view language);

}  // namespace platform::ui
