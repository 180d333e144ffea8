// Render targets for scripts.
#include "platform/lua/SceneTypes.h"

#include "platform/engine/RenderTexture.h"

namespace platform::lua {

void BindRenderTexture(State& state) {
    Bind<RenderTexture>(state, "RenderTexture")
        .Factory([](int w, int h, int depth) { return std::make_shared<RenderTexture>(w, h, depth); })
        .Factory([](int w, int h) { return std::make_shared<RenderTexture>(w, h); })
        .Getter("width", [](RenderTexture* t) { return t->width(); })
        .Getter("height", [](RenderTexture* t) { return t->height(); })
        .Getter("depth", [](RenderTexture* t) { return t->depth(); })
        .Method("Release", [](RenderTexture* t) { t->Release(); })
        .StaticAccessor(
            "active", [] { return RenderTexture::active; },
            [](std::shared_ptr<RenderTexture> t) { RenderTexture::active = std::move(t); });
}

}  // namespace platform::lua
