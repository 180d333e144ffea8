// Writes a render target to "<application data folder>/SavedScreen.png" every frame.
#pragma once

#include <memory>

#include "platform/engine/Component.h"
#include "platform/engine/RenderTexture.h"

class SaveRenderTextureToPng : public platform::Component {
public:
    std::shared_ptr<platform::RenderTexture> RenderTextureRef;
    // Leaves RenderTexture::active set to the target, as its readers expect. A failed write throws.
    void Update() override;
};
