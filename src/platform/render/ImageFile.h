// PNG encoding and decoding of CPU images (libpng, opened on first use).
#pragma once

#include <string>
#include <string_view>

#include "platform/render/Renderer.h"

namespace platform::render {

// Larger images are refused from their header: a few bytes must not make us allocate gigabytes.
constexpr unsigned kMaxImageSide = 8192;

// Any PNG (palette, grey, 16-bit, interlaced) as 8-bit RGBA. Throws std::runtime_error naming
// `source` when the bytes are not a PNG it can decode or the image is larger than kMaxImageSide.
Image DecodePng(std::string_view bytes, const std::string& source);
// Encodes to PNG bytes; throws std::runtime_error on failure.
std::string EncodePng(const Image& image);
// Writes a PNG file through the crash-safe writer.
void SavePng(const Image& image, const std::string& path);

}  // namespace platform::render
