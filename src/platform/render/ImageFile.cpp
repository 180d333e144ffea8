// PNG through SDL2_image, in memory.
#include "platform/render/ImageFile.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <stdexcept>

#include "platform/fs/Files.h"

namespace platform::render {

std::string CheckPngHeader(std::string_view png) {
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // Signature, then the IHDR chunk: length, "IHDR", width, height.
    if (png.size() < 33 || std::memcmp(png.data(), kSignature, 8) != 0 || std::memcmp(png.data() + 12, "IHDR", 4) != 0)
        return "not a PNG image";
    auto be32 = [&](size_t at) {
        const auto* p = reinterpret_cast<const unsigned char*>(png.data()) + at;
        return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
    };
    const uint32_t w = be32(16), h = be32(20);
    if (w == 0 || h == 0) return "image size " + std::to_string(w) + "x" + std::to_string(h) + " is empty";
    if (w > kMaxImageSide || h > kMaxImageSide)
        return "image size " + std::to_string(w) + "x" + std::to_string(h) + " is over the image limit of " +
               std::to_string(kMaxImageSide) + " pixels a side";
    return {};
}

Image DecodePng(std::string_view bytes, const std::string& source) {
    if (std::string why = CheckPngHeader(bytes); !why.empty()) throw std::runtime_error(source + ": " + why);
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) throw std::runtime_error(source + ": cannot read the image: " + SDL_GetError());
    SDL_Surface* decoded = IMG_LoadTyped_RW(rw, 1, "PNG");
    if (!decoded) throw std::runtime_error(source + ": cannot decode the image: " + IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) throw std::runtime_error(source + ": cannot convert the image: " + SDL_GetError());
    Image image;
    image.width = rgba->w;
    image.height = rgba->h;
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    image.rgba.resize(row * static_cast<size_t>(rgba->h));
    SDL_LockSurface(rgba);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(
            image.rgba.data() + row * static_cast<size_t>(y),
            static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(rgba->pitch) * static_cast<size_t>(y), row);
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return image;
}

std::string EncodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        throw std::invalid_argument("EncodePng: image size and pixel count disagree");
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(image.rgba.data()), image.width, image.height, 32,
                                           image.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) throw std::runtime_error(std::string("EncodePng: ") + SDL_GetError());
    // SDL grows a dynamic memory stream as IMG_SavePNG_RW writes; collect it through a custom RWops.
    std::string out;
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        SDL_FreeSurface(surface);
        throw std::runtime_error(std::string("EncodePng: ") + SDL_GetError());
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->hidden.unknown.data1 = &out;
    rw->size = [](SDL_RWops* ops) -> Sint64 {
        return static_cast<Sint64>(static_cast<std::string*>(ops->hidden.unknown.data1)->size());
    };
    rw->seek = [](SDL_RWops* ops, Sint64, int whence) -> Sint64 {
        // The PNG writer only appends; report the end for every query.
        auto* s = static_cast<std::string*>(ops->hidden.unknown.data1);
        return whence == RW_SEEK_SET || whence == RW_SEEK_CUR || whence == RW_SEEK_END ? static_cast<Sint64>(s->size())
                                                                                       : -1;
    };
    rw->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    rw->write = [](SDL_RWops* ops, const void* ptr, size_t size, size_t num) -> size_t {
        static_cast<std::string*>(ops->hidden.unknown.data1)->append(static_cast<const char*>(ptr), size * num);
        return num;
    };
    rw->close = [](SDL_RWops* ops) -> int {
        SDL_FreeRW(ops);
        return 0;
    };
    const int rc = IMG_SavePNG_RW(surface, rw, 1);
    SDL_FreeSurface(surface);
    if (rc != 0) throw std::runtime_error(std::string("EncodePng: ") + IMG_GetError());
    return out;
}

void SavePng(const Image& image, const std::string& path) { fs::WriteAtomic(path, EncodePng(image)); }

}  // namespace platform::render
