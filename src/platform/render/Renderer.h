// The render seam: everything above it draws through this interface and never calls SDL.
//
// Back ends: `sdl/` (SDL_Renderer with SDL_RenderGeometry; a window, or the offscreen/dummy driver with
// the software renderer when headless) and `null/` (draws nothing, counts calls; engine tests and
// benchmarks). Coordinates are pixels of the current target, origin top left, y down. Colours are
// straight (not premultiplied) RGBA in 0..1.
#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform::render {

// CPU pixels: RGBA, 8 bits per channel, rows from the top, no padding.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

struct IntRect {
    int x = 0, y = 0, w = 0, h = 0;
};

enum class BlendMode { None, Alpha, Additive, Multiply };

struct Vertex {
    glm::vec2 position{0.0f};  // target pixels
    glm::vec4 color{1.0f};     // multiplies the texture
    glm::vec2 uv{0.0f};        // 0..1 across the texture
};

// A texture that lives in the back end. Static textures are made from an Image; targets can be drawn
// into (SetTarget) and drawn from like any other texture.
class Texture {
public:
    virtual ~Texture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool isTarget() const = 0;
};
using TexturePtr = std::shared_ptr<Texture>;

// What the back end did since the last ResetStats (draw calls are geometry calls that reached it).
struct RenderStats {
    long drawCalls = 0;
    long vertices = 0;
    long textureUploads = 0;
    long presents = 0;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Size in pixels of the screen's drawable area (follows the window when it is resized).
    virtual glm::ivec2 OutputSize() const = 0;

    virtual TexturePtr CreateTexture(const Image& image) = 0;
    // Replaces the pixels of a static texture of the same size.
    virtual void UpdateTexture(const TexturePtr& texture, const Image& image) = 0;
    virtual TexturePtr CreateTarget(int width, int height) = 0;

    // Null target: the screen. Resets viewport and clip to the whole target.
    virtual void SetTarget(const TexturePtr& target) = 0;
    // Drawing happens inside the viewport; vertex positions stay relative to the target's origin.
    virtual void SetViewport(const std::optional<IntRect>& viewport) = 0;
    // Pixels outside the clip rectangle (target coordinates) are left alone.
    virtual void SetClip(const std::optional<IntRect>& clip) = 0;
    virtual void Clear(const glm::vec4& color) = 0;

    // Triangles: `indices` index into `vertices` in threes; empty indices mean consecutive triples.
    // Null texture: flat vertex colours.
    virtual void DrawGeometry(const Texture* texture, BlendMode blend, const Vertex* vertices, int vertexCount,
                              const int* indices, int indexCount) = 0;

    // Reads a rectangle of the current target (rows from the top).
    virtual Image ReadPixels(const IntRect& rect) = 0;
    virtual void Present() = 0;

    const RenderStats& stats() const { return stats_; }
    void ResetStats() { stats_ = {}; }

protected:
    RenderStats stats_;
};

}  // namespace platform::render
