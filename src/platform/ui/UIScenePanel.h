// A UI component shown in the scene: it hangs under a scene object and is drawn by the scene camera at
// that object's place, sorted with the scene's other renderers (the editor's row and item labels).
#pragma once

#include <map>
#include <memory>

#include "platform/engine/SceneRendering.h"
#include "platform/ui/UIComponent.h"

namespace platform::ui {

class DrawContext;

class UIScenePanel : public RendererComponent {
public:
    // The component shown; its pivot point sits at the object's place, one UI pixel per target pixel
    // times the object's scale.
    std::shared_ptr<UIObject> ui;
    void Draw(platform::DrawContext& ctx) override;
    Bounds bounds() const override;

private:
    std::map<const render::Renderer*, std::unique_ptr<ui::DrawContext>> contexts_;
};

}  // namespace platform::ui
