// Placement, tree links, space conversions, anchors, per-page properties and event dispatch of UI objects.
#include "platform/ui/UIObject.h"

#include <algorithm>
#include <cmath>
#include <glm/mat3x3.hpp>
#include <glm/trigonometric.hpp>
#include <glm/matrix.hpp>
#include <glm/vec3.hpp>

#include "platform/ui/Controller.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIRoot.h"

namespace platform::ui {

// Position, size and visibility setters return early when nothing changes; otherwise they store
// the value, call the virtual hook and tell the parent, and the first two then raise an event.
// Matrices, stage checks and bubbling events all climb the `parent_` chain. Groups stand outside
// that chain: they are siblings that find their members through `group_` and shift them when
// moved. Controllers come in through ApplyGears, which uses the public setters, so a page change
// has the same side effects as direct calls.
UIObject::~UIObject() = default;

void UIObject::SetPosition(float nx, float ny) {
    if (nx == position_.x && ny == position_.y) return;
    position_ = {nx, ny};
    OnPositionChanged();
    if (parent_) parent_->OnChildrenChanged();
    DispatchEvent(EventType::PositionChanged);
}

void UIObject::SetSize(float w, float h) {
    // Clamping comes before the comparison, so asking for -5 on an object already 0 wide counts as
    // no change.
    w = std::max(0.0f, w);
    h = std::max(0.0f, h);
    if (w == size_.x && h == size_.y) return;
    const float dw = w - size_.x, dh = h - size_.y;
    // Stored before the hook, so OnSizeChanged sees the new size and gets the difference: 100 to
    // 130 passes dw = 30.
    size_ = {w, h};
    OnSizeChanged(dw, dh);
    if (parent_) parent_->OnChildrenChanged();
    DispatchEvent(EventType::SizeChanged);
}

void UIObject::Center() {
    glm::vec2 area{0.0f};
    if (parent_)
        area = parent_->size();
    else if (UIRoot* r = UIRoot::Current())
        area = r->size();
    // Floor keeps whole pixels: 51 wide in 100 lands at 24, not 24.5. An object larger than the
    // area gets a negative position.
    SetPosition(std::floor((area.x - size_.x) / 2), std::floor((area.y - size_.y) / 2));
}

void UIObject::MakeFullScreen() {
    if (UIRoot* r = UIRoot::Current()) SetSize(r->width(), r->height());
    anchors |= kAnchorWidth | kAnchorHeight;
}

void UIObject::SetVisible(bool v) {
    if (v == visible_) return;
    visible_ = v;
    OnVisibleChanged();
    if (parent_) parent_->OnChildrenChanged();
}

bool UIObject::internalVisible() const {
    if (!visible_) return false;
    for (UIGroup* g = group_; g; g = g->group())
        if (!g->visible()) return false;
    return true;
}

bool UIObject::onStage() const {
    const UIObject* o = this;
    while (o) {
        if (!o->internalVisible()) return false;
        // A tree whose top is not a UIRoot gives false, even when everything in it is visible.
        if (dynamic_cast<const UIRoot*>(o)) return true;
        o = o->parent_;
    }
    return false;
}

UIRoot* UIObject::root() const {
    const UIObject* o = this;
    while (o->parent_) o = o->parent_;
    return const_cast<UIRoot*>(dynamic_cast<const UIRoot*>(o));
}

void UIObject::RemoveFromParent() {
    if (parent_) parent_->RemoveChild(this);
}

void UIObject::Dispose() {
    if (disposed_) return;
    // Set before anything else, so a nested Dispose returns at once and BubbleEvent skips this
    // object.
    disposed_ = true;
    auto keep = weak_from_this().lock();  // the parent may hold the last reference
    RemoveFromParent();
    RemoveAllEventListeners();
    gears.clear();
}

glm::mat3 UIObject::LocalMatrix() const {
    const glm::vec2 pv = pivot_ * size_;
    const float r = glm::radians(rotation_);
    const float c = std::cos(r), s = std::sin(r);
    // T(position + pivot) * R * S * T(-pivot), column-major.
    glm::mat3 m(1.0f);
    m[0] = glm::vec3(c * scale_.x, s * scale_.x, 0);
    m[1] = glm::vec3(-s * scale_.y, c * scale_.y, 0);
    // Keeps the pivot point fixed. Size 100 x 50, pivot (0.5, 0.5), position (10, 20), 90 degrees:
    // t = (60, 45) - (0, 50) - (-25, 0) = (85, -5), and the centre (50, 25) still maps to (60,
    // 45).
    const glm::vec2 t = position_ + pv - glm::vec2(m[0]) * pv.x - glm::vec2(m[1]) * pv.y;
    m[2] = glm::vec3(t, 1);
    return m;
}

glm::mat3 UIObject::GlobalMatrix() const {
    glm::mat3 m = LocalMatrix();
    for (const UIComponent* p = parent_; p; p = p->parent_) {
        glm::mat3 offset(1.0f);
        offset[2] = glm::vec3(p->childrenOffset(), 1);
        // The offset is applied inside the parent's own matrix, so it scales and turns with the
        // parent.
        m = p->LocalMatrix() * offset * m;
    }
    return m;
}

glm::vec2 UIObject::LocalToGlobal(glm::vec2 p) const { return glm::vec2(GlobalMatrix() * glm::vec3(p, 1)); }

glm::vec2 UIObject::GlobalToLocal(glm::vec2 p) const {
    return glm::vec2(glm::inverse(GlobalMatrix()) * glm::vec3(p, 1));
}

Rect UIObject::GlobalBounds() const {
    const glm::mat3 m = GlobalMatrix();
    glm::vec2 lo(1e30f), hi(-1e30f);
    // Under rotation any corner may be the outermost, so all four are mapped.
    for (glm::vec2 c : {glm::vec2(0, 0), glm::vec2(size_.x, 0), glm::vec2(0, size_.y), size_}) {
        const glm::vec2 g(m * glm::vec3(c, 1));
        lo = glm::min(lo, g);
        hi = glm::max(hi, g);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

void UIObject::ApplyAnchors(float dw, float dh) {
    if (!anchors) return;
    float nx = position_.x, ny = position_.y, nw = size_.x, nh = size_.y;
    // Stretching wins over moving, and right wins over centre. For dw = 20, width grows by 20,
    // right moves by 20 and centre moves by 10.
    if (anchors & kAnchorWidth) nw += dw;
    if (anchors & kAnchorRight)
        nx += (anchors & kAnchorWidth) ? 0 : dw;
    else if (anchors & kAnchorCenterX)
        nx += (anchors & kAnchorWidth) ? 0 : dw / 2;
    if (anchors & kAnchorHeight) nh += dh;
    if (anchors & kAnchorBottom)
        ny += (anchors & kAnchorHeight) ? 0 : dh;
    else if (anchors & kAnchorCenterY)
        ny += (anchors & kAnchorHeight) ? 0 : dh / 2;
    SetSize(nw, nh);
    SetPosition(nx, ny);
}

void UIObject::ApplyGears(Controller* c) {
    applyingGears_ = true;
    for (auto& g : gears) {
        if (g.controller != c) continue;
        // The selected page's value beats the default, and with neither the property stays as it
        // is.
        const GearValue* v = g.hasDefault ? &g.defaultValue : nullptr;
        for (auto& [page, value] : g.pages)
            if (page == c->selectedIndex()) v = &value;
        if (!v) continue;
        switch (g.property) {
            case GearProperty::Visible: SetVisible(v->visible); break;
            case GearProperty::Position: SetPosition(v->vec.x, v->vec.y); break;
            case GearProperty::Size: SetSize(v->vec.x, v->vec.y); break;
            case GearProperty::Text: SetText(v->text); break;
            case GearProperty::Icon: SetIcon(v->text); break;
            case GearProperty::Color: SetColor(v->color); break;
            case GearProperty::Look:
                SetAlpha(v->alpha);
                SetRotation(v->rotation);
                SetGrayed(v->grayed);
                SetTouchable(v->touchable);
                break;
        }
    }
    applyingGears_ = false;
}

UIObject* UIObject::HitTest(glm::vec2 local) {
    // The right and bottom edges are excluded, so two touching objects never both claim a point.
    if (local.x >= 0 && local.y >= 0 && local.x < size_.x && local.y < size_.y) return this;
    return nullptr;
}

void UIObject::Draw(DrawContext&, const glm::mat3&, float) {}

bool UIObject::DispatchEvent(EventType type, const InputEvent* input, UIObject* data) {
    EventContext ctx;
    ctx.type = type;
    ctx.initiator = this;
    ctx.data = data;
    if (input) ctx.input = *input;
    if (EventBubbles(type)) return BubbleEvent(ctx);
    DispatchLocal(ctx);
    return ctx.defaultPrevented();
}

void UIObject::DispatchLocal(EventContext& ctx) {
    // Keeps the object alive while its listeners run, even if one drops the last outside
    // reference.
    auto keep = weak_from_this().lock();
    ctx.sender = this;
    CallListeners(ctx);
}

bool UIObject::BubbleEvent(EventContext& ctx) {
    // The chain is taken first: a listener may remove objects from the tree.
    std::vector<std::shared_ptr<UIObject>> chain;
    for (UIObject* o = this; o; o = o->parent_) {
        auto sp = o->weak_from_this().lock();
        if (sp) chain.push_back(sp);
    }
    for (auto& o : chain) {
        // Objects disposed by an earlier listener are skipped; those merely removed from the tree
        // still get the event.
        if (o->disposed_) continue;
        o->DispatchLocal(ctx);
        if (ctx.stopped()) break;
    }
    return ctx.defaultPrevented();
}

// --- groups

std::vector<UIObject*> UIGroup::Members() const {
    std::vector<UIObject*> out;
    // A group has no members until it is added to a parent itself.
    if (!parent_) return out;
    for (auto& c : parent_->children())
        if (c->group() == this) out.push_back(c.get());
    return out;
}

void UIGroup::MoveBy(float dx, float dy) {
    for (UIObject* m : Members()) m->SetPosition(m->x() + dx, m->y() + dy);
}

void UIGroup::UpdateBounds() {
    auto members = Members();
    if (members.empty()) return;
    glm::vec2 lo(1e30f), hi(-1e30f);
    for (UIObject* m : members) {
        // Only position and size count here; scale and rotation are ignored, and hidden members
        // are included.
        lo = glm::min(lo, m->position());
        hi = glm::max(hi, m->position() + m->size());
    }
    // Without this flag SetPosition would reach OnPositionChanged and push the members away from
    // the box just measured.
    updating_ = true;
    SetPosition(lo.x, lo.y);
    SetSize(hi.x - lo.x, hi.y - lo.y);
    lastPosition_ = position_;
    updating_ = false;
}

void UIGroup::OnPositionChanged() {
    // Members move by the difference: a group going from x 10 to 25 shifts each by 15.
    if (!updating_) MoveBy(position_.x - lastPosition_.x, position_.y - lastPosition_.y);
    lastPosition_ = position_;
}

}  // namespace platform::ui
