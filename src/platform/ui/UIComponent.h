// A component: children in file order (a child's index among them is its position; controllers are
// counted apart), controllers, transitions, an optional scroll pane, and a class of its own when the
// package binds one to its address.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controller.h"
#include "platform/ui/ScrollPane.h"
#include "platform/ui/Transition.h"
#include "platform/ui/UIObject.h"

namespace platform::ui {

struct PackageItem;

class UIComponent : public UIObject {
public:
    UIComponent() : UIObject(ObjectType::Component) {}
    explicit UIComponent(ObjectType type) : UIObject(type) {}
    ~UIComponent() override;

    // Children.
    UIObject* AddChild(const UIObjectPtr& child);
    UIObject* AddChildAt(const UIObjectPtr& child, int index);
    void RemoveChild(UIObject* child, bool dispose = false);
    void RemoveChildAt(int index, bool dispose = false);
    void RemoveChildren(bool dispose = false);
    UIObject* GetChildAt(int index) const;
    UIObject* GetChild(const std::string& name) const;
    // Searches by name along a dotted path ("panel.btnOk").
    UIObject* GetChildByPath(const std::string& path) const;
    int GetChildIndex(const UIObject* child) const;
    void SetChildIndex(UIObject* child, int index);
    int numChildren() const { return static_cast<int>(children_.size()); }
    const std::vector<UIObjectPtr>& children() const { return children_; }
    UIObjectPtr SharedChild(const UIObject* child) const;

    template <class T>
    T* GetChildAs(const std::string& childName) const {
        return dynamic_cast<T*>(GetChild(childName));
    }
    template <class T>
    T* GetChildAtAs(int index) const {
        return dynamic_cast<T*>(GetChildAt(index));
    }

    // Controllers.
    Controller* AddController(const std::string& controllerName);
    Controller* GetController(const std::string& controllerName) const;
    Controller* GetControllerAt(int index) const;
    int numControllers() const { return static_cast<int>(controllers_.size()); }
    // Called by a controller of this component (or of a child component bound to it) after its page
    // changed: applies the per-page properties of every child bound to it.
    virtual void ApplyController(Controller* c);

    // Transitions.
    Transition* AddTransition(std::unique_ptr<Transition> t);
    Transition* GetTransition(const std::string& transitionName) const;
    Transition* GetTransitionAt(int index) const;
    int numTransitions() const { return static_cast<int>(transitions_.size()); }

    // Scrolling (null when the component does not scroll).
    ScrollPane* scrollPane() const { return scrollPane_.get(); }
    void SetupScroll(ScrollType type, bool bounce, bool inertia, bool bars);
    OverflowType overflow = OverflowType::Visible;
    Margin margin;
    // Whether the component's own rectangle takes touches where no child does.
    bool opaque = false;
    // The package item the component was built from (null when built in code).
    const PackageItem* packageItem = nullptr;
    std::string resourceURL() const;

    // The union of the children's rectangles (content size of a scroll pane).
    glm::vec2 ContentSize() const;
    // Offset of the children (the scroll position, negated).
    glm::vec2 childrenOffset() const;

    UIObject* HitTest(glm::vec2 local) override;
    void Draw(DrawContext& dc, const glm::mat3& m, float alpha) override;
    void Tick(float dt) override;
    void Dispose() override;

    // Runs once after the package built the component with all its children: bound classes look up their
    // children here.
    virtual void OnConstruct() {}

    // Placement of the children changed (content size of scroll panes, list layout).
    virtual void OnChildrenChanged();

protected:
    void OnSizeChanged(float dw, float dh) override;
    std::vector<UIObjectPtr> children_;
    std::vector<std::unique_ptr<Controller>> controllers_;
    std::vector<std::unique_ptr<Transition>> transitions_;
    std::unique_ptr<ScrollPane> scrollPane_;
    friend class ScrollPane;
};

using UIComponentPtr = std::shared_ptr<UIComponent>;

}  // namespace platform::ui
