// A render back end that draws nothing and counts what reaches it: engine tests and benchmarks.
#pragma once

#include "platform/render/Renderer.h"

namespace platform::render {

class NullRenderer : public Renderer {
public:
    explicit NullRenderer(int width = 1080, int height = 1920) : width_(width), height_(height) {}

    void Resize(int width, int height) { width_ = width, height_ = height; }
    glm::ivec2 OutputSize() const override { return {width_, height_}; }

    TexturePtr CreateTexture(const Image& image) override;
    void UpdateTexture(const TexturePtr& texture, const Image& image) override;
    TexturePtr CreateTarget(int width, int height) override;
    void SetTarget(const TexturePtr& target) override { target_ = target; }
    void SetViewport(const std::optional<IntRect>&) override {}
    void SetClip(const std::optional<IntRect>&) override {}
    void Clear(const glm::vec4&) override {}
    void DrawGeometry(const Texture* texture, BlendMode blend, const Vertex* vertices, int vertexCount,
                      const int* indices, int indexCount) override;
    // Blank pixels of the asked size.
    Image ReadPixels(const IntRect& rect) override;
    void Present() override { ++stats_.presents; }

private:
    int width_, height_;
    TexturePtr target_;
};

}  // namespace platform::render
