// Transitions: named key-framed animations of a component's children (position, size, scale, rotation,
// alpha, colour) with easing, played by name.
#pragma once

#include <functional>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/tween/Ease.h"

namespace platform::ui {

class UIComponent;
class UIObject;

enum class TransitionProperty { Position, Size, Scale, Rotation, Alpha, Color, Visible };

struct TransitionItem {
    std::string target;  // child name; empty: the component itself
    TransitionProperty property = TransitionProperty::Position;
    float time = 0;      // start, seconds from the start of the transition
    float duration = 0;  // 0: a key that sets `to` at `time`
    glm::vec4 from{0.0f}, to{0.0f};
    bool hasFrom = false;  // without one, the tween starts from the value at its start
    tween::Ease ease = tween::Ease::OutQuad;
};

class Transition {
public:
    Transition(UIComponent& owner, std::string name) : owner_(owner), name_(std::move(name)) {}
    const std::string& name() const { return name_; }
    std::vector<TransitionItem> items;
    bool autoPlay = false;
    int autoPlayTimes = 1;

    // times: how often to play (-1 for ever); delay before the first.
    void Play(std::function<void()> onComplete = {}, int times = 1, float delay = 0);
    void PlayReverse(std::function<void()> onComplete = {});
    // With setToComplete every item jumps to its end.
    void Stop(bool setToComplete = true, bool processCallback = false);
    bool playing() const { return playing_; }
    float totalDuration() const;
    void SetTimeScale(float s) { timeScale_ = s; }
    // Advances the animation (the owner's tick calls it).
    void Tick(float dt);

private:
    void ApplyAt(float t);
    void Apply(const TransitionItem& item, UIObject& obj, const glm::vec4& v);
    glm::vec4 Read(const TransitionItem& item, UIObject& obj) const;
    UIObject* TargetOf(const TransitionItem& item) const;

    UIComponent& owner_;
    std::string name_;
    bool playing_ = false, reversed_ = false;
    float time_ = 0, delay_ = 0, timeScale_ = 1;
    int timesLeft_ = 0;
    std::vector<glm::vec4> starts_;
    std::vector<bool> started_;
    std::function<void()> onComplete_;
};

}  // namespace platform::ui
