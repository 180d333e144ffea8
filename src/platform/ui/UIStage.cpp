// Driving the stage from the engine's frame.
#include "platform/ui/UIStage.h"

#include "platform/engine/Engine.h"
#include "platform/ui/StageHitTest.h"
#include "platform/ui/UIRoot.h"

namespace platform::ui {

void UIStage::Update() {
    Engine* e = gameObject() ? gameObject()->engine() : nullptr;
    if (!e) return;
    UIRoot& root = UIRoot::Instance();
    // Input goes first, so what this frame's events change is already in place when the ticking
    // objects advance.
    root.ProcessInput(e->input(), static_cast<float>(e->screenHeight));
    root.Update(static_cast<float>(e->deltaTime()));
}

std::shared_ptr<UIStage> UIStage::Attach() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    // An object that already carries the component is returned as it is, so repeated calls add no
    // second overlay.
    if (auto existing = e->Find("[UI]"))
        if (auto s = existing->GetComponent<UIStage>()) return s;
    auto obj = GameObject::Create("[UI]");
    auto stage = obj->AddComponent<UIStage>();
    StageHitTester::Register();
    // The stage draws over the scene cameras.
    std::weak_ptr<UIStage> alive = stage;
    // The callback holds the component weakly: it neither keeps it alive nor draws once it is
    // gone.
    stage->overlay_ = e->AddOverlay(
        [alive](render::Renderer& r) {
            if (!alive.expired()) UIRoot::Instance().Draw(r);
        },
        kOverlayOrder);
    return stage;
}

void UIStage::OnDestroy() {
    if (Engine* e = Engine::Current(); e && overlay_) e->RemoveOverlay(overlay_);
    // Zero means no overlay, so a second call removes nothing.
    overlay_ = 0;
}

}  // namespace platform::ui
