// Texture and material lifetimes.
#include "platform/engine/EngineAssets.h"

#include <stdexcept>

namespace platform {

void Texture2D::Destroy() {
    Asset::Destroy();
    // Swapping with an empty temporary releases the memory; clear() would keep the capacity.
    std::vector<uint8_t>().swap(pixels);
    gpuTexture.reset();
    gpuOwner = nullptr;
}

std::shared_ptr<Texture2D> Texture2D::Create(int width, int height, TextureFormat format) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("texture size must be positive");
    auto t = std::make_shared<Texture2D>();
    t->width = width;
    t->height = height;
    t->format = format;
    // Four bytes per pixel in either format: 2 by 3 takes 24. Widening before multiplying avoids
    // int overflow.
    t->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    if (format == TextureFormat::RGB24)
        for (size_t i = 3; i < t->pixels.size(); i += 4) t->pixels[i] = 255;
    return t;
}

void Material::Destroy() {
    Asset::Destroy();
    // Drops only this material's reference; other holders keep the texture.
    mainTexture.reset();
}

}  // namespace platform
