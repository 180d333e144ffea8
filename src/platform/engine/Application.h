// The application's base folders and its quit request, as the engine reports them.
#pragma once

#include <map>
#include <string>
#include <vector>

namespace platform {

class Application {
public:
    // The three base folders: the packaged asset folder (read-only), the writable data folder and the
    // application's own data folder. Set once at start-up, before the first reader.
    static std::string streamingAssetsPath;
    static std::string persistentDataPath;
    static std::string dataPath;

    static std::string platform;  // the running platform's name
    // The start-up arguments meant for the game's scripts, by name: "level" from `--level ID`.
    static std::map<std::string, std::string> arguments;
    static bool isEditor;

    // Ends the run through the normal quit path at the next frame boundary.
    static void Quit();

    // The language of what the player reads: the host's own screens take their texts in it, and
    // the game's scripts read it to pick theirs.
    static const std::string& language() { return language_; }
    // Throws std::invalid_argument for a language not in `languages()`.
    static void SetLanguage(const std::string& language);
    static const std::vector<std::string>& languages();  // "zh", "en"
    // The language the locale settings name (LC_ALL, else LC_MESSAGES, else LANG; null or empty:
    // unset): "zh" for a Chinese locale and when none says anything (unset, "C", "POSIX"), as the
    // game is Chinese; "en" for every other language.
    static std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

private:
    static std::string language_;
};

}  // namespace platform
