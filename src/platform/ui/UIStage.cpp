// Driving the stage from the engine's frame.
#include "platform/ui/UIStage.h"

#include "platform/engine/Engine.h"
#include "platform/ui/UIRoot.h"

namespace platform::ui {

void UIStage::Update() {
    Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    if (!e) return;
    UIRoot& root = UIRoot::Instance();
    // The stage is the screen, which follows the window.
    if (root.width() != static_cast<float>(e->screenWidth) || root.height() != static_cast<float>(e->screenHeight))
        root.SetStageSize(static_cast<float>(e->screenWidth), static_cast<float>(e->screenHeight));
    root.ProcessInput(e->input(), static_cast<float>(e->screenHeight));
    root.Update(static_cast<float>(e->deltaTime()));
}

std::shared_ptr<UIStage> UIStage::Attach() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    if (auto existing = e->Find("[UI]"))
        if (auto s = existing->GetComponent<UIStage>()) return s;
    auto obj = GameObject::Create("[UI]");
    return obj->AddComponent<UIStage>();
}

void UIStage::Awake() {
    // The stage draws over the scene cameras.
    if (Engine* e = gameObject() ? gameObject()->engine() : Engine::Current())
        overlay_ = e->AddOverlay([](render::Renderer& renderer) { UIRoot::Instance().Draw(renderer, nullptr); }, kStageOverlayOrder);
}

void UIStage::OnDestroy() {
    if (Engine* e = gameObject() ? gameObject()->engine() : Engine::Current())
        if (overlay_) e->RemoveOverlay(overlay_);
    overlay_ = 0;
}

}  // namespace platform::ui
