// A display: the window (or its headless stand-in) with its renderer and its input events.
#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/render/InputEvent.h"
#include "platform/render/Insets.h"
#include "platform/render/Renderer.h"

namespace platform::render {

struct DisplayOptions {
    bool headless = true;
    int width = 1080, height = 1920;
    // Shrinks the window, keeping its aspect, until it fits the desktop's usable area.
    bool fitToDesktop = false;
    bool vsync = true;
    // A simulated notch (the desktop has none): insets in pixels of width x height, scaled with the
    // window when it is fitted to the desktop or resized.
    Insets safeArea;
    std::string title = "Larkmoor";
    // Where warnings go (no window system to open, no accelerated renderer); none: dropped.
    std::function<void(const std::string&)> warn;
};

class Display {
public:
    virtual ~Display() = default;
    virtual Renderer& renderer() = 0;
    // Nothing reaches a screen (no window system, or headless asked for).
    virtual bool headless() const = 0;
    // Drawable size in pixels; follows the window when the user resizes it.
    virtual glm::ivec2 size() const = 0;
    // The insets of the drawable area that a notch or system bars cover (none on a desktop window
    // unless one is simulated).
    virtual Insets safeArea() const { return {}; }
    // Asks for a drawable of width x height pixels (a scripted resize); size() follows once it has.
    virtual void Resize(int /*width*/, int /*height*/) {}
    // Appends the events that arrived since the last call; true when the user asked to close.
    virtual bool PollEvents(std::vector<InputEvent>& out) = 0;
    // What drives it ("x11 / opengl", "offscreen / software").
    virtual std::string description() const = 0;
    // The window's caption (UTF-8); displays without a window keep it for whoever asks.
    virtual void SetTitle(const std::string& title) { title_ = title; }
    const std::string& title() const { return title_; }
    // Where the caret of the text being typed is (window pixels): the input method shows its
    // candidates there. Displays without a window keep it for whoever asks.
    virtual void SetTextInputRect(const IntRect& rect) { textInputRect_ = rect; }
    const std::optional<IntRect>& textInputRect() const { return textInputRect_; }
    // Puts UTF-8 text on the system's clipboard (a window's); displays without one keep it for
    // whoever asks.
    virtual void SetClipboardText(const std::string& text) { clipboard_ = text; }
    const std::string& clipboardText() const { return clipboard_; }

protected:
    std::string title_;
    std::optional<IntRect> textInputRect_;
    std::string clipboard_;
};

// The display of this build's back end: SDL's (sdl/SdlDisplay.h) in the desktop build; in the null
// build the counting display of null/, headless whatever was asked. Throws std::runtime_error when
// no display can be made.
std::unique_ptr<Display> OpenDisplay(const DisplayOptions& options);

// Why this build's displays have no pixels to read back (screenshots, previews); empty when they do.
std::string PixelsUnavailable();

}  // namespace platform::render
