// Children, controllers, transitions, scrolling, hit testing and drawing of components.
#include "platform/ui/UIComponent.h"

#include <algorithm>
#include <glm/vec3.hpp>
#include <sstream>

#include "platform/ui/DrawContext.h"
#include "platform/ui/ScrollPane.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIPackage.h"

namespace platform::ui {

// Keeps an ordered list of children, which sets both drawing order (first to last) and touch order
// (last to first), along with controllers, transitions and an optional scroll pane. Adding and
// removing go through AddChildAt and RemoveChildAt, which keep parent_ in step with the list and
// call OnChildrenChanged so that the pane learns the new content size. The scroll position enters
// through childrenOffset, which Draw and HitTest both apply so that touches land where children
// appear. Children may be shared and outlive the component, so the destructor clears their parent
// pointers.
UIComponent::~UIComponent() {
    for (auto& c : children_)
        if (c->parent_ == this) c->parent_ = nullptr;
}

UIObject* UIComponent::AddChild(const UIObjectPtr& child) { return AddChildAt(child, numChildren()); }

// A child already here is only moved, without stage events. One from another parent is removed
// there first, so it is never in two lists. A null child or the component itself is refused with
// null.
UIObject* UIComponent::AddChildAt(const UIObjectPtr& child, int index) {
    if (!child || child.get() == this) return nullptr;
    // Holds the child while its old parent lets go of it: `child` may be that parent's own pointer.
    UIObjectPtr keep = child;  // NOLINT(performance-unnecessary-copy-initialization)
    if (child->parent_ == this) {
        SetChildIndex(child.get(), index);
        return child.get();
    }
    if (child->parent_) child->parent_->RemoveChild(child.get());
    // Out-of-range positions go to the nearest end: 10 among 3 children appends at 3.
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, child);
    child->parent_ = this;
    OnChildrenChanged();
    if (child->onStage()) child->DispatchEvent(EventType::AddedToStage);
    return child.get();
}

void UIComponent::RemoveChild(UIObject* child, bool dispose) {
    const int i = GetChildIndex(child);
    if (i >= 0) RemoveChildAt(i, dispose);
}

void UIComponent::RemoveChildAt(int index, bool dispose) {
    if (index < 0 || index >= numChildren()) return;
    UIObjectPtr c = children_[index];
    // Read before parent_ is cleared, since the event is owed only to a child that was on stage
    // until now. The shared pointer `c` keeps the child alive through the event and Dispose after
    // the list has let go of it.
    const bool wasOnStage = c->onStage();
    children_.erase(children_.begin() + index);
    c->parent_ = nullptr;
    if (c->group_ && c->group_->parent_ != this) c->group_ = nullptr;
    if (wasOnStage) c->DispatchEvent(EventType::RemovedFromStage);
    if (dispose) c->Dispose();
    OnChildrenChanged();
}

// Works from the back, so no erase has to shift the remaining children.
void UIComponent::RemoveChildren(bool dispose) {
    while (!children_.empty()) RemoveChildAt(numChildren() - 1, dispose);
}

UIObject* UIComponent::GetChildAt(int index) const {
    return index >= 0 && index < numChildren() ? children_[index].get() : nullptr;
}

UIObject* UIComponent::GetChild(const std::string& childName) const {
    for (auto& c : children_)
        if (c->name == childName) return c.get();
    return nullptr;
}

// "panel.btnOk" finds panel here and then btnOk inside it. The result is null for an empty path, a
// missing name, or a part before the last that is not a component.
UIObject* UIComponent::GetChildByPath(const std::string& path) const {
    const UIComponent* at = this;
    UIObject* found = nullptr;
    std::stringstream ss(path);
    std::string part;
    while (std::getline(ss, part, '.')) {
        if (!at) return nullptr;
        found = at->GetChild(part);
        if (!found) return nullptr;
        at = dynamic_cast<const UIComponent*>(found);
    }
    return found;
}

int UIComponent::GetChildIndex(const UIObject* child) const {
    for (int i = 0; i < numChildren(); ++i)
        if (children_[i].get() == child) return i;
    return -1;
}

// The index counts after the child has been taken out: moving A to 2 in A, B, C gives B, C, A.
void UIComponent::SetChildIndex(UIObject* child, int index) {
    const int from = GetChildIndex(child);
    if (from < 0) return;
    UIObjectPtr c = children_[from];
    children_.erase(children_.begin() + from);
    index = std::clamp(index, 0, numChildren());
    children_.insert(children_.begin() + index, c);
}

UIObjectPtr UIComponent::SharedChild(const UIObject* child) const {
    for (auto& c : children_)
        if (c.get() == child) return c;
    return nullptr;
}

Controller* UIComponent::AddController(const std::string& controllerName) {
    auto c = std::make_unique<Controller>();
    c->name = controllerName;
    c->parent = this;
    controllers_.push_back(std::move(c));
    return controllers_.back().get();
}

Controller* UIComponent::GetController(const std::string& controllerName) const {
    for (auto& c : controllers_)
        if (c->name == controllerName) return c.get();
    return nullptr;
}

Controller* UIComponent::GetControllerAt(int index) const {
    return index >= 0 && index < numControllers() ? controllers_[index].get() : nullptr;
}

// Loops over a copy, because applying a gear may change the child list; the copy also keeps each
// child alive meanwhile.
void UIComponent::ApplyController(Controller* c) {
    for (auto& child : std::vector(children_)) child->ApplyGears(c);
}

Transition* UIComponent::AddTransition(std::unique_ptr<Transition> t) {
    transitions_.push_back(std::move(t));
    return transitions_.back().get();
}

Transition* UIComponent::GetTransition(const std::string& transitionName) const {
    for (auto& t : transitions_)
        if (t->name() == transitionName) return t.get();
    return nullptr;
}

Transition* UIComponent::GetTransitionAt(int index) const {
    return index >= 0 && index < numTransitions() ? transitions_[index].get() : nullptr;
}

void UIComponent::SetupScroll(ScrollType type, bool bounce, bool inertia, bool bars) {
    overflow = OverflowType::Scroll;
    const bool first = !scrollPane_;
    scrollPane_ = std::make_unique<ScrollPane>(*this, type, bounce, inertia, bars);
    // Listeners are added only the first time. They reach the pane through scrollPane_, so a
    // second call that replaces the pane does not make each touch count twice.
    if (first) {
        // The pane sees touches of its children as they bubble up.
        AddEventListener(EventType::TouchBegin, [this](EventContext& c) {
            if (scrollPane_) scrollPane_->OnTouchBegin(c);
        });
        AddEventListener(EventType::TouchMove, [this](EventContext& c) {
            if (scrollPane_) scrollPane_->OnTouchMove(c.input);
        });
        AddEventListener(EventType::TouchEnd, [this](EventContext&) {
            if (scrollPane_) scrollPane_->OnTouchEnd();
        });
        AddEventListener(EventType::MouseWheel, [this](EventContext& c) {
            if (scrollPane_) scrollPane_->OnWheel(c);
        });
    }
    OnChildrenChanged();
}

std::string UIComponent::resourceURL() const { return packageItem ? packageItem->url() : std::string(); }

// Measured from the component's origin, so children at negative positions do not enlarge it. A
// child at x 10 with width 100 and scale 2 reaches 210, before the right margin is added; rotation
// is not considered. Hidden children and groups do not count.
glm::vec2 UIComponent::ContentSize() const {
    glm::vec2 hi(0.0f);
    for (auto& c : children_) {
        if (!c->internalVisible() || c->objectType() == ObjectType::Group) continue;
        hi = glm::max(hi, c->position() + c->size() * c->scale());
    }
    return hi + glm::vec2(margin.right, margin.bottom);
}

glm::vec2 UIComponent::childrenOffset() const {
    if (!scrollPane_) return {0.0f, 0.0f};
    return {-scrollPane_->posX(), -scrollPane_->posY()};
}

void UIComponent::OnChildrenChanged() {
    if (scrollPane_) scrollPane_->SetContentSize(ContentSize());
}

void UIComponent::OnSizeChanged(float dw, float dh) {
    // Children receive the change in size, not the new size. The content is measured afterwards
    // because anchors may have moved or resized them.
    for (auto& c : std::vector(children_)) c->ApplyAnchors(dw, dh);
    if (scrollPane_) scrollPane_->SetContentSize(ContentSize());
}

// The frontmost child gets the first chance. The point is moved into scrolled space and then
// through the inverse of each child's matrix into that child's own coordinates. A component that
// clips rejects points outside it at once, while one with visible overflow still offers them to
// its children. The right and bottom edges count as outside.
UIObject* UIComponent::HitTest(glm::vec2 local) {
    const bool inside = local.x >= 0 && local.y >= 0 && local.x < size_.x && local.y < size_.y;
    if (overflow != OverflowType::Visible && !inside) return nullptr;
    const glm::vec2 inner = local - childrenOffset();
    for (int i = numChildren() - 1; i >= 0; --i) {
        UIObject* c = children_[i].get();
        if (!c->internalVisible() || !c->touchable()) continue;
        const glm::vec2 p(glm::inverse(c->LocalMatrix()) * glm::vec3(inner, 1));
        if (UIObject* hit = c->HitTest(p)) return hit;
    }
    if (opaque && inside) return this;
    return nullptr;
}

// The alpha passed in already includes this component's own, because the parent multiplies it in
// when it draws a child.
void UIComponent::Draw(DrawContext& dc, const glm::mat3& m, float parentAlpha) {
    const float a = parentAlpha;
    const bool clip = overflow != OverflowType::Visible;
    if (clip) {
        // The clip is the upright box around the four transformed corners, so for a rotated
        // component it is larger than the component itself.
        glm::vec2 lo(1e30f), hi(-1e30f);
        for (glm::vec2 c : {glm::vec2(0, 0), glm::vec2(size_.x, 0), glm::vec2(0, size_.y), size_}) {
            const glm::vec2 g(m * glm::vec3(c, 1));
            lo = glm::min(lo, g);
            hi = glm::max(hi, g);
        }
        dc.PushClip({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y});
    }
    glm::mat3 offset(1.0f);
    offset[2] = glm::vec3(childrenOffset(), 1);
    const glm::mat3 inner = m * offset;
    for (auto& c : children_) {
        if (!c->internalVisible() || c->alpha() <= 0) continue;
        const glm::mat3 cm = inner * c->LocalMatrix();
        if (clip || dc.currentClip()) {
            // Skip children entirely outside the clip.
            glm::vec2 lo(1e30f), hi(-1e30f);
            for (glm::vec2 p : {glm::vec2(0, 0), glm::vec2(c->width(), 0), glm::vec2(0, c->height()), c->size()}) {
                const glm::vec2 g(cm * glm::vec3(p, 1));
                lo = glm::min(lo, g);
                hi = glm::max(hi, g);
            }
            // Plain components are drawn even when their own rectangle lies outside the clip,
            // since their children may reach beyond it. Other types are judged by their rectangle
            // alone.
            if (c->objectType() != ObjectType::Component && dc.ClippedAway({lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}))
                continue;
        }
        c->Draw(dc, cm, a * c->alpha());
    }
    // Uses `m` rather than `inner`, so the bars stay put while the content scrolls, and comes
    // before PopClip so that they are clipped too.
    if (scrollPane_) scrollPane_->DrawBars(dc, m, a);
    if (clip) dc.PopClip();
}

// Advances only this component's own pane and transitions; it does not pass the tick on to
// children.
void UIComponent::Tick(float dt) {
    if (scrollPane_) scrollPane_->Tick(dt);
    for (auto& t : transitions_) t->Tick(dt);
}

void UIComponent::Dispose() {
    if (disposed_) return;
    // Holds the component until the end of this method, as disposing the children could release
    // the last other reference to it.
    auto keep = weak_from_this().lock();
    // Transitions stop where they are, without jumping to their end and without calling their
    // completion callbacks.
    for (auto& t : transitions_) t->Stop(false);
    for (auto& c : std::vector(children_)) c->Dispose();
    children_.clear();
    UIObject::Dispose();
}

}  // namespace platform::ui
