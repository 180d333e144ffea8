// SDL2_image's entry points, forwarded to the library opened when the first image is decoded or
// encoded; its codecs (PNG, JPEG, TIFF, WebP and theirs) stay unloaded until then.
#include <SDL.h>
#include <SDL_image.h>

#include "platform/dl/Library.h"

namespace {

constexpr const char* kSdlImage = "libSDL2_image-2.0.so.0";

template <typename Fn>
Fn Image(const char* symbol) {
    Fn f = platform::dl::Function<Fn>(kSdlImage, symbol);
    if (!f) SDL_SetError("%s", platform::dl::LastError().c_str());
    return f;
}

}  // namespace

extern "C" {

SDL_Surface* IMG_LoadTyped_RW(SDL_RWops* src, int freesrc, const char* type) {
    static auto* f = Image<decltype(&IMG_LoadTyped_RW)>("IMG_LoadTyped_RW");
    if (f) return f(src, freesrc, type);
    if (freesrc && src) SDL_RWclose(src);
    return nullptr;
}

SDL_Surface* IMG_Load(const char* file) {
    static auto* f = Image<decltype(&IMG_Load)>("IMG_Load");
    return f ? f(file) : nullptr;
}

int IMG_SavePNG(SDL_Surface* surface, const char* file) {
    static auto* f = Image<decltype(&IMG_SavePNG)>("IMG_SavePNG");
    return f ? f(surface, file) : -1;
}

int IMG_SavePNG_RW(SDL_Surface* surface, SDL_RWops* dst, int freedst) {
    static auto* f = Image<decltype(&IMG_SavePNG_RW)>("IMG_SavePNG_RW");
    if (f) return f(surface, dst, freedst);
    if (freedst && dst) SDL_RWclose(dst);
    return -1;
}

}  // extern "C"
