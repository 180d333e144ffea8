// Windows: a content component shown on the stage on top of everything else; a modal window dims and
// blocks what lies under it with the modal layer.
#pragma once

#include <functional>

#include "platform/ui/UIComponent.h"

namespace platform::ui {

class UIWindow : public UIComponent {
public:
    UIWindow() = default;
    void SetContentPane(const UIComponentPtr& pane);
    UIComponent* contentPane() const { return contentPane_.get(); }
    bool modal = false;
    // Children of the content pane that close the window when clicked / let it be dragged.
    std::string closeButtonName = "closeButton";
    std::function<void()> onShown, onHide;

    void Show();
    void Hide();
    bool isShowing() const;
    void BringToFront();

private:
    UIComponentPtr contentPane_;
};

}  // namespace platform::ui
