// The shared start-up of the game and the editor: options, input script, display and engine.
#include "host/HostApp.h"

#include <cstdio>

#include "platform/engine/EngineLog.h"
#include "platform/engine/InputScript.h"
#include "platform/render/Display.h"

namespace Larkmoor {

HostApp::HostApp(const HostOptions& o, const std::string& title) : frames_(o.frames) {
    ApplyHostOptions(o);
    // A bad input script fails the run before anything starts.
    std::shared_ptr<platform::InputScript> script;
    if (!o.inputScript.empty())
        script = std::make_shared<platform::InputScript>(platform::InputScript::Load(o.inputScript));
    scripted_ = script != nullptr;

    platform::render::DisplayOptions display;
    display.headless = o.headless;
    display.width = o.width;
    display.height = o.height;
    display.fitToDesktop = !o.sizeGiven;
    display.safeArea = o.safeArea;
    if (!title.empty()) display.title = title;
    display.warn = [](const std::string& m) { platform::EngineLog::Warning(m); };
    auto backend = std::make_unique<platform::DisplayBackend>(
        [display] { return platform::render::OpenDisplay(display); }, o.headless);
    for (auto& [frame, file] : o.screenshots) backend->AddScreenshot(frame, file);
    headless_ = backend->headless();
    backend_ = backend.get();

    platform::EngineOptions engineOptions;
    engineOptions.headless = headless_;
    engineOptions.fps = o.fps;
    engineOptions.fixedStep = o.fixedStep;
    engine_ = std::make_unique<platform::Engine>(engineOptions);
    engine_->screenWidth = o.width;
    engine_->screenHeight = o.height;
    engine_->safeArea = o.safeArea;
    if (!headless_) {
        // The window may have been fitted to the desktop.
        auto size = backend_->display()->size();
        engine_->screenWidth = size.x, engine_->screenHeight = size.y;
        engine_->safeArea = backend_->display()->safeArea();
        platform::EngineLog::Info("window " + std::to_string(size.x) + "x" + std::to_string(size.y) + " (" +
                                  backend_->display()->description() + ")");
    }
    engine_->SetBackend(std::move(backend));
    engine_->SetInputScript(std::move(script));
}

long HostApp::Run(const std::function<void(long frame)>& beforeFrame) { return engine_->Run(frames_, beforeFrame); }

int HostApp::ScreenshotStatus(long framesRun) const {
    auto failures = backend_->ScreenshotFailures(framesRun);
    for (auto& f : failures) std::fprintf(stderr, "larkmoor: screenshot %s\n", f.c_str());
    return failures.empty() ? 0 : 1;
}

}  // namespace Larkmoor
