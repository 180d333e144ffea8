// The stage: content scaling, input to UI events, focus, popups, windows and the modal layer, tooltips,
// ticking, drawing.
#include "platform/ui/UIRoot.h"

#include <algorithm>
#include <cmath>
#include <glm/common.hpp>
#include <glm/vec3.hpp>
#include <stdexcept>

#include "platform/engine/Engine.h"
#include "platform/render/Keys.h"
#include "platform/ui/FontRegistry.h"
#include "platform/ui/UIGraph.h"
#include "platform/ui/UIText.h"
#include "platform/ui/UIWindow.h"

namespace platform::ui {
namespace {
// Holds the one shared stage in a function-local static, so the slot comes into being on first
// use. Returning a reference lets Instance fill it and Reset empty it.
std::shared_ptr<UIRoot>& TheRoot() {
    static std::shared_ptr<UIRoot> root;
    return root;
}
}  // namespace

UIRoot::UIRoot() {
    name = "Stage";
    opaque = false;  // the bare stage is not "UI"
}

UIRoot::~UIRoot() = default;

UIRoot& UIRoot::Instance() {
    auto& r = TheRoot();
    if (!r) {
        r = std::make_shared<UIRoot>();
        if (Engine* e = Engine::Current())
            r->SetScreenSize(static_cast<float>(e->screenWidth), static_cast<float>(e->screenHeight), e->safeArea);
        else
            r->SetScreenSize(1080, 1920);
    }
    return *r;
}

UIRoot* UIRoot::Current() { return TheRoot().get(); }

ContentScaleMode ContentScaleModeByName(const std::string& name) {
    if (name == "width") return ContentScaleMode::Width;
    if (name == "height") return ContentScaleMode::Height;
    if (name == "fit") return ContentScaleMode::Fit;
    if (name == "expand") return ContentScaleMode::Expand;
    throw std::invalid_argument("unknown content scale mode \"" + name + "\" (width, height, fit, expand)");
}

const char* ContentScaleModeName(ContentScaleMode mode) {
    switch (mode) {
        case ContentScaleMode::Width: return "width";
        case ContentScaleMode::Height: return "height";
        case ContentScaleMode::Fit: return "fit";
        case ContentScaleMode::Expand: return "expand";
    }
    return "?";
}

void UIRoot::SetScreenSize(float w, float h, const render::Insets& safeArea) {
    screen_ = {std::max(0.0f, w), std::max(0.0f, h)};
    screenSafeArea_ = safeArea;
    ApplyScale();
}

void UIRoot::SetContentScale(float designWidth, float designHeight, ContentScaleMode mode) {
    auto valid = [](float v) { return std::isfinite(v) && v >= 1 && v <= kMaxDesignSide; };
    if (!valid(designWidth) || !valid(designHeight))
        throw std::invalid_argument("the design size must be 1 to " + std::to_string(static_cast<int>(kMaxDesignSide)) +
                                    " units a side");
    contentScale_ = ContentScale{designWidth, designHeight, mode};
    ApplyScale();
}

void UIRoot::ClearContentScale() {
    contentScale_.reset();
    ApplyScale();
}

void UIRoot::ApplyScale() {
    const glm::vec2 screen = glm::max(screen_, glm::vec2(1.0f));
    glm::vec2 stage = screen_;
    factor_ = 1;
    origin_ = {0.0f, 0.0f};
    if (contentScale_) {
        const glm::vec2 design{contentScale_->designWidth, contentScale_->designHeight};
        const float kw = screen.x / design.x, kh = screen.y / design.y;
        switch (contentScale_->mode) {
            case ContentScaleMode::Width:
                factor_ = kw;
                stage = {design.x, screen.y / kw};
                break;
            case ContentScaleMode::Height:
                factor_ = kh;
                stage = {screen.x / kh, design.y};
                break;
            case ContentScaleMode::Fit:
                factor_ = std::min(kw, kh);
                stage = design;
                // Whole pixels, so edges stay sharp.
                origin_ = glm::floor((screen - design * factor_) / 2.0f);
                break;
            case ContentScaleMode::Expand:
                factor_ = std::min(kw, kh);
                stage = screen / factor_;
                break;
        }
    }
    // The insets reach into the stage only where they are deeper than the bar beside it.
    const glm::vec2 end = origin_ + stage * factor_;
    const render::Insets& in = screenSafeArea_;
    auto inside = [this](float depth) { return std::max(0.0f, depth / factor_); };
    safeArea_.left = inside(static_cast<float>(in.left) - origin_.x);
    safeArea_.top = inside(static_cast<float>(in.top) - origin_.y);
    safeArea_.right = inside(static_cast<float>(in.right) - (screen.x - end.x));
    safeArea_.bottom = inside(static_cast<float>(in.bottom) - (screen.y - end.y));
    SetSize(stage.x, stage.y);
}

glm::vec2 UIRoot::ScreenToStage(glm::vec2 screen) const {
    const glm::vec2 window(screen.x, screen_.y - screen.y);
    return (window - origin_) / factor_;
}

glm::vec2 UIRoot::StageToScreen(glm::vec2 stage) const {
    const glm::vec2 window = origin_ + stage * factor_;
    return {window.x, screen_.y - window.y};
}

void UIRoot::Reset() {
    if (auto& r = TheRoot()) {
        // Empties the shared slot before disposing, so code run by Dispose that asks for Current
        // gets null instead of a half-disposed stage. The local reference keeps the object alive
        // until Dispose returns.
        auto keep = r;
        r.reset();
        keep->Dispose();
    }
}

// A hit on the stage itself counts as a miss, so callers get null over empty space.
UIObject* UIRoot::HitTestStage(glm::vec2 p) {
    UIObject* hit = HitTest(p);
    return hit == this ? nullptr : hit;
}

// Walks up the parent links. An object counts as its own ancestor, and a null object gives false.
bool UIRoot::IsDescendantOrSelf(const UIObject* obj, const UIObject* ancestor) const {
    for (const UIObject* o = obj; o; o = o->parent()) {
        if (o == ancestor) return true;
        // A loader's component has the loader as its visual parent.
    }
    return false;
}

// Captures last for one touch: TouchDown empties the list before it sends TouchBegin, and TouchUp
// empties it again. Adding an object twice has no effect, so it gets one event per move. The list
// holds weak pointers and doesn't keep its objects alive.
void UIRoot::AddTouchCapture(UIObject* obj) {
    if (!obj) return;
    for (auto& w : captures_)
        if (w.lock().get() == obj) return;
    captures_.push_back(obj->weak_from_this());
}

void UIRoot::SetFocus(UIObject* obj) {
    UIObject* old = focus();
    if (old == obj) return;
    // Stored before the notifications, so a FocusOut or FocusIn handler that asks for the focus
    // already sees the new object. Null clears the focus, and setting the same object again sends
    // nothing.
    focus_ = obj ? obj->weak_from_this() : std::weak_ptr<UIObject>();
    if (old) {
        if (auto* in = dynamic_cast<UIInput*>(old)) in->OnFocusOut();
        old->DispatchEvent(EventType::FocusOut);
    }
    if (obj) {
        if (auto* in = dynamic_cast<UIInput*>(obj)) in->OnFocusIn();
        obj->DispatchEvent(EventType::FocusIn);
    }
}

void UIRoot::TouchDown(glm::vec2 p, int touchId) {
    pointer_ = downAt_ = p;
    touching_ = true;
    clickCancelled_ = false;
    captures_.clear();
    UIObject* target = HitTestStage(p);
    touchTarget_ = target ? target->weak_from_this() : std::weak_ptr<UIObject>();
    touchOnUI_ = target != nullptr;
    // A null target, meaning a touch on the empty stage, closes all open popups here and clears
    // the focus below.
    ClosePopupsOutside(target);
    // Focus goes to what was touched (inputs take it; other objects receive key events through it).
    SetFocus(target);
    // The press is still recorded as touching when nothing was hit, so TouchMove and TouchUp run
    // as usual; with no touch target the release sends no click.
    if (!target) return;
    // A touch on an input puts its caret there; dragging on selects up to the pointer.
    selecting_.reset();
    if (auto* in = dynamic_cast<UIInput*>(target); in && in->editable) {
        // False places a fresh caret; TouchMove passes true to extend the selection from it.
        // Inputs that are not editable get neither.
        in->PlaceCaret(in->GlobalToLocal(p), false);
        selecting_ = in->weak_from_this();
    }
    InputEvent ev;
    ev.position = p;
    ev.touchId = touchId;
    target->DispatchEvent(EventType::TouchBegin, &ev);
}

// Hover follows the pointer whether or not it is pressed. TouchMove events go only to objects that
// asked for capture, not to the touched object as such.
void UIRoot::TouchMove(glm::vec2 p, int touchId) {
    pointer_ = p;
    UpdateHover(p);
    if (!touching_) return;
    if (auto s = selecting_.lock(); s && !s->disposed())
        if (auto* in = dynamic_cast<UIInput*>(s.get()); in && in->focused()) in->PlaceCaret(in->GlobalToLocal(p), true);
    InputEvent ev;
    ev.position = p;
    ev.touchId = touchId;
    // Iterates over a copy because a handler may call AddTouchCapture and grow the list. An object
    // added that way gets its first event with the next move.
    for (auto& w : std::vector(captures_)) {
        auto obj = w.lock();
        if (!obj || obj->disposed()) continue;
        EventContext ctx;
        ctx.type = EventType::TouchMove;
        ctx.initiator = obj.get();
        ctx.input = ev;
        obj->DispatchLocal(ctx);
    }
}

// Sends TouchEnd up from the touched object, then to the captures that chain did not include, and
// the click last. The touching flag is cleared first, so a nested call from a handler returns at
// once.
void UIRoot::TouchUp(glm::vec2 p, int touchId) {
    if (!touching_) return;
    pointer_ = p;
    touching_ = false;
    selecting_.reset();
    InputEvent ev;
    ev.position = p;
    ev.touchId = touchId;
    auto target = touchTarget_.lock();
    // Keeps a captured object from getting TouchEnd twice. If a list captured a touch on one of
    // its buttons, it lies on the button's parent chain and the loop below skips it.
    std::vector<UIObject*> reached;
    if (target && !target->disposed()) {
        EventContext ctx;
        ctx.type = EventType::TouchEnd;
        ctx.initiator = target.get();
        ctx.input = ev;
        target->BubbleEvent(ctx);
        for (UIObject* o = target.get(); o; o = o->parent()) reached.push_back(o);
    }
    for (auto& w : std::vector(captures_)) {
        auto obj = w.lock();
        if (!obj || obj->disposed() || std::find(reached.begin(), reached.end(), obj.get()) != reached.end()) continue;
        EventContext ctx;
        ctx.type = EventType::TouchEnd;
        ctx.initiator = obj.get();
        ctx.input = ev;
        obj->DispatchLocal(ctx);
    }
    captures_.clear();
    // Checked again because the TouchEnd handlers may have disposed the target or cancelled the
    // click.
    if (target && !target->disposed() && !clickCancelled_) {
        UIObject* up = HitTestStage(p);
        // The release must land on the target or something inside it. Pressing a button and
        // releasing over its label clicks the button; pressing the label and releasing on the
        // button outside it clicks nothing.
        if (up && IsDescendantOrSelf(up, target.get())) target->DispatchEvent(EventType::Click, &ev);
    }
}

void UIRoot::HoverAt(glm::vec2 p) {
    pointer_ = p;
    UpdateHover(p);
}

// Compares the objects now under the pointer, innermost first and without the stage, with those of
// the last call. Moving from a label to an icon in the same button sends RollOut to the label and
// RollOver to the icon, and nothing to the button. RollOut goes from the inside out, RollOver from
// the outside in.
void UIRoot::UpdateHover(glm::vec2 p) {
    std::vector<std::weak_ptr<UIObject>> chain;
    for (UIObject* o = HitTestStage(p); o && o != this; o = o->parent()) chain.push_back(o->weak_from_this());
    auto contains = [](const std::vector<std::weak_ptr<UIObject>>& v, const std::shared_ptr<UIObject>& o) {
        for (auto& w : v)
            if (w.lock() == o) return true;
        return false;
    };
    for (auto& w : hoverChain_)
        if (auto o = w.lock(); o && !contains(chain, o)) o->DispatchEvent(EventType::RollOut);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (auto o = it->lock(); o && !contains(hoverChain_, o)) o->DispatchEvent(EventType::RollOver);
    // Replaced last, since both loops need the old chain to tell what changed.
    hoverChain_ = std::move(chain);
}

// The wheel goes to what is under the pointer, whatever has the focus.
void UIRoot::Wheel(glm::vec2 p, float delta) {
    UIObject* target = HitTestStage(p);
    if (!target) return;
    InputEvent ev;
    ev.position = p;
    ev.wheelDelta = delta;
    target->DispatchEvent(EventType::MouseWheel, &ev);
}

void UIRoot::KeyDown(int keyCode, bool ctrl, bool shift) {
    UIObject* f = focus();
    if (!f || f->disposed()) return;
    // The input handles the key before KeyDown is dispatched, so handlers run after its own
    // processing.
    if (auto* in = dynamic_cast<UIInput*>(f)) in->OnKey(keyCode, shift);
    InputEvent ev;
    ev.position = pointer_;
    ev.keyCode = keyCode;
    ev.ctrl = ctrl;
    ev.shift = shift;
    f->DispatchEvent(EventType::KeyDown, &ev);
}

void UIRoot::TypeText(const std::string& utf8) {
    // The cast gives null both for no focus and for a focused object that is not an input, and the
    // text is then dropped.
    if (auto* in = dynamic_cast<UIInput*>(focus())) in->OnTypedText(utf8);
}

void UIRoot::Compose(const std::string& utf8, int cursor) {
    if (auto* in = dynamic_cast<UIInput*>(focus())) in->SetComposition(utf8, cursor);
}

void UIRoot::ProcessInput(const Input& input) {
    auto toStage = [&](glm::vec2 s) { return ScreenToStage(s); };
    // The first finger, else mouse button 0.
    bool down = input.mouseDown, held = input.mouseHeld, up = input.mouseUp;
    glm::vec2 pos = toStage(input.mousePosition);
    if (!input.touches.empty()) {
        const Touch& t = input.touches.front();
        pos = toStage(t.position);
        down = t.phase == TouchPhase::Began;
        up = t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
        held = !up;
    }
    if (down && !touching_) TouchDown(pos);
    if (pos != pointer_ || (held && touching_)) {
        if (pos != pointer_) TouchMove(pos);
    }
    if (up && touching_) TouchUp(pos);
    if (!held && !down && touching_ && !up) TouchUp(pos);  // the release was missed
    if (!touching_ && !up) touchOnUI_ = HitTestStage(pos) != nullptr;
    if (input.wheel != 0) Wheel(pos, input.wheel);
    const bool ctrl = input.keysHeld.count("Left Ctrl") || input.keysHeld.count("Right Ctrl");
    const bool shift = input.keysHeld.count("Left Shift") || input.keysHeld.count("Right Shift");
    // Key presses in the order they happened, repeats included (held arrows and backspace repeat).
    for (const KeyEvent& key : input.keyEvents) {
        if (!key.down) continue;
        if (const int code = render::KeyFromName(key.name)) KeyDown(code, ctrl, shift);
    }
    // The composition first: committing ends it and types the text in the same frame.
    if (input.compositionChanged) Compose(input.composition, input.compositionCursor);
    if (!input.text.empty()) TypeText(input.text);
    // The input method's candidates go where the caret is, in window pixels.
    if (auto* in = dynamic_cast<UIInput*>(focus()); in && in->focused() && in->editable) {
        const Rect c = in->CaretRect();
        const glm::vec2 p = origin_ + in->LocalToGlobal({c.x, c.y}) * factor_;
        const int r[4] = {static_cast<int>(std::floor(p.x)), static_cast<int>(std::floor(p.y)), 2,
                          std::max(1, static_cast<int>(c.height * factor_))};
        if (!std::equal(r, r + 4, inputRect_))
            if (Engine* e = Engine::Current()) {
                e->SetTextInputRect(render::IntRect{r[0], r[1], r[2], r[3]});
                std::copy(r, r + 4, inputRect_);
            }
    }
    mouseWasHeld_ = held;
}

void UIRoot::ClosePopupsOutside(UIObject* target) {
    if (popups_.empty()) return;
    // Works on a copy because HidePopup erases from the list. Each popup is a direct child of the
    // stage, so touching one closes the others, including the one it was opened from.
    for (auto& w : std::vector(popups_)) {
        auto p = w.lock();
        if (!p) continue;
        if (target && IsDescendantOrSelf(target, p.get())) continue;
        HidePopup(p.get());
    }
}

void UIRoot::ShowPopup(const UIObjectPtr& popup, UIObject* target, bool downward) {
    if (!popup) return;
    AddChild(popup);
    if (target) {
        const Rect b = target->GlobalBounds();
        float px = b.x, py = downward ? b.yMax() : b.y - popup->height();
        // On a stage 1920 high, a target at y 1800 and 60 high puts a popup of height 200 at 1860,
        // which would end at 2060, so it moves to 1600. If that is above the top edge, it starts
        // at 0.
        if (py + popup->height() > height()) py = b.y - popup->height();  // no room below: above
        if (py < 0) py = 0;
        // The inner max keeps the upper bound from going below zero when the popup is wider than
        // the stage, as std::clamp requires ordered bounds; such a popup starts at x 0.
        px = std::clamp(px, 0.0f, std::max(0.0f, width() - popup->width()));
        popup->SetPosition(px, py);
    } else {
        popup->SetPosition(std::clamp(pointer_.x, 0.0f, std::max(0.0f, width() - popup->width())),
                           std::clamp(pointer_.y, 0.0f, std::max(0.0f, height() - popup->height())));
    }
    // Showing an open popup again moves its entry to the end instead of adding a second one.
    std::erase_if(popups_, [&](const std::weak_ptr<UIObject>& w) { return w.lock() == popup; });
    popups_.push_back(popup);
}

// Null hides all popups. One that has since moved to another parent is left there and merely
// forgotten, and expired entries are dropped along the way.
void UIRoot::HidePopup(UIObject* popup) {
    for (auto& w : std::vector(popups_)) {
        auto p = w.lock();
        if (!p || (popup && p.get() != popup)) continue;
        if (p->parent() == this) RemoveChild(p.get());
    }
    std::erase_if(popups_, [&](const std::weak_ptr<UIObject>& w) {
        auto p = w.lock();
        return !p || !popup || p.get() == popup;
    });
}

void UIRoot::ShowWindow(UIWindow* win) {
    if (!win) return;
    // The window must already be owned by a shared_ptr, otherwise shared_from_this throws.
    auto sp = std::dynamic_pointer_cast<UIObject>(win->shared_from_this());
    AddChild(sp);
    // Done before the callback, so onShown finds the modal layer already in place.
    AdjustModalLayer();
    if (win->onShown) win->onShown();
}

void UIRoot::HideWindow(UIWindow* win) {
    // A window that is not on this stage is ignored, and its onHide does not run.
    if (!win || win->parent() != this) return;
    RemoveChild(win);
    AdjustModalLayer();
    if (win->onHide) win->onHide();
}

void UIRoot::BringToFront(UIWindow* win) {
    if (!win || win->parent() != this) return;
    SetChildIndex(win, numChildren() - 1);
    // The reordering may have changed which modal window is topmost, so the layer has to be placed
    // again.
    AdjustModalLayer();
}

bool UIRoot::hasModalWindow() const {
    for (auto& c : children_)
        if (auto* w = dynamic_cast<UIWindow*>(c.get()); w && w->modal) return true;
    return false;
}

// Keeps one shared layer directly below the topmost modal window, and takes it out when there is
// none. Must run after each change to the windows or their order. With children A, layer, M1, M2
// and both M windows modal, removal leaves A, M1, M2; inserting at index 2 gives A, M1, layer, M2.
void UIRoot::AdjustModalLayer() {
    int top = -1;
    for (int i = numChildren() - 1; i >= 0; --i)
        if (auto* w = dynamic_cast<UIWindow*>(children_[i].get()); w && w->modal) {
            top = i;
            break;
        }
    if (modalLayer_ && modalLayer_->parent() == this) RemoveChild(modalLayer_.get());
    if (top < 0) return;
    if (!modalLayer_) {
        modalLayer_ = std::make_shared<UIGraph>();
        modalLayer_->name = "ModalLayer";
    }
    // Redrawn on each call, so it picks up the current stage size and layer color.
    modalLayer_->DrawRect(width(), height(), 0, {}, FontRegistry::modalLayerColor);
    modalLayer_->anchors = kAnchorWidth | kAnchorHeight;
    modalLayer_->SetPosition(0, 0);
    // The window moved down one place when the layer was taken out; the layer goes right under it.
    for (int i = numChildren() - 1; i >= 0; --i)
        if (auto* w = dynamic_cast<UIWindow*>(children_[i].get()); w && w->modal) {
            AddChildAt(modalLayer_, i);
            break;
        }
}

void UIRoot::ShowTooltips(const std::string& text) {
    if (!tooltips_) {
        tooltips_ = std::make_shared<UIComponent>();
        tooltips_->name = "Tooltips";
        // The tooltip appears near the pointer and must not take hits from the object it
        // describes.
        tooltips_->SetTouchable(false);
        auto bg = std::make_shared<UIGraph>();
        bg->name = "bg";
        bg->fillColor = {1, 1, 0.88f, 1};
        bg->lineSize = 1;
        bg->lineColor = {0.3f, 0.3f, 0.3f, 1};
        auto t = std::make_shared<UIText>();
        t->name = "title";
        TextFormat f;
        f.size = 20;
        t->SetTextFormat(f);
        t->SetPosition(6, 4);
        tooltips_->AddChild(bg);
        tooltips_->AddChild(t);
    }
    auto* t = tooltips_->GetChildAs<UIText>("title");
    t->SetText(text);
    // The padding is twice the text's offset of 6 and 4, giving equal margins: a text of 100 by 24
    // makes a box of 112 by 32.
    const glm::vec2 s = t->textSize() + glm::vec2(12, 8);
    tooltips_->SetSize(s.x, s.y);
    // Relies on the background having been added first, as child 0.
    tooltips_->GetChildAt(0)->SetSize(s.x, s.y);
    AddChild(tooltips_);
    tooltips_->SetPosition(std::clamp(pointer_.x + 10, 0.0f, std::max(0.0f, width() - s.x)),
                           std::clamp(pointer_.y + 20, 0.0f, std::max(0.0f, height() - s.y)));
}

void UIRoot::HideTooltips() {
    // Only detaches the tooltip; the object is kept and reused by the next ShowTooltips.
    if (tooltips_ && tooltips_->parent() == this) RemoveChild(tooltips_.get());
}

UIObject* UIRoot::tooltipsWin() const { return tooltips_ && tooltips_->parent() ? tooltips_.get() : nullptr; }

// A hidden object stops the ticking of its whole subtree. Parents tick before their children.
void UIRoot::TickTree(UIObject* obj, float dt) {
    if (!obj->internalVisible()) return;
    obj->Tick(dt);
    // The copy is taken after the object's own tick, so children it just added are included. It
    // also holds references, so a child removed by a sibling's tick stays alive for this pass and
    // is still ticked.
    if (auto* c = dynamic_cast<UIComponent*>(obj))
        for (auto& child : std::vector(c->children())) TickTree(child.get(), dt);
}

void UIRoot::Update(float dt) {
    for (auto& child : std::vector(children_)) TickTree(child.get(), dt);
}

void UIRoot::Draw(render::Renderer& renderer, const render::TexturePtr& target) {
    if (!drawContext_ || drawRenderer_ != &renderer) {
        drawContext_ = std::make_unique<DrawContext>(renderer);
        drawRenderer_ = &renderer;
    }
    drawContext_->target = target;
    drawContext_->pixelScale = factor_;
    glm::mat3 toScreen(1.0f);
    toScreen[0][0] = toScreen[1][1] = factor_;
    toScreen[2] = glm::vec3(origin_, 1.0f);
    UIComponent::Draw(*drawContext_, toScreen * LocalMatrix(), alpha_);
    drawContext_->Flush();
    drawContext_->SweepTextures();
}

}  // namespace platform::ui
