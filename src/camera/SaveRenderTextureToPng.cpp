// The render target's pixels to a PNG file, each frame.
#include "camera/SaveRenderTextureToPng.h"

#include "platform/engine/Application.h"
#include "platform/fs/Files.h"

// Copies the render target into a new RGB24 texture on each update, encodes it as PNG and
// overwrites the same file, doing nothing while no target is set. The target must be active before
// ReadPixels, and the texture is destroyed once encoded so that frames don't pile up.
void SaveRenderTextureToPng::Update() {
    if (!RenderTextureRef) return;
    auto texture = platform::Texture2D::Create(RenderTextureRef->width(), RenderTextureRef->height(),
                                               platform::TextureFormat::RGB24);
    platform::RenderTexture::active = RenderTextureRef;
    platform::ReadPixels(*texture, {0, 0, static_cast<float>(texture->width), static_cast<float>(texture->height)}, 0,
                         0);
    texture->Apply();
    const std::string png = platform::EncodeToPNG(*texture);
    texture->Destroy();
    platform::fs::WriteAtomic(platform::Application::dataPath + "/SavedScreen.png", png);
}
