// Scroll pane motion: drag, inertia, bounce back, wheel steps, animated scrolls and the scroll bars.
#include "platform/ui/ScrollPane.h"

#include <algorithm>
#include <cmath>

#include "platform/tween/Ease.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/UIComponent.h"
#include "platform/ui/UIRoot.h"

namespace platform::ui {

// Turns touches, wheel steps and direct calls into one scroll position, which SetPos stores and
// announces with a Scroll event. The pane is at rest, dragged, coasting or animated: touch moves
// drive a drag, while Tick advances an animation or the coast that follows a drag and sends
// ScrollEnd when either finishes. Touch timing is read from a clock that advances only in Tick, so
// Tick has to run even while nothing moves.
ScrollPane::ScrollPane(UIComponent& owner, ScrollType type, bool bounce, bool inert, bool bars)
    : bounceBack(bounce), inertia(inert), showBars(bars), owner_(owner), type_(type) {}

glm::vec2 ScrollPane::viewSize() const {
    const Margin& m = owner_.margin;
    return {std::max(0.0f, owner_.width() - m.left - m.right), std::max(0.0f, owner_.height() - m.top - m.bottom)};
}

// Never negative: content smaller than the view gives a range of 0, which keeps the lower bound of
// the clamps using it at or below the upper.
glm::vec2 ScrollPane::Max() const { return glm::max(glm::vec2(0.0f), content_ - viewSize()); }

void ScrollPane::SetContentSize(glm::vec2 size) {
    content_ = size;
    // Clamped only at rest, so a resize does not cut short a drag, a bounce or an animation.
    if (!dragging_ && !coasting_ && !animating_) SetPos(glm::clamp(pos_, glm::vec2(0.0f), Max()), true);
}

// Does not clamp, because drags and bounces go past the edges on purpose; callers wanting a valid
// position clamp first. An unchanged position sends no event.
void ScrollPane::SetPos(glm::vec2 p, bool notify) {
    if (!canX()) p.x = 0;
    if (!canY()) p.y = 0;
    if (p == pos_) return;
    pos_ = p;
    if (notify) owner_.DispatchEvent(EventType::Scroll);
}

void ScrollPane::SetPosX(float x, bool animated) {
    const glm::vec2 to{std::clamp(x, 0.0f, Max().x), pos_.y};
    if (animated) {
        animFrom_ = pos_, animTo_ = to, animTime_ = 0, animDuration_ = 0.3f, animating_ = true;
        coasting_ = false;
    } else {
        animating_ = coasting_ = false;
        SetPos(to, true);
    }
}

void ScrollPane::SetPosY(float y, bool animated) {
    const glm::vec2 to{pos_.x, std::clamp(y, 0.0f, Max().y)};
    if (animated) {
        animFrom_ = pos_, animTo_ = to, animTime_ = 0, animDuration_ = 0.3f, animating_ = true;
        coasting_ = false;
    } else {
        animating_ = coasting_ = false;
        SetPos(to, true);
    }
}

// Goes below 0 or above 1 while the content is pulled past an edge; with no range it is 0,
// avoiding a division by zero.
float ScrollPane::percX() const { return Max().x > 0 ? pos_.x / Max().x : 0; }
float ScrollPane::percY() const { return Max().y > 0 ? pos_.y / Max().y : 0; }
void ScrollPane::SetPercX(float p, bool animated) { SetPosX(Max().x * std::clamp(p, 0.0f, 1.0f), animated); }
void ScrollPane::SetPercY(float p, bool animated) { SetPosY(Max().y * std::clamp(p, 0.0f, 1.0f), animated); }

// With a view 100 high at position 50, a rectangle from 180 to 200 moves the position to 100,
// putting its bottom on the view's bottom. One already in view changes nothing.
void ScrollPane::ScrollToView(const Rect& r, bool animated) {
    const glm::vec2 view = viewSize();
    glm::vec2 to = pos_;
    if (canY()) {
        if (r.y < to.y)
            to.y = r.y;
        else if (r.yMax() > to.y + view.y)
            to.y = r.yMax() - view.y;
    }
    if (canX()) {
        if (r.x < to.x)
            to.x = r.x;
        else if (r.xMax() > to.x + view.x)
            to.x = r.xMax() - view.x;
    }
    if (to.y != pos_.y) SetPosY(to.y, animated);
    if (to.x != pos_.x) SetPosX(to.x, animated);
}

bool ScrollPane::isMoving() const { return dragging_ || coasting_ || animating_; }

void ScrollPane::OnTouchBegin(EventContext& ctx) {
    touching_ = true;
    dragging_ = false;
    coasting_ = animating_ = false;
    touchStart_ = lastTouch_ = ctx.input.position;
    posAtTouch_ = pos_;
    velocity_ = {0, 0};
    lastMoveTime_ = clock_;
    ctx.CaptureTouch();
}

void ScrollPane::OnTouchMove(const InputEvent& input) {
    if (!touching_) return;
    const glm::vec2 d = input.position - touchStart_;
    if (!dragging_) {
        const float along = type_ == ScrollType::Vertical     ? std::abs(d.y)
                            : type_ == ScrollType::Horizontal ? std::abs(d.x)
                                                              : std::max(std::abs(d.x), std::abs(d.y));
        if (along < dragThreshold) return;
        dragging_ = true;
        // A drag is no click for whatever was touched.
        if (UIRoot* r = owner_.root()) r->CancelClick();
        // Restarts the drag from here, so the content does not jump by the threshold distance.
        touchStart_ = input.position;
        posAtTouch_ = pos_;
    }
    glm::vec2 p = posAtTouch_ - (input.position - touchStart_);
    const glm::vec2 mx = Max();
    // Past the edges the content follows at half the pointer's pace (bounce), or not at all.
    for (int k = 0; k < 2; ++k) {
        if (p[k] < 0)
            p[k] = bounceBack ? p[k] / 2 : 0;
        else if (p[k] > mx[k])
            p[k] = bounceBack ? mx[k] + (p[k] - mx[k]) / 2 : mx[k];
    }
    // Moves arriving between two ticks see the same clock, so the interval has a floor of 1 ms.
    const double dt = std::max(1e-3, clock_ - lastMoveTime_);
    const glm::vec2 step = lastTouch_ - input.position;
    // Smooths out jitter: from rest, a 10 pixel step in 0.02 s is 500 pixels/s and gives 400.
    velocity_ = velocity_ * 0.2f + step / static_cast<float>(dt) * 0.8f;
    lastTouch_ = input.position;
    lastMoveTime_ = clock_;
    SetPos(p, true);
}

void ScrollPane::OnTouchEnd() {
    if (!touching_) return;
    touching_ = false;
    if (!dragging_) return;
    dragging_ = false;
    if (clock_ - lastMoveTime_ > 0.1) velocity_ = {0, 0};  // the pointer rested before lifting
    // Set even without inertia, since the coast in Tick also springs the content back and sends
    // ScrollEnd.
    coasting_ = true;
    if (!inertia) velocity_ = {0, 0};
}

void ScrollPane::OnWheel(EventContext& ctx) {
    const float d = -ctx.input.wheelDelta * wheelStep;
    // A pane that scrolls both ways takes the wheel vertically.
    if (canY())
        SetPosY(pos_.y + d);
    else
        SetPosX(pos_.x + d);
    ctx.StopPropagation();
}

void ScrollPane::Tick(float dt) {
    clock_ += dt;
    if (animating_) {
        animTime_ += dt;
        const float k = tween::Evaluate(tween::Ease::OutCubic, animDuration_ > 0 ? animTime_ / animDuration_ : 1);
        SetPos(animFrom_ + (animTo_ - animFrom_) * k, true);
        if (animTime_ >= animDuration_) {
            // Cleared before the event, so a scroll started by a ScrollEnd handler is not
            // cancelled here.
            animating_ = false;
            owner_.DispatchEvent(EventType::ScrollEnd);
        }
        return;
    }
    if (!coasting_ || dt <= 0) return;
    const glm::vec2 mx = Max();
    glm::vec2 p = pos_;
    bool moving = false;
    for (int k = 0; k < 2; ++k) {
        if (p[k] < 0 || p[k] > mx[k]) {
            // Springs back to the edge.
            const float edge = p[k] < 0 ? 0 : mx[k];
            // Leaves a thousandth of the overshoot after 0.3 s at any frame rate: 20 pixels past
            // the edge become 2 after 0.1 s. The decay alone never lands on the edge, hence the
            // snap below half a pixel.
            p[k] = edge + (p[k] - edge) * std::pow(0.001f, dt / 0.3f);
            velocity_[k] = 0;
            if (std::abs(p[k] - edge) < 0.5f)
                p[k] = edge;
            else
                moving = true;
            continue;
        }
        if (std::abs(velocity_[k]) > 5) {
            p[k] += velocity_[k] * dt;
            // Scaled by dt so the slowdown does not depend on frame rate; at 0.967, 300 pixels/s
            // drop to about 40 in one second.
            velocity_[k] *= std::pow(decelerationRate, dt * 60);
            if (!bounceBack) p[k] = std::clamp(p[k], 0.0f, mx[k]);
            moving = true;
        } else {
            velocity_[k] = 0;
        }
    }
    SetPos(p, true);
    if (!moving) {
        coasting_ = false;
        owner_.DispatchEvent(EventType::ScrollEnd);
    }
}

void ScrollPane::DrawBars(DrawContext& dc, const glm::mat3& m, float alpha) {
    if (!showBars) return;
    const glm::vec2 view = viewSize();
    const glm::vec4 c{0.4f, 0.4f, 0.4f, 0.6f * alpha};
    const float t = 6;
    if (canY() && content_.y > view.y && view.y > 0) {
        // A view of 200 over content of 800 gives a bar 50 long, which halfway through the range
        // sits 75 down. The minimum of 20 keeps it visible on long content.
        const float len = std::max(20.0f, view.y * view.y / content_.y);
        const float at = (view.y - len) * std::clamp(percY(), 0.0f, 1.0f);
        dc.FillRect(m, {owner_.width() - owner_.margin.right - t, owner_.margin.top + at, t, len}, c);
    }
    if (canX() && content_.x > view.x && view.x > 0) {
        const float len = std::max(20.0f, view.x * view.x / content_.x);
        const float at = (view.x - len) * std::clamp(percX(), 0.0f, 1.0f);
        dc.FillRect(m, {owner_.margin.left + at, owner_.height() - owner_.margin.bottom - t, len, t}, c);
    }
}

}  // namespace platform::ui
