// The SDL window (or headless stand-in), its renderer and the translation of SDL events.
#include "platform/render/sdl/SdlDisplay.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <stdexcept>

#include "platform/render/sdl/SdlRenderer.h"

namespace platform::render {
namespace {

// Chooses between a visible window and a hidden one, builds the SDL objects for it and turns SDL's
// events into engine input. OpenSdlDisplay tries OpenWindow when the environment names a display
// server, and goes on to OpenHeadless when that yields nothing. Both start the video subsystem
// through InitVideo, create a window and then a renderer, and pass them to an SdlDisplay, which
// owns them from then on and tears them down in reverse order. An environment variable set to an
// empty string counts as unset.
bool HasWindowSystem() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

// Shrinks (w, h) keeping its aspect until it fits the desktop's usable area.
void FitToDesktop(int& w, int& h) {
    SDL_Rect usable;
    // With no usable bounds to measure against, the requested size stands.
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0 || usable.w <= 0 || usable.h <= 0) return;
    // Leave room for the window's decorations.
    double scale = std::min({1.0, usable.w * 0.95 / w, usable.h * 0.9 / h});
    // One scale for both sides keeps the aspect, and the 1.0 in the minimum prevents enlarging.
    // For 1080x1920 on a usable 1920x1000, the height decides: 900 / 1920 = 0.46875, giving
    // 506x900. The floor of 1 keeps a very thin window from rounding to zero.
    w = std::max(1, static_cast<int>(std::lround(w * scale)));
    h = std::max(1, static_cast<int>(std::lround(h * scale)));
}

// SDL counts left, middle, right as 1, 2, 3, while the engine's order is left, right, middle from
// 0. Further buttons just shift down by one, so SDL's 4 becomes 3.
int MouseButton(Uint8 sdlButton) {
    switch (sdlButton) {
        case SDL_BUTTON_LEFT: return 0;
        case SDL_BUTTON_RIGHT: return 1;
        case SDL_BUTTON_MIDDLE: return 2;
        default: return sdlButton - 1;
    }
}

class SdlDisplay : public Display {
public:
    SdlDisplay(SDL_Window* window, SDL_Renderer* renderer, bool headless, std::string description,
               const DisplayOptions& options)
        : window_(window),
          sdlRenderer_(renderer),
          renderer_(std::make_unique<SdlRenderer>(renderer)),
          headless_(headless),
          description_(std::move(description)),
          asked_(options.width, options.height),
          safeArea_(options.safeArea),
          warn_(options.warn) {}
    ~SdlDisplay() override {
        renderer_.reset();  // textures still held elsewhere let go of SDL's from here on
        SDL_DestroyRenderer(sdlRenderer_);
        if (window_) SDL_DestroyWindow(window_);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    Renderer& renderer() override { return *renderer_; }
    bool headless() const override { return headless_; }
    glm::ivec2 size() const override { return renderer_->OutputSize(); }
    void Resize(int width, int height) override {
        if (!window_) return;
        SDL_SetWindowSize(window_, width, height);
        // The renderer learns of the new size from the window's event: let it see it now.
        SDL_PumpEvents();
    }
    // The simulated notch keeps its share of the screen as the window shrinks or grows.
    Insets safeArea() const override {
        if (safeArea_ == Insets{}) return {};
        const glm::ivec2 s = size();
        const double kx = static_cast<double>(s.x) / asked_.x, ky = static_cast<double>(s.y) / asked_.y;
        auto scaled = [](int v, double k) { return static_cast<int>(std::lround(v * k)); };
        return {scaled(safeArea_.left, kx), scaled(safeArea_.top, ky), scaled(safeArea_.right, kx),
                scaled(safeArea_.bottom, ky)};
    }
    std::string description() const override { return description_; }
    void SetTitle(const std::string& title) override {
        title_ = title;
        if (window_) SDL_SetWindowTitle(window_, title.c_str());
    }
    void SetClipboardText(const std::string& text) override {
        clipboard_ = text;
        if (window_ && SDL_SetClipboardText(text.c_str()) != 0 && warn_)
            warn_(std::string("cannot put the text on the clipboard: ") + SDL_GetError());
    }
    void SetTextInputRect(const IntRect& rect) override {
        textInputRect_ = rect;
        if (!window_) return;
        SDL_Rect r{rect.x, rect.y, rect.w, rect.h};
        SDL_SetTextInputRect(&r);
    }

    // Drains SDL's queue, appending to out without clearing it, so events left there by the caller
    // stay in front. A close request is only reported through the return value; the window stays
    // open until the display is destroyed.
    bool PollEvents(std::vector<InputEvent>& out) override {
        bool close = false;
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT: close = true; break;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_CLOSE) close = true;
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP:
                    // SDL can also synthesise mouse events from touches; passing them on would
                    // report the same finger twice.
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;  // fingers come as fingers
                    out.push_back({e.type == SDL_MOUSEBUTTONDOWN ? InputEventType::MouseDown : InputEventType::MouseUp,
                                   MouseButton(e.button.button),
                                   {float(e.button.x), float(e.button.y)}});
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;
                    out.push_back({InputEventType::MouseMove, 0, {float(e.motion.x), float(e.motion.y)}});
                    break;
                case SDL_MOUSEWHEEL: {
                    InputEvent ev{InputEventType::Wheel};
                    // With flipped (natural) scrolling SDL reports negated amounts. Multiplying by
                    // -1 undoes that, so a flipped -2 comes out as 2.
                    float sign = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
                    ev.wheel = {e.wheel.preciseX * sign, e.wheel.preciseY * sign};
                    out.push_back(ev);
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERMOTION:
                case SDL_FINGERUP: Finger(e.tfinger, e.type, out); break;
                case SDL_KEYDOWN:
                case SDL_KEYUP: {
                    InputEvent ev{e.type == SDL_KEYDOWN ? InputEventType::KeyDown : InputEventType::KeyUp};
                    ev.text = SDL_GetKeyName(e.key.keysym.sym);
                    ev.repeat = e.key.repeat != 0;
                    // SDL has no name for some keys and returns an empty string; such a key could
                    // not be identified by its text, so it is dropped.
                    if (!ev.text.empty()) out.push_back(std::move(ev));
                    break;
                }
                case SDL_TEXTINPUT: {
                    InputEvent ev{InputEventType::Text};
                    ev.text = e.text.text;
                    out.push_back(std::move(ev));
                    break;
                }
                case SDL_TEXTEDITING: {
                    InputEvent ev{InputEventType::Editing};
                    ev.text = e.edit.text;
                    ev.editCursor = e.edit.start;
                    out.push_back(std::move(ev));
                    break;
                }
                default: break;
            }
        }
        return close;
    }

private:
    // SDL's finger ids are arbitrary; scripts and the engine see small indices in landing order.
    void Finger(const SDL_TouchFingerEvent& f, Uint32 type, std::vector<InputEvent>& out) {
        // Touch positions arrive as fractions of the window, so they are scaled to its size to
        // match mouse coordinates: 0.5 across an 800 wide window becomes 400.
        int w = 0, h = 0;
        if (window_)
            SDL_GetWindowSize(window_, &w, &h);
        else {
            auto s = renderer_->OutputSize();
            w = s.x, h = s.y;
        }
        InputEvent ev;
        ev.position = {f.x * float(w), f.y * float(h)};
        auto it = fingers_.find(f.fingerId);
        if (type == SDL_FINGERDOWN) {
            // Takes the lowest index no finger on the screen is using. If fingers 0 and 1 are down
            // and 0 lifts, the next to land becomes 0 while the other stays 1.
            int index = 0;
            while (std::any_of(fingers_.begin(), fingers_.end(), [&](auto& p) { return p.second == index; })) ++index;
            fingers_[f.fingerId] = index;
            ev.type = InputEventType::FingerDown;
            ev.id = index;
        } else {
            // A move or lift from a finger whose landing was not recorded has no index to report,
            // so it is ignored.
            if (it == fingers_.end()) return;
            ev.id = it->second;
            ev.type = type == SDL_FINGERUP ? InputEventType::FingerUp : InputEventType::FingerMove;
            // Erased only after the index has been copied into the event; this frees it for the
            // next landing.
            if (type == SDL_FINGERUP) fingers_.erase(it);
        }
        out.push_back(ev);
    }

    SDL_Window* window_;
    SDL_Renderer* sdlRenderer_;
    std::unique_ptr<SdlRenderer> renderer_;
    bool headless_;
    std::string description_;
    glm::ivec2 asked_;  // the screen size the options asked for, which their insets are given in
    Insets safeArea_;
    std::function<void(const std::string&)> warn_;
    std::map<SDL_FingerID, int> fingers_;
};

void Warn(const DisplayOptions& o, const std::string& message) {
    // The callback is optional, and calling an empty std::function would throw.
    if (o.warn) o.warn(message);
}

// Tries one named driver, or SDL's own choice when driver is null. The hint is reset straight
// after, so a failed attempt does not steer the next one. Each success must be matched by one
// SDL_QuitSubSystem.
bool InitVideo(const char* driver) {
    if (driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
    bool ok = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
    if (driver) SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    return ok;
}

std::unique_ptr<Display> OpenHeadless(const DisplayOptions& o) {
    const char* driver = nullptr;
    for (const char* d : {"offscreen", "dummy"})
        if (InitVideo(d)) {
            driver = d;
            break;
        }
    if (!driver) throw std::runtime_error(std::string("cannot start a headless video driver: ") + SDL_GetError());
    SDL_Window* window = SDL_CreateWindow(o.title.c_str(), 0, 0, o.width, o.height, SDL_WINDOW_HIDDEN);
    if (!window) {
        std::string err = SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot open a headless window: " + err);
    }
    // The window surface in plain memory: no GL context is tried for it (slow, and nothing shows it).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    SDL_ResetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION);
    if (!renderer) {
        std::string err = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        throw std::runtime_error("cannot start the software renderer: " + err);
    }
    return std::make_unique<SdlDisplay>(window, renderer, true, std::string(driver) + " / software", o);
}

std::unique_ptr<Display> OpenWindow(const DisplayOptions& o) {
    if (!InitVideo(nullptr)) {
        Warn(o, std::string("no window system (") + SDL_GetError() + "); running headless");
        return nullptr;
    }
    int w = o.width, h = o.height;
    if (o.fitToDesktop) FitToDesktop(w, h);
    SDL_Window* window =
        SDL_CreateWindow(o.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
    if (!window) {
        Warn(o, std::string("cannot open a window (") + SDL_GetError() + "); running headless");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE | (o.vsync ? SDL_RENDERER_PRESENTVSYNC : 0);
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    if (!renderer) {
        Warn(o, std::string("no accelerated renderer (") + SDL_GetError() + "); drawing in software");
        renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    }
    if (!renderer) {
        Warn(o, std::string("cannot start a renderer (") + SDL_GetError() + "); running headless");
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer, &info);
    auto display = std::make_unique<SdlDisplay>(
        window, renderer, false, std::string(SDL_GetCurrentVideoDriver()) + " / " + (info.name ? info.name : "?"), o);
    return display;
}

}  // namespace

std::unique_ptr<Display> OpenSdlDisplay(const DisplayOptions& options) {
    if (options.width <= 0 || options.height <= 0) throw std::invalid_argument("display size must be positive");
    const Insets& a = options.safeArea;
    if (a.left < 0 || a.top < 0 || a.right < 0 || a.bottom < 0 || a.left + a.right >= options.width ||
        a.top + a.bottom >= options.height)
        throw std::invalid_argument("safe-area insets must be 0 or more and leave part of the screen uncovered");
    if (!options.headless) {
        // Without a window system the run is headless, as asked for by --headless.
        if (HasWindowSystem())
            if (auto d = OpenWindow(options)) return d;
    }
    return OpenHeadless(options);
}

std::unique_ptr<Display> OpenDisplay(const DisplayOptions& options) { return OpenSdlDisplay(options); }

std::string PixelsUnavailable() { return ""; }

}  // namespace platform::render
