// Drawing a UI component at a scene object's place through the camera that draws the scene.
#include "platform/ui/UIScenePanel.h"

#include <glm/vec3.hpp>

#include "platform/render/SpriteBatch.h"
#include "platform/ui/DrawContext.h"

namespace platform::ui {

void UIScenePanel::Draw(platform::DrawContext& ctx) {
    if (!ui || !ui->visible() || ui->disposed() || !gameObject()) return;
    const Transform& t = gameObject()->transform();
    const glm::vec3 at = ctx.ToTarget(t.position());
    const glm::vec3 s = t.localScale;
    // The sprite batch holds what was drawn before: it goes out first.
    ctx.batch.Flush();
    auto& dc = contexts_[&ctx.renderer];
    if (!dc) dc = std::make_unique<ui::DrawContext>(ctx.renderer);
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(s.x, 0, 0);
    m[1] = glm::vec3(0, s.y, 0);
    const glm::vec2 pivot = ui->pivot() * ui->size() * glm::vec2(s.x, s.y);
    m[2] = glm::vec3(at.x - pivot.x, at.y - pivot.y, 1);
    ui->Draw(*dc, m * glm::mat3(glm::vec3(ui->scale().x, 0, 0), glm::vec3(0, ui->scale().y, 0), glm::vec3(0, 0, 1)),
             ui->alpha());
    dc->Flush();
}

Bounds UIScenePanel::bounds() const { return RendererComponent::bounds(); }

}  // namespace platform::ui
