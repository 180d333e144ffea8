// The application's folders, its language and its quit request.
#include "platform/engine/Application.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Engine.h"

namespace platform {

std::string Application::streamingAssetsPath;
std::string Application::persistentDataPath;
std::string Application::dataPath;
std::string Application::platform = "Android";
std::map<std::string, std::string> Application::arguments;
bool Application::isEditor = false;
std::string Application::language_ = "zh";

void Application::Quit() {
    if (Engine* e = Engine::Current()) e->RequestQuit();
}

const std::vector<std::string>& Application::languages() {
    static const std::vector<std::string> known{"zh", "en"};
    return known;
}

void Application::SetLanguage(const std::string& language) {
    const auto& known = languages();
    if (std::find(known.begin(), known.end(), language) == known.end())
        throw std::invalid_argument("unknown language \"" + language + "\" (zh, en)");
    language_ = language;
}

std::string Application::LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    std::string locale;
    for (const char* v : {lcAll, lcMessages, lang})
        if (v && *v) {
            locale = v;
            break;
        }
    if (locale.empty() || locale == "C" || locale.starts_with("C.") || locale == "POSIX") return "zh";
    return locale.starts_with("zh") ? "zh" : "en";
}

}  // namespace platform
