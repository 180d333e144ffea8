// SDL2_ttf's entry points, forwarded to the library opened when the first text is measured or drawn;
// FreeType and HarfBuzz stay unloaded until then.
#include <SDL.h>
#include <SDL_ttf.h>

#include "platform/dl/Library.h"

namespace {

constexpr const char* kSdlTtf = "libSDL2_ttf-2.0.so.0";

template <typename Fn>
Fn Ttf(const char* symbol) {
    Fn f = platform::dl::Function<Fn>(kSdlTtf, symbol);
    if (!f) SDL_SetError("%s", platform::dl::LastError().c_str());
    return f;
}

}  // namespace

extern "C" {

int TTF_Init(void) {
    static auto* f = Ttf<decltype(&TTF_Init)>("TTF_Init");
    return f ? f() : -1;
}

// Asked at shut-down too: a library never opened was never initialised, and is not opened to say so.
int TTF_WasInit(void) {
    if (!platform::dl::Loaded(kSdlTtf)) return 0;
    static auto* f = Ttf<decltype(&TTF_WasInit)>("TTF_WasInit");
    return f ? f() : 0;
}

void TTF_Quit(void) {
    if (!platform::dl::Loaded(kSdlTtf)) return;
    static auto* f = Ttf<decltype(&TTF_Quit)>("TTF_Quit");
    if (f) f();
}

TTF_Font* TTF_OpenFontIndex(const char* file, int ptsize, long index) {
    static auto* f = Ttf<decltype(&TTF_OpenFontIndex)>("TTF_OpenFontIndex");
    return f ? f(file, ptsize, index) : nullptr;
}

void TTF_CloseFont(TTF_Font* font) {
    static auto* f = Ttf<decltype(&TTF_CloseFont)>("TTF_CloseFont");
    if (f) f(font);
}

int TTF_SetFontSize(TTF_Font* font, int ptsize) {
    static auto* f = Ttf<decltype(&TTF_SetFontSize)>("TTF_SetFontSize");
    return f ? f(font, ptsize) : -1;
}

int TTF_SizeUTF8(TTF_Font* font, const char* text, int* w, int* h) {
    static auto* f = Ttf<decltype(&TTF_SizeUTF8)>("TTF_SizeUTF8");
    return f ? f(font, text, w, h) : -1;
}

int TTF_FontHeight(const TTF_Font* font) {
    static auto* f = Ttf<decltype(&TTF_FontHeight)>("TTF_FontHeight");
    return f ? f(font) : 0;
}

SDL_Surface* TTF_RenderUTF8_Blended(TTF_Font* font, const char* text, SDL_Color fg) {
    static auto* f = Ttf<decltype(&TTF_RenderUTF8_Blended)>("TTF_RenderUTF8_Blended");
    return f ? f(font, text, fg) : nullptr;
}

}  // extern "C"
