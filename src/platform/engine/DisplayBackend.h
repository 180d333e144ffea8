// The engine's back end for a display: its events become the frame's input, the engine's render
// step draws into it, screenshots are taken from it.
//
// Headless, nothing is on screen: the screen is drawn only when something looks at it (a
// screenshot, a read of the screen's pixels) or when `drawEveryFrame` is set, and the display itself
// is opened on first use, so headless runs pay nothing for drawing they do not need. Cameras that
// draw into targets draw every frame.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Engine.h"
#include "platform/render/Display.h"

namespace platform {

class DisplayBackend : public EngineBackend {
public:
    using DisplayFactory = std::function<std::unique_ptr<render::Display>()>;
    // `open` makes the display; a windowed one is opened at once, a headless one (`headless`) on
    // first use.
    DisplayBackend(DisplayFactory open, bool headless);
    // An already opened display.
    explicit DisplayBackend(std::unique_ptr<render::Display> display);

    void PollInput(Engine& engine, Input& input, bool& quitRequested) override;
    void Render(Engine& engine) override;
    void Present(Engine& engine) override;
    render::Renderer* renderer() override;
    void EnsureDrawn(Engine& engine) override;
    void SetTextInputRect(const render::IntRect& rect) override {
        if (display_) display_->SetTextInputRect(rect);
    }
    // A headless display not opened yet is opened for it, so that the text is there to ask for.
    void SetClipboardText(const std::string& text) override { Open().SetClipboardText(text); }
    // The window is resized now, or when a headless display is first opened.
    void ResizeScreen(int width, int height) override;

    // Writes a PNG of what the screen shows at the end of `frame`.
    void AddScreenshot(long frame, std::string file);
    // Screenshots that could not be written, or whose frame the run never reached ("FILE: reason").
    std::vector<std::string> ScreenshotFailures(long framesRun) const;

    bool drawEveryFrame;
    render::Display* display() { return display_.get(); }
    bool headless() const { return headless_; }

private:
    render::Display& Open();
    bool HasTargetCameras() const;

    DisplayFactory open_;
    std::unique_ptr<render::Display> display_;
    std::optional<glm::ivec2> resized_;  // a scripted resize the display has to follow when it opens
    bool headless_;
    long drawnFrame_ = -1;
    std::vector<InputEvent> events_;
    struct Shot {
        long frame;
        std::string file;
        bool taken = false;
    };
    std::vector<Shot> shots_;
    std::vector<std::string> failures_;
};

}  // namespace platform
