// The base of every UI object: placement (position, size, pivot, scale, rotation), look (alpha, visible,
// grayed), touchability, name and data, its parent, per-page properties and anchors, and events.
//
// Coordinates are stage pixels, origin top left, y down. `position` is the top-left corner in the
// parent's space; scale and rotation (degrees, clockwise) turn around the pivot, given as a fraction
// of the size (0,0 top left; 0.5,0.5 centre).
#pragma once

#include <any>
#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Events.h"
#include "platform/ui/UiTypes.h"

namespace platform::ui {

class UIComponent;
class UIGroup;
class UIRoot;
class DrawContext;
class Controller;
struct GearDesc;

// What a per-page property sets on its object for one page.
struct GearValue {
    bool visible = true;
    glm::vec2 vec{0.0f};
    std::string text;
    Color color;
    float alpha = 1, rotation = 0;
    bool grayed = false, touchable = true;
};
enum class GearProperty { Visible, Position, Size, Text, Color, Look, Icon };

struct Gear {
    Controller* controller = nullptr;
    GearProperty property = GearProperty::Visible;
    std::vector<std::pair<int, GearValue>> pages;  // page index -> value
    bool hasDefault = false;
    GearValue defaultValue;
};

class UIObject : public EventDispatcher, public std::enable_shared_from_this<UIObject> {
public:
    explicit UIObject(ObjectType type = ObjectType::Graph) : type_(type) {}
    virtual ~UIObject();
    UIObject(const UIObject&) = delete;
    UIObject& operator=(const UIObject&) = delete;

    ObjectType objectType() const { return type_; }
    std::string name;
    std::string id;     // the id the package file gave it, if any
    std::string data;   // free text for the game
    std::any userData;  // anything the host attaches (scripts keep their own table through the binding)
    std::string tooltips;

    // Placement.
    float x() const { return position_.x; }
    float y() const { return position_.y; }
    glm::vec2 position() const { return position_; }
    void SetPosition(float x, float y);
    void SetX(float x) { SetPosition(x, position_.y); }
    void SetY(float y) { SetPosition(position_.x, y); }
    float width() const { return size_.x; }
    float height() const { return size_.y; }
    glm::vec2 size() const { return size_; }
    void SetSize(float w, float h);
    void SetWidth(float w) { SetSize(w, size_.y); }
    void SetHeight(float h) { SetSize(size_.x, h); }
    glm::vec2 pivot() const { return pivot_; }
    void SetPivot(float px, float py) { pivot_ = {px, py}; }
    glm::vec2 scale() const { return scale_; }
    void SetScale(float sx, float sy) { scale_ = {sx, sy}; }
    float rotation() const { return rotation_; }
    void SetRotation(float degrees) { rotation_ = degrees; }
    // Centres the object in its parent (or the stage).
    void Center();
    // Takes the stage's size and keeps it: width and height anchors, so that on the stage (or on a
    // parent that covers it) the object follows every change of the stage's size.
    void MakeFullScreen();

    // Look and behaviour.
    float alpha() const { return alpha_; }
    void SetAlpha(float a) { alpha_ = a; }
    bool visible() const { return visible_; }
    void SetVisible(bool v);
    bool touchable() const { return touchable_; }
    void SetTouchable(bool t) { touchable_ = t; }
    bool grayed() const { return grayed_; }
    virtual void SetGrayed(bool g) { grayed_ = g; }
    // Visible itself and every group it belongs to is visible.
    bool internalVisible() const;
    // Shown: visible along the whole way up to the stage.
    bool onStage() const;

    // Properties that per-page settings and scripts address on any object; kinds that have no text,
    // icon or colour ignore them.
    virtual std::string text() const { return {}; }
    virtual void SetText(const std::string&) {}
    virtual std::string icon() const { return {}; }
    virtual void SetIcon(const std::string&) {}
    virtual Color color() const { return {}; }
    virtual void SetColor(const Color&) {}

    // Tree.
    UIComponent* parent() const { return parent_; }
    UIGroup* group() const { return group_; }
    void SetGroup(UIGroup* g) { group_ = g; }
    UIRoot* root() const;
    void RemoveFromParent();
    // Removes the object from its parent and lets go of its listeners; it draws and receives nothing more.
    virtual void Dispose();
    bool disposed() const { return disposed_; }

    // Space conversions.
    glm::mat3 LocalMatrix() const;   // own space -> parent space
    glm::mat3 GlobalMatrix() const;  // own space -> stage
    glm::vec2 LocalToGlobal(glm::vec2 p) const;
    glm::vec2 GlobalToLocal(glm::vec2 p) const;
    // The object's rectangle in stage coordinates (bounding box when rotated).
    Rect GlobalBounds() const;

    // Anchors (bit set of Anchor).
    unsigned anchors = 0;
    // Applies the anchors for a parent size change of (dw, dh).
    void ApplyAnchors(float dw, float dh);

    // Per-page properties.
    std::vector<Gear> gears;
    // Sets what the gears bound to `c` give for its selected page.
    void ApplyGears(Controller* c);

    // The object under `local` (own space) that takes touches: this, a child, or none.
    virtual UIObject* HitTest(glm::vec2 local);
    virtual void Draw(DrawContext& dc, const glm::mat3& m, float alpha);
    // Called every frame for objects on the stage (carets, scrolling, transitions).
    virtual void Tick(float /*dt*/) {}

    // Events.
    // Dispatches an event on this object; bubbles to parents for the kinds that bubble.
    bool DispatchEvent(EventType type, const InputEvent* input = nullptr, UIObject* data = nullptr);
    bool BubbleEvent(EventContext& ctx);
    // Dispatches only on this object.
    void DispatchLocal(EventContext& ctx);

    // Shortcuts used by scripts and the editor.
    int onClick(EventCallback cb) { return AddEventListener(EventType::Click, std::move(cb)); }
    int onChanged(EventCallback cb) { return AddEventListener(EventType::Changed, std::move(cb)); }

protected:
    virtual void OnSizeChanged(float /*dw*/, float /*dh*/) {}
    virtual void OnPositionChanged() {}
    virtual void OnVisibleChanged() {}
    // Tree links are set by UIComponent.
    friend class UIComponent;
    friend class UIGroup;
    ObjectType type_;
    UIComponent* parent_ = nullptr;
    UIGroup* group_ = nullptr;
    glm::vec2 position_{0.0f}, size_{0.0f}, pivot_{0.0f}, scale_{1.0f};
    float rotation_ = 0, alpha_ = 1;
    bool visible_ = true, touchable_ = true, grayed_ = false, disposed_ = false;
    bool applyingGears_ = false;
};

using UIObjectPtr = std::shared_ptr<UIObject>;

// A group: a name that objects of the same component belong to; hiding or moving it hides or moves them.
class UIGroup : public UIObject {
public:
    UIGroup() : UIObject(ObjectType::Group) { touchable_ = false; }
    // Members are the parent's children that name this group.
    std::vector<UIObject*> Members() const;
    // Moves every member with the group.
    void MoveBy(float dx, float dy);
    // Sets position and size to the members' bounding box.
    void UpdateBounds();
    UIObject* HitTest(glm::vec2) override { return nullptr; }
    void Draw(DrawContext&, const glm::mat3&, float) override {}

protected:
    void OnPositionChanged() override;
    glm::vec2 lastPosition_{0.0f};
    bool updating_ = false;
};

}  // namespace platform::ui
