// Playing transitions: each item tweens one property of one child between its keys.
#include "platform/ui/Transition.h"

#include <algorithm>

#include "platform/ui/UIComponent.h"

namespace platform::ui {

// Moves properties of a component's children along timed items. Play and PlayReverse reset the
// clock and the per-item start values. Tick then uses up the delay, advances the time and hands it
// to ApplyAt, which finds each item's target, works out its value and writes it through Apply.
// starts_ and started_ run parallel to items, so items must not be added or removed while playing.
// The total length is the latest end among the items, not the sum of their durations.
float Transition::totalDuration() const {
    float d = 0;
    for (auto& i : items) d = std::max(d, i.time + i.duration);
    return d;
}

// Looked up by name at each step, so a child may come or go during playback; items whose target is
// absent are skipped.
UIObject* Transition::TargetOf(const TransitionItem& item) const {
    if (item.target.empty()) return &owner_;
    return owner_.GetChild(item.target);
}

glm::vec4 Transition::Read(const TransitionItem& item, UIObject& o) const {
    switch (item.property) {
        case TransitionProperty::Position: return {o.x(), o.y(), 0, 0};
        case TransitionProperty::Size: return {o.width(), o.height(), 0, 0};
        case TransitionProperty::Scale: return {o.scale().x, o.scale().y, 0, 0};
        case TransitionProperty::Rotation: return {o.rotation(), 0, 0, 0};
        case TransitionProperty::Alpha: return {o.alpha(), 0, 0, 0};
        case TransitionProperty::Color: return ToVec4(o.color());
        case TransitionProperty::Visible: return {o.visible() ? 1.0f : 0.0f, 0, 0, 0};
    }
    return {};
}

// Values travel as a vec4 whatever the property, with unused parts ignored. Visible is a number
// here, so a tween from 0 to 1 shows the object once the eased value passes 0.5.
void Transition::Apply(const TransitionItem& item, UIObject& o, const glm::vec4& v) {
    switch (item.property) {
        case TransitionProperty::Position: o.SetPosition(v.x, v.y); break;
        case TransitionProperty::Size: o.SetSize(v.x, v.y); break;
        case TransitionProperty::Scale: o.SetScale(v.x, v.y); break;
        case TransitionProperty::Rotation: o.SetRotation(v.x); break;
        case TransitionProperty::Alpha: o.SetAlpha(v.x); break;
        case TransitionProperty::Color: o.SetColor(FromVec4(v)); break;
        case TransitionProperty::Visible: o.SetVisible(v.x > 0.5f); break;
    }
}

// A times of 0 plays once, and a negative one never counts down to 0, so it loops until Stop.
// Without a delay the first values are written at once rather than at the next Tick.
void Transition::Play(std::function<void()> onComplete, int times, float delay) {
    onComplete_ = std::move(onComplete);
    timesLeft_ = times == 0 ? 1 : times;
    delay_ = std::max(0.0f, delay);
    reversed_ = false;
    time_ = 0;
    playing_ = true;
    starts_.assign(items.size(), glm::vec4(0.0f));
    started_.assign(items.size(), false);
    if (delay_ <= 0) ApplyAt(0);
}

void Transition::PlayReverse(std::function<void()> onComplete) {
    Play(std::move(onComplete));
    reversed_ = true;
    ApplyAt(0);
}

void Transition::Stop(bool setToComplete, bool processCallback) {
    if (!playing_) return;
    if (setToComplete) ApplyAt(totalDuration());
    playing_ = false;
    // The callback is moved out before it runs, so it can call Play with a new callback without
    // that one being cleared afterwards.
    auto cb = std::move(onComplete_);
    onComplete_ = nullptr;
    if (processCallback && cb) cb();
}

// Running backwards mirrors the clock: with a total of 2 s, t = 0.5 evaluates the items at 1.5 s.
// Items not yet reached in the playing direction are left alone, while passed ones keep being
// written with their end value.
void Transition::ApplyAt(float t) {
    const float total = totalDuration();
    const float at = reversed_ ? total - t : t;
    for (size_t k = 0; k < items.size(); ++k) {
        const TransitionItem& item = items[k];
        UIObject* o = TargetOf(item);
        if (!o) continue;
        if (!reversed_ && at < item.time) continue;
        if (reversed_ && at > item.time + item.duration) continue;
        if (!started_[k]) {
            starts_[k] = item.hasFrom ? item.from : Read(item, *o);
            started_[k] = true;
        }
        const glm::vec4 from = item.hasFrom ? item.from : starts_[k];
        if (item.duration <= 0) {
            Apply(item, *o, reversed_ ? from : item.to);
            continue;
        }
        // An item with time 0.5 and duration 1 has p = 0.25 at 0.75 s; the clamp holds finished
        // items at exactly 0 or 1.
        const float p = std::clamp((at - item.time) / item.duration, 0.0f, 1.0f);
        Apply(item, *o, from + (item.to - from) * tween::Evaluate(item.ease, p));
    }
}

void Transition::Tick(float dt) {
    if (!playing_) return;
    dt *= timeScale_;
    if (delay_ > 0) {
        delay_ -= dt;
        if (delay_ > 0) return;
        // The part of the step beyond the delay counts as playing time: 0.1 s of delay and a 0.25
        // s step start the animation at 0.15 s.
        dt = -delay_;
        delay_ = 0;
    }
    time_ += dt;
    const float total = totalDuration();
    if (time_ < total) {
        ApplyAt(time_);
        return;
    }
    ApplyAt(total);
    if (timesLeft_ > 0) --timesLeft_;
    if (timesLeft_ != 0) {
        time_ = 0;
        // The next round reads the start values of items without `from` again, from wherever the
        // last round left them.
        started_.assign(items.size(), false);
        return;
    }
    playing_ = false;
    auto cb = std::move(onComplete_);
    onComplete_ = nullptr;
    if (cb) cb();
}

}  // namespace platform::ui
