// The start-up the game and the editor share: the options applied, the input script loaded, the
// display opened (a window, or headless) and the engine on it; at the end, the screenshot report.
// It holds no scene and no script environment: the app builds its scene on engine(), so a scene and
// its scripts can be torn down and built again in the same window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "host/HostOptions.h"
#include "platform/engine/DisplayBackend.h"
#include "platform/engine/Engine.h"

namespace Larkmoor {

class HostApp {
public:
    // `title` is the window's caption (empty: the display's own).
    explicit HostApp(const HostOptions& options, const std::string& title = {});

    platform::Engine& engine() { return *engine_; }
    // Nothing is drawn on screen (asked for, or no window system).
    bool headless() const { return headless_; }
    // An input script plays this run.
    bool scripted() const { return scripted_; }
    // The display; null while a headless one has not been opened.
    platform::render::Display* display() { return backend_->display(); }

    // Runs the frames the options ask for (until quit when none), `beforeFrame` ahead of each, and
    // returns how many ran.
    long Run(const std::function<void(long frame)>& beforeFrame);
    // 0 when every screenshot asked for was written; else 1, each failure on standard error.
    int ScreenshotStatus(long framesRun) const;

private:
    long frames_;
    bool headless_ = true;
    bool scripted_ = false;
    platform::DisplayBackend* backend_ = nullptr;  // owned by the engine
    std::unique_ptr<platform::Engine> engine_;
};

}  // namespace Larkmoor
