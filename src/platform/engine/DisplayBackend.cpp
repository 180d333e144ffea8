// Display back end: input polling, the render step on demand, screenshots and present.
#include "platform/engine/DisplayBackend.h"

#include <algorithm>
#include <stdexcept>

#include "platform/engine/Camera.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneRendering.h"
#include "platform/render/ImageFile.h"

namespace platform {

DisplayBackend::DisplayBackend(DisplayFactory open, bool headless)
    : drawEveryFrame(!headless), open_(std::move(open)), headless_(headless) {
    if (!headless_) {
        Open();
        // The opened display has the last word: if the factory returns a headless one although a
        // window was asked for, drawing every frame is switched off too.
        headless_ = display_->headless();
        drawEveryFrame = !headless_;
    }
}

// Members initialise in declaration order: drawEveryFrame reads the parameter before the move
// empties it, and headless_ reads display_ after the move. Reordering the fields in the class
// would break this. The display must not be null.
DisplayBackend::DisplayBackend(std::unique_ptr<render::Display> display)
    : drawEveryFrame(!display->headless()), display_(std::move(display)), headless_(display_->headless()) {}

render::Display& DisplayBackend::Open() {
    if (!display_) {
        if (!open_) throw std::logic_error("DisplayBackend: no display");
        display_ = open_();
        if (!display_) throw std::runtime_error("DisplayBackend: the display could not be opened");
        if (resized_) display_->Resize(resized_->x, resized_->y);
    }
    return *display_;
}

void DisplayBackend::ResizeScreen(int width, int height) {
    resized_ = glm::ivec2(width, height);
    if (display_) display_->Resize(width, height);
}

render::Renderer* DisplayBackend::renderer() { return &Open().renderer(); }

bool DisplayBackend::HasTargetCameras() const {
    for (const Camera* c : CameraRegistry())
        if (c->targetTexture && c->enabled && !c->destroyed()) return true;
    return false;
}

void DisplayBackend::PollInput(Engine& engine, Input& input, bool& quitRequested) {
    // A headless display has no events of its own; do not open one just to ask.
    if (!display_) return;
    const glm::ivec2 size = display_->size();
    if (size.x > 0 && size.y > 0) {
        engine.screenWidth = size.x;
        engine.screenHeight = size.y;
        engine.safeArea = display_->safeArea();
    }
    events_.clear();
    if (display_->PollEvents(events_)) quitRequested = true;
    for (auto& e : events_) input.Apply(e, engine.screenHeight);
}

void DisplayBackend::Render(Engine& engine) {
    const long frame = engine.frameCount();
    // Targets are drawn every frame, headless too: someone reads them.
    if (HasTargetCameras()) engine.RenderTargetCameras(Open().renderer());
    const bool shotDue = std::any_of(shots_.begin(), shots_.end(), [&](const Shot& s) { return s.frame == frame; });
    if (drawEveryFrame || shotDue) EnsureDrawn(engine);
}

void DisplayBackend::EnsureDrawn(Engine& engine) {
    if (drawnFrame_ == engine.frameCount()) return;
    // Marked before drawing, so a request for the screen made during RenderScreen returns at once
    // instead of recursing.
    drawnFrame_ = engine.frameCount();
    engine.RenderScreen(Open().renderer());
}

void DisplayBackend::Present(Engine& engine) {
    const long frame = engine.frameCount();
    for (auto& s : shots_) {
        if (s.frame != frame || s.taken) continue;
        // Set before the attempt, so a shot that throws is reported once, through failures_, and
        // not again as a frame never reached.
        s.taken = true;
        try {
            EnsureDrawn(engine);
            render::Renderer& r = Open().renderer();
            r.SetTarget(nullptr);
            const glm::ivec2 size = r.OutputSize();
            render::SavePng(r.ReadPixels({0, 0, size.x, size.y}), s.file);
        } catch (const std::exception& e) {
            failures_.push_back(s.file + ": " + e.what());
            EngineLog::Error("screenshot " + s.file + " failed: " + e.what());
        }
    }
    // A window that was not drawn this frame is not presented. Screenshots come first because
    // EnsureDrawn may only now draw the frame.
    if (display_ && !headless_ && drawnFrame_ == frame) display_->renderer().Present();
}

void DisplayBackend::AddScreenshot(long frame, std::string file) {
    if (frame < 1) throw std::invalid_argument("screenshot frames count from 1");
    if (auto why = render::PixelsUnavailable(); !why.empty())
        throw std::invalid_argument("screenshot " + file + ": " + why);
    shots_.push_back({frame, std::move(file)});
}

// Adds the shots still waiting to the recorded failures without changing either list. A shot for
// frame 10 in a run of 8 gives "FILE: the run ended at frame 8, before frame 10".
std::vector<std::string> DisplayBackend::ScreenshotFailures(long framesRun) const {
    std::vector<std::string> out = failures_;
    for (auto& s : shots_)
        if (!s.taken)
            out.push_back(s.file + ": the run ended at frame " + std::to_string(framesRun) + ", before frame " +
                          std::to_string(s.frame));
    return out;
}

}  // namespace platform
