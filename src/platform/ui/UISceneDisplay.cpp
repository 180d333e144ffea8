// Drawing a UI object at a scene object's place through the scene's cameras.
#include "platform/ui/UISceneDisplay.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/engine/Camera.h"
#include "platform/engine/Engine.h"
#include "platform/render/SpriteBatch.h"
#include "platform/ui/DrawContext.h"

namespace platform::ui {

UISceneDisplay::UISceneDisplay() = default;
UISceneDisplay::~UISceneDisplay() = default;

void UISceneDisplay::Update() {
    if (ui_ && !ui_->disposed()) {
        auto* engine = Engine::Current();
        ui_->Tick(engine ? static_cast<float>(engine->deltaTime()) : 0.0f);
    }
}

void UISceneDisplay::Draw(platform::DrawContext& ctx) {
    if (!ui_ || ui_->disposed() || !ui_->visible() || !gameObject()) return;
    ctx.batch.Flush();
    if (!uiContext_ || contextRenderer_ != &ctx.renderer) {
        uiContext_ = std::make_unique<ui::DrawContext>(ctx.renderer);
        // The camera's target is not known here, and copying into the atlas would leave it.
        uiContext_->UseTextAtlas(false);
        contextRenderer_ = &ctx.renderer;
    }
    // UI space (pixels, y down, origin at the component's top left) to target pixels: the object's
    // world matrix with y flipped and the pivot on the object, then the camera. An orthographic
    // camera keeps this affine, so three points give the whole map.
    const glm::mat4 world = gameObject()->transform().localToWorldMatrix();
    const glm::vec2 pivotPx = ui_->pivot() * ui_->size();
    const glm::vec2 scale = ui_->scale();
    auto toTarget = [&](glm::vec2 ui) {
        const glm::vec2 p = (ui - pivotPx) * scale;
        const glm::vec4 w = world * glm::vec4(p.x, -p.y, 0.0f, 1.0f);
        const glm::vec3 t = ctx.ToTarget(glm::vec3(w));
        return glm::vec2(t.x, t.y);
    };
    const glm::vec2 o = toTarget({0, 0}), ex = toTarget({1, 0}) - o, ey = toTarget({0, 1}) - o;
    const glm::mat3 m(glm::vec3(ex, 0.0f), glm::vec3(ey, 0.0f), glm::vec3(o, 1.0f));
    ui_->Draw(*uiContext_, m, ui_->alpha());
    uiContext_->Flush();
}

Bounds UISceneDisplay::bounds() const {
    if (!gameObject() || !ui_) return RendererComponent::bounds();
    const glm::vec3 scale = gameObject()->transform().localToWorldMatrix() * glm::vec4(1, 1, 0, 0);
    const glm::vec3 size(ui_->width() * ui_->scale().x * std::abs(scale.x),
                         ui_->height() * ui_->scale().y * std::abs(scale.y), 0.0f);
    return Bounds(gameObject()->transform().position(), size);
}

void UISceneDisplay::OnDestroy() {
    if (ui_ && !ui_->disposed()) ui_->Dispose();
    ui_.reset();
}

}  // namespace platform::ui
