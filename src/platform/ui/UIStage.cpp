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
    root.ProcessInput(e->input());
    root.Update(static_cast<float>(e->deltaTime()));
}

std::shared_ptr<UIStage> UIStage::Attach() {
    Engine* e = Engine::Current();
    if (!e) return nullptr;
    if (auto existing = e->Find("[UI]"))
        if (auto s = existing->GetComponent<UIStage>()) return s;
    auto obj = GameObject::Create("[UI]");
    auto stage = obj->AddComponent<UIStage>();
    StageHitTester::Register();
    // The stage follows the screen before anything of the frame runs, scripts included.
    stage->screenListener_ = e->AddScreenListener([e] {
        UIRoot::Instance().SetScreenSize(static_cast<float>(e->screenWidth), static_cast<float>(e->screenHeight),
                                         e->safeArea);
    });
    // The stage draws over the scene cameras.
    std::weak_ptr<UIStage> alive = stage;
    stage->overlay_ = e->AddOverlay(
        [alive](render::Renderer& r) {
            if (!alive.expired()) UIRoot::Instance().Draw(r);
        },
        kOverlayOrder);
    return stage;
}

void UIStage::OnDestroy() {
    if (Engine* e = Engine::Current()) {
        if (overlay_) e->RemoveOverlay(overlay_);
        if (screenListener_) e->RemoveScreenListener(screenListener_);
    }
    overlay_ = screenListener_ = 0;
}

}  // namespace platform::ui
