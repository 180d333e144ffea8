// SDL2's entry points, forwarded to the library opened when the first window, renderer or surface is
// needed; a headless run that draws nothing never loads SDL2 and the window systems, sound servers
// and D-Bus it links.
#include <SDL.h>

#include <cstdarg>
#include <cstdio>

#include "platform/dl/Forward.h"
#include "platform/dl/Library.h"

namespace {

constexpr const char* kSdl = "libSDL2-2.0.so.0";

// Errors set while SDL2 is not loaded (ours, or why it could not be loaded) are kept here.
thread_local char localError[512];

template <typename Fn>
Fn Sdl(const char* symbol) {
    Fn f = platform::dl::Function<Fn>(kSdl, symbol);
    if (!f) std::snprintf(localError, sizeof localError, "%s", platform::dl::LastError().c_str());
    return f;
}

bool SdlLoaded() { return platform::dl::Loaded(kSdl); }

}  // namespace

#define LARKMOOR_SDL_FORWARD(...) LARKMOOR_DL_FORWARD(Sdl, __VA_ARGS__)
#define LARKMOOR_SDL_FORWARD_VOID(...) LARKMOOR_DL_FORWARD_VOID(Sdl, __VA_ARGS__)

extern "C" {

// Errors: kept here until SDL2 is loaded, so setting or asking never loads it.
int SDL_SetError(const char* fmt, ...) {
    char text[sizeof localError];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    if (SdlLoaded()) {
        static auto* f = Sdl<int (*)(const char*, ...)>("SDL_SetError");
        if (f) return f("%s", text);
    }
    std::snprintf(localError, sizeof localError, "%s", text);
    return -1;
}

const char* SDL_GetError(void) {
    if (SdlLoaded()) {
        static auto* f = Sdl<decltype(&SDL_GetError)>("SDL_GetError");
        if (f) return f();
    }
    return localError;
}

// Shutting down what was never started does not load the library.
void SDL_QuitSubSystem(Uint32 flags) {
    if (!SdlLoaded()) return;
    static auto* f = Sdl<decltype(&SDL_QuitSubSystem)>("SDL_QuitSubSystem");
    if (f) f(flags);
}

LARKMOOR_SDL_FORWARD(int, SDL_InitSubSystem, (Uint32 flags), (flags), -1)
LARKMOOR_SDL_FORWARD(SDL_bool, SDL_SetHint, (const char* name, const char* value), (name, value), SDL_FALSE)
LARKMOOR_SDL_FORWARD(SDL_bool, SDL_ResetHint, (const char* name), (name), SDL_FALSE)
LARKMOOR_SDL_FORWARD(const char*, SDL_GetCurrentVideoDriver, (void), (), nullptr)
LARKMOOR_SDL_FORWARD(int, SDL_GetDisplayUsableBounds, (int displayIndex, SDL_Rect* rect), (displayIndex, rect), -1)
LARKMOOR_SDL_FORWARD(int, SDL_PollEvent, (SDL_Event * event), (event), 0)
LARKMOOR_SDL_FORWARD_VOID(SDL_PumpEvents, (void), ())

// Keys.
LARKMOOR_SDL_FORWARD(SDL_Keycode, SDL_GetKeyFromName, (const char* name), (name), SDLK_UNKNOWN)
LARKMOOR_SDL_FORWARD(const char*, SDL_GetKeyName, (SDL_Keycode key), (key), "")
LARKMOOR_SDL_FORWARD(const char*, SDL_GetScancodeName, (SDL_Scancode code), (code), "")
LARKMOOR_SDL_FORWARD_VOID(SDL_SetTextInputRect, (const SDL_Rect* rect), (rect))
LARKMOOR_SDL_FORWARD(int, SDL_SetClipboardText, (const char* text), (text), -1)

// Windows and renderers.
LARKMOOR_SDL_FORWARD(SDL_Window*, SDL_CreateWindow, (const char* title, int x, int y, int w, int h, Uint32 flags),
                     (title, x, y, w, h, flags), nullptr)
LARKMOOR_SDL_FORWARD_VOID(SDL_DestroyWindow, (SDL_Window * window), (window))
LARKMOOR_SDL_FORWARD_VOID(SDL_GetWindowSize, (SDL_Window * window, int* w, int* h), (window, w, h))
LARKMOOR_SDL_FORWARD_VOID(SDL_SetWindowSize, (SDL_Window * window, int w, int h), (window, w, h))
LARKMOOR_SDL_FORWARD_VOID(SDL_SetWindowTitle, (SDL_Window * window, const char* title), (window, title))
LARKMOOR_SDL_FORWARD(SDL_Renderer*, SDL_CreateRenderer, (SDL_Window * window, int index, Uint32 flags),
                     (window, index, flags), nullptr)
LARKMOOR_SDL_FORWARD_VOID(SDL_DestroyRenderer, (SDL_Renderer * renderer), (renderer))
LARKMOOR_SDL_FORWARD(int, SDL_GetRendererInfo, (SDL_Renderer * renderer, SDL_RendererInfo* info), (renderer, info), -1)
LARKMOOR_SDL_FORWARD(int, SDL_GetRendererOutputSize, (SDL_Renderer * renderer, int* w, int* h), (renderer, w, h), -1)
LARKMOOR_SDL_FORWARD(SDL_Texture*, SDL_GetRenderTarget, (SDL_Renderer * renderer), (renderer), nullptr)
LARKMOOR_SDL_FORWARD(int, SDL_SetRenderTarget, (SDL_Renderer * renderer, SDL_Texture* texture), (renderer, texture), -1)
LARKMOOR_SDL_FORWARD(int, SDL_SetRenderDrawBlendMode, (SDL_Renderer * renderer, SDL_BlendMode mode), (renderer, mode),
                     -1)
LARKMOOR_SDL_FORWARD(int, SDL_SetRenderDrawColor, (SDL_Renderer * renderer, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
                     (renderer, r, g, b, a), -1)
LARKMOOR_SDL_FORWARD(int, SDL_RenderClear, (SDL_Renderer * renderer), (renderer), -1)
LARKMOOR_SDL_FORWARD(int, SDL_RenderFillRect, (SDL_Renderer * renderer, const SDL_Rect* rect), (renderer, rect), -1)
LARKMOOR_SDL_FORWARD(int, SDL_RenderSetClipRect, (SDL_Renderer * renderer, const SDL_Rect* rect), (renderer, rect), -1)
LARKMOOR_SDL_FORWARD(int, SDL_RenderGeometry,
                     (SDL_Renderer * renderer, SDL_Texture* texture, const SDL_Vertex* vertices, int num_vertices,
                      const int* indices, int num_indices),
                     (renderer, texture, vertices, num_vertices, indices, num_indices), -1)
LARKMOOR_SDL_FORWARD(int, SDL_RenderReadPixels,
                     (SDL_Renderer * renderer, const SDL_Rect* rect, Uint32 format, void* pixels, int pitch),
                     (renderer, rect, format, pixels, pitch), -1)
LARKMOOR_SDL_FORWARD_VOID(SDL_RenderPresent, (SDL_Renderer * renderer), (renderer))
LARKMOOR_SDL_FORWARD(int, SDL_RenderFlush, (SDL_Renderer * renderer), (renderer), -1)
LARKMOOR_SDL_FORWARD(void*, SDL_GL_GetProcAddress, (const char* proc), (proc), nullptr)

// Textures.
LARKMOOR_SDL_FORWARD(SDL_Texture*, SDL_CreateTexture,
                     (SDL_Renderer * renderer, Uint32 format, int access, int w, int h),
                     (renderer, format, access, w, h), nullptr)
LARKMOOR_SDL_FORWARD_VOID(SDL_DestroyTexture, (SDL_Texture * texture), (texture))
LARKMOOR_SDL_FORWARD(int, SDL_UpdateTexture,
                     (SDL_Texture * texture, const SDL_Rect* rect, const void* pixels, int pitch),
                     (texture, rect, pixels, pitch), -1)
LARKMOOR_SDL_FORWARD(int, SDL_SetTextureBlendMode, (SDL_Texture * texture, SDL_BlendMode mode), (texture, mode), -1)
LARKMOOR_SDL_FORWARD(int, SDL_SetTextureScaleMode, (SDL_Texture * texture, SDL_ScaleMode mode), (texture, mode), -1)

// Surfaces.
LARKMOOR_SDL_FORWARD(SDL_Surface*, SDL_CreateRGBSurfaceWithFormat,
                     (Uint32 flags, int width, int height, int depth, Uint32 format),
                     (flags, width, height, depth, format), nullptr)
LARKMOOR_SDL_FORWARD(SDL_Surface*, SDL_CreateRGBSurfaceWithFormatFrom,
                     (void* pixels, int width, int height, int depth, int pitch, Uint32 format),
                     (pixels, width, height, depth, pitch, format), nullptr)
LARKMOOR_SDL_FORWARD(SDL_Surface*, SDL_ConvertSurfaceFormat, (SDL_Surface * src, Uint32 format, Uint32 flags),
                     (src, format, flags), nullptr)
LARKMOOR_SDL_FORWARD_VOID(SDL_FreeSurface, (SDL_Surface * surface), (surface))
LARKMOOR_SDL_FORWARD(int, SDL_LockSurface, (SDL_Surface * surface), (surface), -1)
LARKMOOR_SDL_FORWARD_VOID(SDL_UnlockSurface, (SDL_Surface * surface), (surface))
LARKMOOR_SDL_FORWARD(int, SDL_FillRect, (SDL_Surface * dst, const SDL_Rect* rect, Uint32 color), (dst, rect, color), -1)
LARKMOOR_SDL_FORWARD(Uint32, SDL_MapRGBA, (const SDL_PixelFormat* format, Uint8 r, Uint8 g, Uint8 b, Uint8 a),
                     (format, r, g, b, a), 0)

// Read/write streams (the image codecs read encoded bytes through them).
LARKMOOR_SDL_FORWARD(SDL_RWops*, SDL_AllocRW, (void), (), nullptr)
LARKMOOR_SDL_FORWARD_VOID(SDL_FreeRW, (SDL_RWops * area), (area))
LARKMOOR_SDL_FORWARD(SDL_RWops*, SDL_RWFromConstMem, (const void* mem, int size), (mem, size), nullptr)
LARKMOOR_SDL_FORWARD(int, SDL_RWclose, (SDL_RWops * context), (context), -1)

}  // extern "C"
