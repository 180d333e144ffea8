// The counting back end.
#include "platform/render/null/NullRenderer.h"

#include <stdexcept>

namespace platform::render {
namespace {
// Stands in for a real back end by keeping sizes and counters only: a texture remembers its
// dimensions and whether it is a target, never its pixels. Creating or updating a texture and
// drawing add to the counters in stats_, which comes from the base class. Texture calls with a bad
// size throw before anything is counted.
class NullTexture : public Texture {
public:
    NullTexture(int w, int h, bool target) : w_(w), h_(h), target_(target) {}
    int width() const override { return w_; }
    int height() const override { return h_; }
    bool isTarget() const override { return target_; }

private:
    int w_, h_;
    bool target_;
};
}  // namespace

TexturePtr NullRenderer::CreateTexture(const Image& image) {
    if (image.width <= 0 || image.height <= 0) throw std::invalid_argument("texture size must be positive");
    ++stats_.textureUploads;
    return std::make_shared<NullTexture>(image.width, image.height, false);
}

void NullRenderer::UpdateTexture(const TexturePtr& texture, const Image& image) {
    if (!texture || texture->width() != image.width || texture->height() != image.height)
        throw std::invalid_argument("UpdateTexture: size differs from the texture's");
    ++stats_.textureUploads;
}

TexturePtr NullRenderer::CreateTarget(int width, int height) {
    if (width <= 0 || height <= 0) throw std::invalid_argument("target size must be positive");
    // Not counted as an upload, since a target starts without image data.
    return std::make_shared<NullTexture>(width, height, true);
}

void NullRenderer::DrawGeometry(const Texture*, BlendMode, const Vertex*, int vertexCount, const int*, int indexCount) {
    ++stats_.drawCalls;
    // An indexed draw counts its indices: a quad of 4 vertices and 6 indices adds 6, not 4.
    stats_.vertices += indexCount > 0 ? indexCount : vertexCount;
}

Image NullRenderer::ReadPixels(const IntRect& rect) {
    Image image;
    image.width = rect.w;
    image.height = rect.h;
    image.rgba.assign(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h) * 4, 0);
    return image;
}

}  // namespace platform::render
