// The SDL back end of the render seam: SDL_Renderer with SDL_RenderGeometry.
//
// On an OpenGL renderer a presented frame is handed to the driver at once (SDL_RenderFlush, then
// glFlush) and swapped when the next frame starts drawing: a driver that rasterises on threads of its
// own (Mesa's llvmpipe) or a GPU then draws the frame while the scripts compute the next one, instead
// of the swap waiting for it straight away. The screen shows each frame, one frame later. A frame with
// much geometry is handed over in parts, kTrianglesPerFlush triangles each, so that such a driver
// starts drawing the first part while the next is being set up.
//
// Textures are sampled nearest. The software renderer (headless) works in whole pixels and whole
// texels, so it draws the same pixels as the accelerated one for content whose corners fall on whole
// pixels and texels (positions are rounded for it); a clip that cuts a textured triangle between
// texels may shift that triangle's texels by one pixel there.
#pragma once

#include <memory>
#include <vector>

#include "platform/render/Renderer.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Vertex;

namespace platform::render {

class SdlRenderer : public Renderer {
public:
    // Draws with `renderer`, which the caller owns and keeps alive longer than this object and its
    // textures' use.
    explicit SdlRenderer(SDL_Renderer* renderer);
    ~SdlRenderer() override;

    glm::ivec2 OutputSize() const override;
    TexturePtr CreateTexture(const Image& image) override;
    void UpdateTexture(const TexturePtr& texture, const Image& image) override;
    TexturePtr CreateTarget(int width, int height) override;
    void SetTarget(const TexturePtr& target) override;
    void SetViewport(const std::optional<IntRect>& viewport) override;
    void SetClip(const std::optional<IntRect>& clip) override;
    void Clear(const glm::vec4& color) override;
    void DrawGeometry(const Texture* texture, BlendMode blend, const Vertex* vertices, int vertexCount,
                      const int* indices, int indexCount) override;
    Image ReadPixels(const IntRect& rect) override;
    void Present() override;

    SDL_Renderer* sdl() const { return renderer_; }

private:
    void ApplyClip();
    glm::ivec2 TargetSize() const;
    // Swaps in a presented frame still waiting (see the top of this file); called before anything
    // draws, reads or switches targets.
    void Settle();
    // Sends what SDL has queued to the GL driver and flushes it.
    void HandOver();
    static constexpr int kTrianglesPerFlush = 8192;

    SDL_Renderer* renderer_;
    bool software_ = false;
    void (*glFlush_)() = nullptr;  // the GL driver's, on OpenGL renderers
    bool swapPending_ = false;
    int trianglesSinceFlush_ = 0;
    TexturePtr target_;
    std::optional<IntRect> viewport_, clip_;
    std::vector<SDL_Vertex> scratch_;
    // Textures ask this whether the SDL renderer (and with it their SDL texture) still exists.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace platform::render
