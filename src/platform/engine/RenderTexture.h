// Render targets that cameras draw into and textures read back from.
#pragma once

#include <memory>

#include "platform/engine/EngineAssets.h"
#include "platform/engine/Geometry.h"

namespace platform {

namespace render {
class Renderer;
}

class RenderTexture : public Asset {
public:
    RenderTexture(int width, int height, int depth = 0);
    int width() const { return width_; }
    int height() const { return height_; }
    int depth() const { return depth_; }  // bits of depth buffer asked for (sprites need none)

    // The target in `renderer`, made on first use (and again for another renderer).
    const std::shared_ptr<render::Texture>& TargetIn(render::Renderer& renderer);
    void Release();
    void Destroy() override { Release(), Asset::Destroy(); }

    // The target that Texture2D reads come from; null: the screen.
    static std::shared_ptr<RenderTexture> active;

private:
    int width_, height_, depth_;
    std::shared_ptr<render::Texture> target_;
    const void* owner_ = nullptr;
};

// The texture of `t` in `renderer`: uploaded on first use and again after Apply.
render::Texture* TextureIn(render::Renderer& renderer, Texture2D& t);

// Reads a rectangle of the active target (RenderTexture::active, else the screen) into `dest` at
// (destX, destY). `source` is in pixels with the origin at the bottom left, as screens are; what
// falls outside the target reads as black. Call Apply to show the change.
void ReadPixels(Texture2D& dest, const Rect& source, int destX, int destY);

// The texture's pixels as PNG bytes (RGB24 textures as opaque pixels).
std::string EncodeToPNG(const Texture2D& t);

}  // namespace platform
