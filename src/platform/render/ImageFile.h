// PNG encoding and decoding of CPU images (libpng, opened on first use).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/render/Renderer.h"

namespace platform::render {

// The most pixels a decoded image may have a side: a few bytes of header can claim gigabytes, so
// sizes are checked from the header before anything is decoded.
inline constexpr uint32_t kMaxImageSide = 8192;

// Why a PNG's header refuses it before decoding ("" when it may be decoded): not a PNG, or a side of
// 0 or over kMaxImageSide (named in the reason).
std::string CheckPngHeader(std::string_view bytes);

// Any PNG (palette, grey, 16-bit, interlaced) as 8-bit RGBA. Throws std::runtime_error naming
// `source` when the bytes are not a PNG it can decode, or one larger than kMaxImageSide a side.
Image DecodePng(std::string_view bytes, const std::string& source);
// Encodes to PNG bytes; throws std::runtime_error on failure.
std::string EncodePng(const Image& image);
// Writes a PNG file through the crash-safe writer.
void SavePng(const Image& image, const std::string& path);

}  // namespace platform::render
