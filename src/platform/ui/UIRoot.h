// The stage root: the screen-sized component everything is shown in. It turns the frame's input into UI
// events (touch begin, move and end with capture, click, roll over and out, wheel, keys and typed text
// for the focused object), shows popups, windows with the modal layer, and tooltips, and draws the tree.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/UIComponent.h"

namespace platform::ui {

class UIWindow;
class UIGraph;
class UIText;

class UIRoot : public UIComponent {
public:
    UIRoot();
    ~UIRoot() override;
    // The stage of this process; made on first use at the engine's screen size.
    static UIRoot& Instance();
    static UIRoot* Current();
    static void Reset();  // drops the stage (tests)

    // Size of the stage: the screen.
    void SetStageSize(float w, float h) { SetSize(w, h); }

    // Reads the frame's input (screen positions have their origin at the bottom left, as the engine's
    // input does) and raises the events.
    void ProcessInput(const Input& input, float screenHeight);
    // Injected input in stage coordinates (tests, input scripts).
    void TouchDown(glm::vec2 p, int touchId = 0);
    void TouchMove(glm::vec2 p, int touchId = 0);
    void TouchUp(glm::vec2 p, int touchId = 0);
    void HoverAt(glm::vec2 p);
    void Click(glm::vec2 p) {
        TouchDown(p);
        TouchUp(p);
    }
    void Wheel(glm::vec2 p, float delta);
    void KeyDown(int keyCode, bool ctrl = false, bool shift = false);
    void TypeText(const std::string& utf8);
    // An input method's composition for the focused input (empty: it ended); `cursor` in characters.
    void Compose(const std::string& utf8, int cursor);

    // Advances ticking objects (scroll panes, carets, transitions).
    void Update(float dt);
    // Draws the stage into `target` of the renderer (null: the screen), which must be the current one.
    void Draw(render::Renderer& renderer, const render::TexturePtr& target = nullptr);
    DrawContext* drawContext() { return drawContext_.get(); }

    // The object under a stage point that takes touches (null: none, or only the stage itself).
    UIObject* HitTestStage(glm::vec2 p);
    // Whether the pointer is over a UI object / the current touch is on the interface.
    bool IsPointerOver(glm::vec2 p) { return HitTestStage(p) != nullptr; }
    bool touchOnUI() const { return touchOnUI_; }
    UIObject* touchTarget() const { return touchTarget_.lock().get(); }
    glm::vec2 pointerPosition() const { return pointer_; }

    // Focus: key events and typed text go to the focused object.
    UIObject* focus() const { return focus_.lock().get(); }
    void SetFocus(UIObject* obj);

    // Popups: closed by a touch outside them.
    void ShowPopup(const UIObjectPtr& popup, UIObject* target = nullptr, bool downward = true);
    void HidePopup(UIObject* popup = nullptr);
    bool hasAnyPopup() const { return !popups_.empty(); }
    // Windows and the modal layer.
    void ShowWindow(UIWindow* win);
    void HideWindow(UIWindow* win);
    void BringToFront(UIWindow* win);
    bool hasModalWindow() const;
    UIGraph* modalLayer() const { return modalLayer_.get(); }
    // Tooltips near the pointer.
    void ShowTooltips(const std::string& text);
    void HideTooltips();
    UIObject* tooltipsWin() const;

    // Internal: CaptureTouch of an event context.
    void AddTouchCapture(UIObject* obj);
    void CancelClick() { clickCancelled_ = true; }

private:
    void AdjustModalLayer();
    void UpdateHover(glm::vec2 p);
    void ClosePopupsOutside(UIObject* target);
    bool IsDescendantOrSelf(const UIObject* obj, const UIObject* ancestor) const;
    void TickTree(UIObject* obj, float dt);

    std::unique_ptr<DrawContext> drawContext_;
    render::Renderer* drawRenderer_ = nullptr;
    std::weak_ptr<UIObject> touchTarget_, focus_;
    std::weak_ptr<UIObject> selecting_;    // the input whose text a drag is selecting
    int inputRect_[4] = {-1, -1, -1, -1};  // last caret rectangle handed to the input method
    std::vector<std::weak_ptr<UIObject>> captures_, hoverChain_;
    std::vector<std::weak_ptr<UIObject>> popups_;
    std::shared_ptr<UIGraph> modalLayer_;
    std::shared_ptr<UIComponent> tooltips_;
    glm::vec2 pointer_{0.0f}, downAt_{0.0f};
    bool touching_ = false, clickCancelled_ = false, touchOnUI_ = false;
    bool mouseWasHeld_ = false;
};

}  // namespace platform::ui
