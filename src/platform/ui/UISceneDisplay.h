// A UI object shown in the scene: it hangs under a scene object and is drawn by the scene's cameras at
// that object's place, in the object's sorting layer and order, sorted with the scene's other
// renderers. One UI pixel is one world unit before the object's scale (the editor's labels use 0.008),
// so it zooms and moves with the camera like the rest of the scene. The UI object's pivot sits on the
// scene object; its own scale applies on top.
#pragma once

#include <memory>

#include "platform/engine/SceneRendering.h"
#include "platform/ui/UIComponent.h"

namespace platform::ui {

class DrawContext;

class UISceneDisplay : public RendererComponent {
public:
    UISceneDisplay();
    ~UISceneDisplay() override;

    // What is shown (a component or any other UI object); the display owns it and disposes of it
    // when its scene object goes.
    void SetComponent(const std::shared_ptr<UIObject>& ui) { ui_ = ui; }
    UIObject* component() const { return ui_.get(); }
    std::shared_ptr<UIObject> shared() const { return ui_; }

    void Update() override;
    void Draw(platform::DrawContext& ctx) override;
    Bounds bounds() const override;
    void OnDestroy() override;

private:
    std::shared_ptr<UIObject> ui_;
    std::unique_ptr<ui::DrawContext> uiContext_;
    render::Renderer* contextRenderer_ = nullptr;
};

}  // namespace platform::ui
