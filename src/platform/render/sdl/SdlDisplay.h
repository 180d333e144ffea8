// The SDL display: a resizable window with an accelerated, vsynced renderer under a window system;
// SDL's offscreen (else dummy) video driver with the software renderer when headless.
#pragma once

#include <memory>

#include "platform/render/Display.h"

namespace platform::render {

// Opens the display. Asking for a window without a window system (no DISPLAY nor WAYLAND_DISPLAY)
// gives the headless form; failing to open one where there is a window system does too, with a
// warning in the engine log.
// Throws std::runtime_error when not even that can be made.
std::unique_ptr<Display> OpenSdlDisplay(const DisplayOptions& options);

}  // namespace platform::render
