// Building one component of a package alone on a stage and reading back what it shows: the designer's
// preview (`larkmoor ui render`) and how tests look at screens.
#pragma once

#include <optional>
#include <string>

#include "platform/render/Renderer.h"
#include "platform/ui/UIRoot.h"

namespace platform::ui {

struct PreviewOptions {
    int width = 0, height = 0;  // 0: the component's own size
    // A design size and match rule: the stage is scaled to the picture as a game's would be to its
    // screen, and the component is given the stage's size.
    std::optional<ContentScale> contentScale;
    render::Insets safeArea;  // of the picture, in its pixels
    float background[4] = {0, 0, 0, 0};
    float settleSeconds = 0;  // advances transitions (auto-played ones) before the picture is taken
};

// The most settleSeconds a preview runs: an hour of frames at 60 a second.
constexpr float kMaxSettleSeconds = 3600;

// Adds the package folder (or takes it when already added), builds `component` (a name of that package
// or an address), draws it into a target of the asked size and returns the pixels. Throws
// UIPackageError, or std::runtime_error naming a component the package does not have.
render::Image RenderComponent(render::Renderer& renderer, const std::string& packageFolder,
                              const std::string& component, const PreviewOptions& options = {});

}  // namespace platform::ui
