#include "host/HostOptions.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "config/CommonConfigs.h"
#include "host/GameScene.h"
#include "host/LuaManager.h"
#include "host/Main.h"
#include "platform/audio/null/NullAudio.h"
#include "platform/engine/Application.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/engine/InputScript.h"
#include "platform/render/Display.h"
#include "platform/engine/EngineLog.h"
#include "platform/http/Http.h"
#include "platform/services/desktop/DesktopServices.h"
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
    std::error_code ec;
    std::filesystem::create_directories(o.data, ec);
    if (ec) platform::EngineLog::Warning("cannot create the writable data folder " + o.data + ": " + ec.message());
    if (o.useLocal) CommonConfigs::isUseLocal = *o.useLocal;
    if (o.abEncrypt) CommonConfigs::isABEncrypt = *o.abEncrypt;
    if (o.httpStallSeconds) {
        if (*o.httpStallSeconds < 1) throw std::invalid_argument("the HTTP stall time must be at least 1 second");
        platform::http::DefaultOptions().stallTimeoutSeconds = *o.httpStallSeconds;
    }
    std::stringstream channels(o.logChannels);
    for (std::string c; std::getline(channels, c, ',');) {
        if (c == "i")
            GM::Log::isLogInfo = true;
        else if (c == "d")
            GM::Log::isLogDebug = true;
        else if (c == "w")
            GM::Log::isLogWarning = true;
        else if (c == "e")
            GM::Log::isLogError = true;
        else if (!c.empty())
            throw std::invalid_argument("unknown log channel '" + c + "' (use i, d, w, e)");
    }
    CommonConfigs::Initialize();
}

// The audio device of the run: the default output, opened when the first sound needs it (a run
// without sound never loads the audio library), or the null device (one log line says why).
void OpenAudio(bool wanted) {
    auto toNull = [](const std::string& why) {
        platform::EngineLog::Info("audio: " + why + "; sound goes to the null device");
        return std::make_shared<platform::audio::NullDevice>();
    };
    if (!wanted) {
        platform::audio::SetCurrentDevice(toNull("audio is off"));
        return;
    }
    platform::audio::SetDeviceOpener([toNull]() -> std::shared_ptr<platform::audio::Device> {
        std::string why;
        if (auto device = platform::audio::OpenOutputDevice(&why)) return device;
        return toNull(why);
    });
}

int RunGame(const HostOptions& o) {
    ApplyHostOptions(o);
    OpenAudio(o.audio);
    Main::bootError_.clear();
    // A bad input script fails the run before anything starts.
    std::shared_ptr<platform::InputScript> script;
    if (!o.inputScript.empty())
        script = std::make_shared<platform::InputScript>(platform::InputScript::Load(o.inputScript));

    platform::render::DisplayOptions display;
    display.headless = o.headless;
    display.width = o.width;
    display.height = o.height;
    display.fitToDesktop = !o.sizeGiven;
    display.warn = [](const std::string& m) { platform::EngineLog::Warning(m); };
    auto backend = std::make_unique<platform::DisplayBackend>(
        [display] { return platform::render::OpenDisplay(display); }, o.headless);
    for (auto& [frame, file] : o.screenshots) backend->AddScreenshot(frame, file);
    const bool headless = backend->headless();
    platform::DisplayBackend* shots = backend.get();
    // The phone's services are the desktop stand-ins on the data folder; headless when the display is.
    // On-screen choices wait for an answer when someone can give one: at the window or by input script.
    platform::services::DesktopOptions services;
    services.dataFolder = o.data;
    services.headless = headless;
    services.interactive = !headless || script != nullptr;
    platform::services::InstallServices(platform::services::MakeDesktopServices(services));

    platform::EngineOptions engineOptions;
    engineOptions.headless = headless;
    engineOptions.fps = o.fps;
    engineOptions.fixedStep = o.fixedStep;
    platform::Engine engine(engineOptions);
    engine.screenWidth = o.width;
    engine.screenHeight = o.height;
    if (!headless) {
        // The window may have been fitted to the desktop.
        auto size = backend->display()->size();
        engine.screenWidth = size.x, engine.screenHeight = size.y;
        platform::EngineLog::Info("window " + std::to_string(size.x) + "x" + std::to_string(size.y) + " (" +
                                  backend->display()->description() + ")");
    }
    engine.SetBackend(std::move(backend));
    engine.SetInputScript(script);
    BuildGameScene(engine);

    // The first frame boots the scripts; a failed boot ends the run with a message.
    bool bootFailed = false;
    const long framesRun = engine.Run(o.frames, [&](long frame) {
        if (frame == 2 && !Main::bootError_.empty()) {
            bootFailed = true;
            engine.RequestQuit();
            return;
        }
        if (frame == o.pauseAt) engine.SendPause(true);
        if (frame == o.resumeAt) engine.SendPause(false);
    });
    if (!bootFailed && !Main::bootError_.empty()) bootFailed = true;
    // The environment closes while the engine and the published classes still exist, so finalizers
    // of script-held host objects run against live statics.
    LuaManager::Shutdown();
    platform::audio::SetCurrentDevice(nullptr);
    if (bootFailed) {
        std::fprintf(stderr, "larkmoor: boot failed: %s\n", Main::bootError_.c_str());
        return 1;
    }
    auto failures = shots->ScreenshotFailures(framesRun);
    for (auto& f : failures) std::fprintf(stderr, "larkmoor: screenshot %s\n", f.c_str());
    return failures.empty() ? 0 : 1;
}

}  // namespace Larkmoor
