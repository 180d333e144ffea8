// PNG encoding and decoding of CPU images (SDL2_image).
#pragma once

#include <string>
#include <string_view>

#include "platform/render/Renderer.h"

namespace platform::render {

// Throws std::runtime_error naming `source` when the bytes are not a PNG it can decode.
Image DecodePng(std::string_view bytes, const std::string& source);
// Encodes to PNG bytes; throws std::runtime_error on failure.
std::string EncodePng(const Image& image);
// Writes a PNG file through the crash-safe writer.
void SavePng(const Image& image, const std::string& path);

}  // namespace platform::render
