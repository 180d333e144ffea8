// Tweens: a value driven from a start to an end over a duration with an easing curve, a delay, loops
// (restart or yo-yo), callbacks, pause and kill; sequences of tweens and callbacks on one time line.
//
//   auto t = Tweens::To([&] { return x; }, [&](float v) { x = v; }, 10.0f, 0.5f);
//   t->SetEase(Ease::OutQuad)->SetLoops(2, LoopType::Yoyo)->OnComplete([] { ... });
//
// Tweens advance on the engine's clock (game time; real time with SetUpdate(true)) through
// Tweens::Update, which the tween runner component calls each frame. Everything runs on the main thread.
#pragma once

#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <glm/vec4.hpp>
#include <memory>
#include <string>
#include <vector>

#include "platform/tween/Ease.h"

namespace platform::tween {

enum class LoopType { Restart, Yoyo };

class Sequence;

class Tween : public std::enable_shared_from_this<Tween> {
public:
    virtual ~Tween() = default;

    // Settings return the tween so they chain.
    Tween* SetDelay(float seconds);
    // loops: number of runs; -1 runs for ever. Yo-yo runs every second loop backwards.
    Tween* SetLoops(int loops, LoopType type = LoopType::Restart);
    Tween* SetEase(Ease ease);
    // true: advance on real time, unaffected by the time scale and by game pauses.
    Tween* SetUpdate(bool realTime);
    // An identity for Tweens::Kill(target); any pointer.
    Tween* SetTarget(const void* target);
    Tween* SetId(std::string id);
    Tween* OnStart(std::function<void()> fn);
    Tween* OnUpdate(std::function<void()> fn);
    Tween* OnStepComplete(std::function<void()> fn);
    Tween* OnComplete(std::function<void()> fn);
    Tween* OnKill(std::function<void()> fn);

    void Pause() { playing_ = false; }
    void Play() { playing_ = true; }
    void TogglePause() { playing_ = !playing_; }
    // Back to the start (the delay is waited again), playing.
    void Restart();
    // Jumps to the end (the last loop's end; for endless loops the end of the current one) and completes.
    void Complete();
    // Stops and removes the tween; with complete it first jumps to the end.
    void Kill(bool complete = false);
    // Moves to a time (without delay) as if played there.
    void Goto(float time, bool andPlay = false);

    bool IsActive() const { return !killed_; }
    bool IsPlaying() const { return playing_ && !killed_ && !completed_; }
    bool IsComplete() const { return completed_; }
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    int CompletedLoops() const { return completedLoops_; }
    const void* target() const { return target_; }
    const std::string& id() const { return id_; }
    bool realTime() const { return realTime_; }
    float delay() const { return delay_; }
    Ease ease() const { return ease_; }
    int loops() const { return loops_; }

    // Advances by dt seconds. Returns false once the tween is done (completed or killed).
    bool Advance(float dt);

protected:
    Tween() = default;
    // Length of one loop.
    virtual float LoopDuration() const = 0;
    // Shows the state at `t` seconds into one loop (t in 0..LoopDuration), running forwards or not.
    virtual void Render(float t, bool forwards, int loopIndex) = 0;

    friend class Sequence;
    friend class Tweens;
    bool ownedBySequence_ = false;

private:
    void Place(float position);  // position over all loops, delay excluded
    void Finish();

    float delay_ = 0;
    int loops_ = 1;
    LoopType loopType_ = LoopType::Restart;
    Ease ease_ = Ease::OutQuad;
    bool realTime_ = false;
    const void* target_ = nullptr;
    std::string id_;
    std::function<void()> onStart_, onUpdate_, onStepComplete_, onComplete_, onKill_;

    float delayElapsed_ = 0;
    float position_ = 0;  // over all loops
    int completedLoops_ = 0;
    bool started_ = false;
    bool playing_ = true;
    bool completed_ = false;
    bool killed_ = false;

protected:
    Ease curve() const { return ease_; }
};

// A value tween: setter(lerp(from, to, ease(t))) each step; the start value is read by the getter when
// the tween starts (after its delay) unless From() fixed it.
template <class V>
class Tweener : public Tween {
public:
    using Getter = std::function<V()>;
    using Setter = std::function<void(V)>;
    Tweener(Getter get, Setter set, V end, float duration)
        : get_(std::move(get)), set_(std::move(set)), end_(end), duration_(duration) {}

    // Starts from `from` instead of the current value.
    Tweener* From(V from) {
        from_ = from;
        fromSet_ = true;
        return this;
    }
    // The end value is relative to the start value.
    Tweener* SetRelative(bool relative = true) {
        relative_ = relative;
        return this;
    }
    // Changes the end value (the tween keeps running towards it).
    void ChangeEndValue(V end) { end_ = end; }
    V startValue() const { return from_; }
    V endValue() const { return relative_ ? from_ + end_ : end_; }

protected:
    float LoopDuration() const override { return duration_; }
    void Render(float t, bool forwards, int) override {
        if (!fromSet_) {
            from_ = get_ ? get_() : V{};
            fromSet_ = true;
        }
        float k = duration_ > 0 ? t / duration_ : 1.0f;
        if (!forwards) k = 1 - k;
        const float e = Evaluate(curve(), k);
        const V to = endValue();
        if (set_) set_(from_ + (to - from_) * e);
    }

private:
    Getter get_;
    Setter set_;
    V from_{};
    V end_;
    float duration_;
    bool fromSet_ = false;
    bool relative_ = false;
};

using FloatTweener = Tweener<float>;
using Vector2Tweener = Tweener<glm::vec2>;
using Vector3Tweener = Tweener<glm::vec3>;
using ColorTweener = Tweener<glm::vec4>;

// Tweens, intervals and callbacks placed on one time line. Tweens put into a sequence are driven by it
// alone (their own delay counts as a part of their slot).
class Sequence : public Tween {
public:
    Sequence* Append(const std::shared_ptr<Tween>& t);
    Sequence* Join(const std::shared_ptr<Tween>& t);  // at the start of the last appended one
    Sequence* Insert(float at, const std::shared_ptr<Tween>& t);
    Sequence* Prepend(const std::shared_ptr<Tween>& t);
    Sequence* AppendInterval(float seconds);
    Sequence* PrependInterval(float seconds);
    Sequence* AppendCallback(std::function<void()> fn);
    Sequence* InsertCallback(float at, std::function<void()> fn);
    size_t size() const { return items_.size(); }

protected:
    float LoopDuration() const override { return length_; }
    void Render(float t, bool forwards, int loopIndex) override;

private:
    struct Item {
        float at = 0;
        std::shared_ptr<Tween> tween;    // or
        std::function<void()> callback;  // at `at`
        float local = -1;                // where the child was last shown
    };
    void Take(const std::shared_ptr<Tween>& t);
    std::vector<Item> items_;
    float length_ = 0;
    float lastAppendAt_ = 0;
    float shown_ = 0;
    int shownLoop_ = -1;
};

// The running tweens and the factory functions.
class Tweens {
public:
    static std::shared_ptr<FloatTweener> To(FloatTweener::Getter get, FloatTweener::Setter set, float end,
                                            float duration);
    static std::shared_ptr<Vector2Tweener> To(Vector2Tweener::Getter get, Vector2Tweener::Setter set, glm::vec2 end,
                                              float duration);
    static std::shared_ptr<Vector3Tweener> To(Vector3Tweener::Getter get, Vector3Tweener::Setter set, glm::vec3 end,
                                              float duration);
    static std::shared_ptr<ColorTweener> ToColor(ColorTweener::Getter get, ColorTweener::Setter set, glm::vec4 end,
                                                 float duration);
    // A plain value from `from` to `to`, handed to `onValue` each step.
    static std::shared_ptr<FloatTweener> Value(float from, float to, float duration,
                                               std::function<void(float)> onValue);
    // A timer: nothing moves; its callbacks run after `seconds`.
    static std::shared_ptr<FloatTweener> Delay(float seconds, std::function<void()> onComplete);
    static std::shared_ptr<Sequence> NewSequence();

    // Adds a tween made elsewhere to the running set.
    static void Add(const std::shared_ptr<Tween>& t);
    // Advances every running tween: game-time ones by gameDt, real-time ones by realDt.
    static void Update(float gameDt, float realDt);
    // Kills the tweens of a target (with complete: jumps them to their end first); returns how many.
    static int Kill(const void* target, bool complete = false);
    static int KillById(const std::string& id, bool complete = false);
    static int KillAll(bool complete = false);
    static int PauseAll();
    static int PlayAll();
    static bool IsTweening(const void* target);
    static size_t ActiveCount();

    // Makes sure a runner component on the current engine calls Update each frame.
    static void EnsureRunner();

private:
    static std::vector<std::shared_ptr<Tween>>& Running();
};

}  // namespace platform::tween
