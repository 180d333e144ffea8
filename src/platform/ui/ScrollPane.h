// Scrolling of a component's children: drag with inertia, bounce at the edges, the mouse wheel and
// scroll bars drawn over the view.
#pragma once

#include <glm/mat3x3.hpp>
#include <glm/vec2.hpp>

#include "platform/ui/UiTypes.h"
#include "platform/ui/Events.h"

namespace platform::ui {

class UIComponent;
class DrawContext;

class ScrollPane {
public:
    ScrollPane(UIComponent& owner, ScrollType type, bool bounce, bool inertia, bool bars);

    ScrollType scrollType() const { return type_; }
    bool bounceBack = true;
    bool inertia = true;
    bool showBars = true;
    float wheelStep = 40;             // pixels per wheel notch
    float dragThreshold = 8;          // pixels a touch moves before it becomes a drag (and no click follows)
    float decelerationRate = 0.967f;  // velocity kept per 1/60 s of inertia

    // Scroll position in pixels (0 at the top/left).
    float posX() const { return pos_.x; }
    float posY() const { return pos_.y; }
    void SetPosX(float x, bool animated = false);
    void SetPosY(float y, bool animated = false);
    // Position as a fraction of the scrollable range.
    float percX() const;
    float percY() const;
    void SetPercY(float p, bool animated = false);
    void SetPercX(float p, bool animated = false);
    void ScrollTop(bool animated = false) { SetPosY(0, animated); }
    void ScrollBottom(bool animated = false) { SetPercY(1, animated); }
    void ScrollUp(float ratio = 1, bool animated = false) { SetPosY(pos_.y - wheelStep * ratio, animated); }
    void ScrollDown(float ratio = 1, bool animated = false) { SetPosY(pos_.y + wheelStep * ratio, animated); }
    // Scrolls the least amount that shows the rectangle (in the owner's content space).
    void ScrollToView(const Rect& rect, bool animated = false);

    glm::vec2 viewSize() const;
    glm::vec2 contentSize() const { return content_; }
    void SetContentSize(glm::vec2 size);
    float scrollingPosX() const { return pos_.x; }
    bool isDragged() const { return dragging_; }
    // Whether the pane is still moving (inertia, bounce or an animated scroll).
    bool isMoving() const;

    // Input from the owner.
    void OnTouchBegin(EventContext& ctx);
    void OnTouchMove(const InputEvent& input);
    void OnTouchEnd();
    void OnWheel(EventContext& ctx);
    void Tick(float dt);
    void DrawBars(DrawContext& dc, const glm::mat3& m, float alpha);

private:
    glm::vec2 Max() const;
    void SetPos(glm::vec2 p, bool notify);
    bool canX() const { return type_ != ScrollType::Vertical; }
    bool canY() const { return type_ != ScrollType::Horizontal; }

    UIComponent& owner_;
    ScrollType type_;
    glm::vec2 pos_{0.0f}, content_{0.0f};
    glm::vec2 velocity_{0.0f};
    glm::vec2 touchStart_{0.0f}, posAtTouch_{0.0f}, lastTouch_{0.0f};
    double lastMoveTime_ = 0, clock_ = 0;
    bool touching_ = false, dragging_ = false;
    bool animating_ = false;
    glm::vec2 animFrom_{0.0f}, animTo_{0.0f};
    float animTime_ = 0, animDuration_ = 0;
    bool coasting_ = false;
};

}  // namespace platform::ui
