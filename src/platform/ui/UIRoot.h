// The stage root: the component everything is shown in, covering the screen. It turns the frame's input
// into UI events (touch begin, move and end with capture, click, roll over and out, wheel, keys and typed
// text for the focused object), shows popups, windows with the modal layer, and tooltips, and draws the
// tree.
//
// Content scaling: without it one stage unit is one screen pixel and the stage is the screen's size.
// With SetContentScale the game names the size it designs for and a rule to match it to the screen;
// the stage then keeps those design units whatever the screen (touches arrive in them, texts are
// rasterised at the screen's pixels), and re-scales in the frame the screen changes.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Input.h"
#include "platform/render/Insets.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/UIComponent.h"

namespace platform::ui {

class UIWindow;
class UIGraph;
class UIText;

// How a design size is matched to the screen.
enum class ContentScaleMode {
    Width,   // the design width fills the screen's width; the stage's height follows the screen
    Height,  // the design height fills the screen's height; the stage's width follows the screen
    Fit,     // the whole design is visible, centred; the stage is the design size (bars beside it)
    Expand,  // the whole design is visible; the stage grows on the longer side to fill the screen
};
// "width", "height", "fit", "expand"; throws std::invalid_argument naming the modes otherwise.
ContentScaleMode ContentScaleModeByName(const std::string& name);
const char* ContentScaleModeName(ContentScaleMode mode);

struct ContentScale {
    float designWidth = 0, designHeight = 0;
    ContentScaleMode mode = ContentScaleMode::Fit;
};

class UIRoot : public UIComponent {
public:
    UIRoot();
    ~UIRoot() override;
    // The stage of this process; made on first use at the engine's screen size.
    static UIRoot& Instance();
    static UIRoot* Current();
    static void Reset();  // drops the stage (tests)

    // The screen the stage is shown on, in pixels, with the insets its notch or bars cover. The stage
    // follows the engine's screen by itself once UIStage runs it; tests and previews set it.
    void SetScreenSize(float w, float h, const render::Insets& safeArea = {});
    glm::vec2 screenSize() const { return screen_; }

    // Design size and match rule (scripts: UIRoot.inst:SetContentScale(w, h, mode)). The stage's
    // size, the scale factor and the safe area are set anew at once; anchored children follow.
    // Throws std::invalid_argument for a size that is not 1 to kMaxDesignSide.
    void SetContentScale(float designWidth, float designHeight, ContentScaleMode mode);
    // Back to one stage unit per screen pixel.
    void ClearContentScale();
    const std::optional<ContentScale>& contentScale() const { return contentScale_; }
    // Screen pixels per stage unit.
    float contentScaleFactor() const { return factor_; }
    // Where the stage's top-left corner is on the screen (pixels, y down): off 0 only in `fit`.
    glm::vec2 stageOrigin() const { return origin_; }
    // The part of each edge of the stage the screen's safe-area insets cover, in stage units.
    Margin safeArea() const { return safeArea_; }
    static constexpr float kMaxDesignSide = 16384;

    // Screen points (pixels, origin at the bottom left, y up: the engine's input and cameras) to and
    // from stage points.
    glm::vec2 ScreenToStage(glm::vec2 screen) const;
    glm::vec2 StageToScreen(glm::vec2 stage) const;

    // Reads the frame's input and raises the events.
    void ProcessInput(const Input& input);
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
    using UIComponent::Draw;  // drawn as an object too, like any component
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
    // Stage size, factor, origin and safe area from the screen and the content scale.
    void ApplyScale();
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
    glm::vec2 screen_{0.0f}, origin_{0.0f};
    render::Insets screenSafeArea_;
    std::optional<ContentScale> contentScale_;
    float factor_ = 1;
    Margin safeArea_;
};

}  // namespace platform::ui
