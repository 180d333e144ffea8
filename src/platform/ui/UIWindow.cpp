// Windows shown over the stage, modal ones over the modal layer.
#include "platform/ui/UIWindow.h"

#include "platform/ui/UIRoot.h"

namespace platform::ui {

// Keeps one content pane as a child and takes its size, while showing, hiding and stacking go
// through the UIRoot singleton; having a parent is what counts as being shown.
void UIWindow::SetContentPane(const UIComponentPtr& pane) {
    if (contentPane_) RemoveChild(contentPane_.get());
    contentPane_ = pane;
    if (!pane) return;
    AddChild(pane);
    pane->SetPosition(0, 0);
    SetSize(pane->width(), pane->height());
    if (UIObject* close = pane->GetChild(closeButtonName)) close->onClick([this](EventContext&) { Hide(); });
}

void UIWindow::Show() { UIRoot::Instance().ShowWindow(this); }

void UIWindow::Hide() {
    // Hiding a window that has no parent does nothing.
    if (isShowing()) UIRoot::Instance().HideWindow(this);
}

bool UIWindow::isShowing() const { return parent() != nullptr; }

void UIWindow::BringToFront() { UIRoot::Instance().BringToFront(this); }

}  // namespace platform::ui
