// Start-up options applied: base folders, switches, log channels and the derived paths.
#include "host/HostOptions.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "config/CommonConfigs.h"
#include "host/LuaManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/http/Http.h"
#include "util/Log.h"

namespace Larkmoor {

std::string DefaultDataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::string(xdg) + "/larkmoor";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/larkmoor";
    return std::filesystem::temp_directory_path().string() + "/larkmoor";
}

void ApplyHostOptions(const HostOptions& o) {
    platform::Application::streamingAssetsPath = o.packaged;
    platform::Application::persistentDataPath = o.data;
    platform::Application::dataPath = o.appData;
    platform::Application::arguments.clear();
    if (!o.level.empty()) platform::Application::arguments["level"] = o.level;
    std::error_code ec;
    std::filesystem::create_directories(o.data, ec);
    if (ec) platform::EngineLog::Warning("cannot create the writable data folder " + o.data + ": " + ec.message());
    platform::Application::SetLanguage(
        !o.language.empty() ? o.language
                            : platform::Application::LanguageFromLocale(
                                  std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"), std::getenv("LANG")));
    const platform::render::Insets& a = o.safeArea;
    if (a.left + a.right >= o.width || a.top + a.bottom >= o.height)
        throw std::invalid_argument("--safe-area: the insets " + std::to_string(a.left) + "," + std::to_string(a.top) +
                                    "," + std::to_string(a.right) + "," + std::to_string(a.bottom) +
                                    " leave nothing of a " + std::to_string(o.width) + "x" + std::to_string(o.height) +
                                    " screen");
    if (o.useLocal) CommonConfigs::isUseLocal = *o.useLocal;
    if (o.abEncrypt) CommonConfigs::isABEncrypt = *o.abEncrypt;
    if (o.httpStallSeconds) {
        if (*o.httpStallSeconds < 1) throw std::invalid_argument("the HTTP stall time must be at least 1 second");
        platform::http::DefaultOptions().stallTimeoutSeconds = *o.httpStallSeconds;
    }
    if (o.downloadConnections) {
        if (*o.downloadConnections < 1 || *o.downloadConnections > 64)
            throw std::invalid_argument("the download connections must be 1 to 64");
        platform::http::DefaultOptions().downloadConnections = size_t(*o.downloadConnections);
    }
    std::stringstream channels(o.logChannels);
    for (std::string c; std::getline(channels, c, ',');) {
        if (c == "i")
            GM::Log::isLogInfo = true;
        else if (c == "d") {
            GM::Log::isLogDebug = true;
            // The libraries' own diagnostics come with the debug channel.
            platform::EngineLog::SetDebug(true);
        } else if (c == "w")
            GM::Log::isLogWarning = true;
        else if (c == "e")
            GM::Log::isLogError = true;
        else if (!c.empty())
            throw std::invalid_argument("unknown log channel '" + c + "' (use i, d, w, e)");
    }
    LuaManager::developmentMode_ = o.development;
    CommonConfigs::Initialize();
}

}  // namespace Larkmoor
