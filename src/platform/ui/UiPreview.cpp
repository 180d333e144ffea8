// A component built alone on a fresh stage and drawn into a render target.
#include "platform/ui/UiPreview.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/ui/UIPackage.h"
#include "platform/ui/UIRoot.h"

namespace platform::ui {

render::Image RenderComponent(render::Renderer& renderer, const std::string& packageFolder,
                              const std::string& component, const PreviewOptions& options) {
    UIPackage* pkg = UIPackage::AddPackage(packageFolder);
    std::shared_ptr<UIObject> obj = component.rfind("ui://", 0) == 0 ? UIPackage::CreateObjectFromURL(component)
                                                                     : UIPackage::CreateObject(pkg->name(), component);
    if (!obj) throw std::runtime_error("package " + pkg->name() + " has no component \"" + component + "\"");
    const int w = options.width > 0 ? options.width : std::max(1, static_cast<int>(std::ceil(obj->width())));
    const int h = options.height > 0 ? options.height : std::max(1, static_cast<int>(std::ceil(obj->height())));
    UIRoot::Reset();
    UIRoot& root = UIRoot::Instance();
    root.SetScreenSize(static_cast<float>(w), static_cast<float>(h), options.safeArea);
    if (const auto& c = options.contentScale) root.SetContentScale(c->designWidth, c->designHeight, c->mode);
    // The component fills the stage, as a screen does; its anchors follow.
    root.AddChild(obj);
    if (options.width > 0 || options.height > 0 || options.contentScale) obj->SetSize(root.width(), root.height());
    // Whole frames of 1/60 s: a float clock summed frame by frame drifts, and stops growing far out.
    const float settle = std::clamp(options.settleSeconds, 0.0f, kMaxSettleSeconds);
    const long frames = settle > 0 ? std::lround(settle * 60) : 0;
    for (long i = 0; i < frames; ++i) root.Update(1 / 60.0f);
    render::TexturePtr target = renderer.CreateTarget(w, h);
    renderer.SetTarget(target);
    const auto& bg = options.background;
    renderer.Clear({bg[0], bg[1], bg[2], bg[3]});
    root.Draw(renderer, target);
    render::Image out = renderer.ReadPixels({0, 0, w, h});
    renderer.SetTarget(nullptr);
    UIRoot::Reset();
    return out;
}

}  // namespace platform::ui
