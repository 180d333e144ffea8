// PNG through libpng, in memory.
#include "platform/render/ImageFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/dl/Library.h"
#include "platform/fs/Files.h"

namespace platform::render {

namespace {

// What the callbacks share with the code that set up the read or write. libpng reports errors by
// longjmp back into the function that called setjmp, so everything that function owns beyond this
// plain struct is made before setjmp and only cleaned up after it.
struct PngIo {
    const unsigned char* data = nullptr;  // reading: the bytes and how far libpng got
    size_t size = 0, at = 0;
    std::string* out = nullptr;  // writing
    char error[256] = "";
};

void OnError(png_structp png, png_const_charp message) {
    auto* io = static_cast<PngIo*>(png_get_error_ptr(png));
    std::snprintf(io->error, sizeof io->error, "%s", message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}  // ancillary chunks libpng skips; the image is fine

void Read(png_structp png, png_bytep into, size_t n) {
    auto* io = static_cast<PngIo*>(png_get_io_ptr(png));
    if (io->size - io->at < n) png_error(png, "the image data ends early");
    std::memcpy(into, io->data + io->at, n);
    io->at += n;
}

void Write(png_structp png, png_bytep from, size_t n) {
    static_cast<PngIo*>(png_get_io_ptr(png))->out->append(reinterpret_cast<const char*>(from), n);
}

void Flush(png_structp) {}

bool Unavailable(PngIo& io) {
    std::snprintf(io.error, sizeof io.error, "libpng could not start (%s)", dl::LastError().c_str());
    return false;
}

// Fills `image` (RGBA, 8 bits) or returns false with the reason in io.error.
bool DecodeInto(PngIo& io, Image& image) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (!png) return Unavailable(io);
    png_infop info = png_create_info_struct(png);
    // libpng's way to report an error; nothing here has a destructor for the jump to skip.
    if (!info || setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp)
        png_destroy_read_struct(&png, info ? &info : nullptr, nullptr);
        if (!io.error[0]) std::snprintf(io.error, sizeof io.error, "out of memory");
        return false;
    }
    // The header was checked; libpng holds its own reading of it to the same limit.
    png_set_user_limits(png, kMaxImageSide, kMaxImageSide);
    png_set_read_fn(png, &io, Read);
    png_read_info(png, info);
    // Every kind of PNG becomes 8-bit RGBA: palettes and grey expanded, transparency to alpha.
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xff, PNG_FILLER_AFTER);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
    if (png_get_rowbytes(png, info) != size_t{width} * 4) png_error(png, "unexpected pixel layout");
    image.width = static_cast<int>(width);
    image.height = static_cast<int>(height);
    image.rgba.assign(size_t{width} * height * 4, 0);
    for (int pass = 0; pass < passes; ++pass)
        for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, image.rgba.data() + size_t{width} * 4 * y, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return true;
}

bool EncodeInto(PngIo& io, const Image& image) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &io, OnError, OnWarning);
    if (!png) return Unavailable(io);
    png_infop info = png_create_info_struct(png);
    if (!info || setjmp(png_jmpbuf(png))) {  // NOLINT(cert-err52-cpp)
        png_destroy_write_struct(&png, info ? &info : nullptr);
        if (!io.error[0]) std::snprintf(io.error, sizeof io.error, "out of memory");
        return false;
    }
    png_set_write_fn(png, &io, Write, Flush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width), static_cast<png_uint_32>(image.height), 8,
                 PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const size_t row = static_cast<size_t>(image.width) * 4;
    for (int y = 0; y < image.height; ++y) png_write_row(png, image.rgba.data() + row * static_cast<size_t>(y));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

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
    PngIo io;
    io.data = reinterpret_cast<const unsigned char*>(bytes.data());
    io.size = bytes.size();
    Image image;
    if (!DecodeInto(io, image)) throw std::runtime_error(source + ": cannot decode the image: " + io.error);
    return image;
}

std::string EncodePng(const Image& image) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgba.size() != static_cast<size_t>(image.width) * static_cast<size_t>(image.height) * 4)
        throw std::invalid_argument("EncodePng: image size and pixel count disagree");
    std::string out;
    PngIo io;
    io.out = &out;
    if (!EncodeInto(io, image)) throw std::runtime_error(std::string("EncodePng: ") + io.error);
    return out;
}

// Encoding finishes before the writer is called, so an encoding failure leaves an existing file
// untouched.
void SavePng(const Image& image, const std::string& path) { fs::WriteAtomic(path, EncodePng(image)); }

}  // namespace platform::render
