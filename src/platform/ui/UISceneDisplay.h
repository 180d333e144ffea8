// A UI component shown in the scene: drawn by the scene's cameras at its object's place, one UI pixel
// one world unit before the object's scale (the editor's labels use 0.008), in the object's sorting
// layer and order. The component's pivot sits on the object.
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

    void SetComponent(const UIComponentPtr& component) { component_ = component; }
    UIComponent* component() const { return component_.get(); }

    void Update() override;
    void Draw(platform::DrawContext& ctx) override;
    Bounds bounds() const override;
    void OnDestroy() override;

private:
    UIComponentPtr component_;
    std::unique_ptr<ui::DrawContext> uiContext_;
    render::Renderer* contextRenderer_ = nullptr;
};

}  // namespace platform::ui
