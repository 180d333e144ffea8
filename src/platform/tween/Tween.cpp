// Tween timing (delay, loops, yo-yo, callbacks), sequences and the set of running tweens.
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/engine/Component.h"
#include "platform/engine/Engine.h"

namespace platform::tween {

// --- Tween

Tween* Tween::SetDelay(float seconds) {
    delay_ = std::max(0.0f, seconds);
    return this;
}
Tween* Tween::SetLoops(int loops, LoopType type) {
    // Negative counts become -1, which means endless, and 0 becomes one loop.
    loops_ = loops < 0 ? -1 : std::max(1, loops);
    loopType_ = type;
    return this;
}
Tween* Tween::SetEase(Ease ease) {
    ease_ = ease;
    return this;
}
Tween* Tween::SetUpdate(bool realTime) {
    realTime_ = realTime;
    return this;
}
Tween* Tween::SetTarget(const void* target) {
    // A bare pointer: setting a target doesn't keep it alive.
    target_ = target;
    return this;
}
Tween* Tween::SetId(std::string id) {
    id_ = std::move(id);
    return this;
}
Tween* Tween::OnStart(std::function<void()> fn) {
    onStart_ = std::move(fn);
    return this;
}
Tween* Tween::OnUpdate(std::function<void()> fn) {
    onUpdate_ = std::move(fn);
    return this;
}
Tween* Tween::OnStepComplete(std::function<void()> fn) {
    onStepComplete_ = std::move(fn);
    return this;
}
Tween* Tween::OnComplete(std::function<void()> fn) {
    onComplete_ = std::move(fn);
    return this;
}
Tween* Tween::OnKill(std::function<void()> fn) {
    onKill_ = std::move(fn);
    return this;
}

// The delay is not included. Endless tweens give infinity, which callers must test for before
// using it as a length.
float Tween::Duration(bool includeLoops) const {
    const float one = LoopDuration();
    if (!includeLoops) return one;
    if (loops_ < 0) return std::numeric_limits<float>::infinity();
    return one * static_cast<float>(loops_);
}

float Tween::Elapsed(bool includeLoops) const {
    if (includeLoops) return position_;
    const float one = LoopDuration();
    // With loops of 2 seconds, position 5 and two loops done, this gives 1.
    return one > 0 ? position_ - one * static_cast<float>(completedLoops_) : 0;
}

// Returns whether the tween still has work to do. A paused tween says true, and its delay stands
// still as well.
bool Tween::Advance(float dt) {
    if (killed_ || completed_) return false;
    if (!playing_) return true;
    if (!started_) {
        delayElapsed_ += dt;
        if (delayElapsed_ < delay_) return true;
        // The part of the step beyond the delay is played at once: a delay of 0.5 with two steps
        // of 0.4 starts the tween 0.3 in.
        dt = delayElapsed_ - delay_;
        started_ = true;
        if (onStart_) onStart_();
        if (killed_) return false;
    }
    Place(position_ + dt);
    return !killed_ && !completed_;
}

// Moves to an absolute position, firing the callbacks for what it passes. Advance, Complete, Goto
// and a parent sequence all come through here, so callbacks keep one order: start, step, update,
// complete.
void Tween::Place(float position) {
    const float one = LoopDuration();
    const float total = Duration(true);
    // Complete, Goto and sequences can get here without Advance, and the start callback must still
    // come before the first Render.
    if (!started_) {
        started_ = true;
        if (onStart_) onStart_();
    }
    if (one <= 0) {
        // Nothing to animate: show the end at once.
        position_ = 0;
        // loops_ is -1 for an endless tween, which counts as one loop here and is never finished.
        completedLoops_ = std::max(1, loops_);
        Render(0, true, 0);
        if (onUpdate_) onUpdate_();
        if (loops_ >= 0) Finish();
        return;
    }
    position = std::clamp(position, 0.0f, total);
    int loop = static_cast<int>(std::floor(position / one));
    float t = position - static_cast<float>(loop) * one;
    // The exact end belongs to the last loop, not to the start of another. Two loops of 1 second
    // at position 2 give loop 1 with t = 1.
    if (loops_ >= 0 && loop >= loops_) {
        loop = loops_ - 1;
        t = one;
    }
    // Loops completed since the last step.
    const int done = loops_ >= 0 && position >= total ? loops_ : loop;
    position_ = position;
    // In yo-yo mode odd loops run backwards.
    const bool forwards = loopType_ != LoopType::Yoyo || loop % 2 == 0;
    // One long step may end several loops. With 1-second loops, going from 0.5 to 2.3 shows and
    // reports the ends of loops 0 and 1, then renders loop 2 at 0.3.
    while (completedLoops_ < done) {
        // Show the end of the loop that just ended before its step callback.
        const int ending = completedLoops_;
        const bool endForwards = loopType_ != LoopType::Yoyo || ending % 2 == 0;
        ++completedLoops_;
        // They are equal only when the final loop ends, and the Render after this while shows that
        // end.
        if (ending != loop) Render(one, endForwards, ending);
        if (onStepComplete_) onStepComplete_();
        // The step callback may have killed the tween; nothing more is rendered then.
        if (killed_) return;
    }
    Render(t, forwards, loop);
    if (onUpdate_) onUpdate_();
    if (loops_ >= 0 && position >= total) Finish();
}

void Tween::Finish() {
    if (completed_) return;
    // Set before the callback, so calling Complete from inside it returns at once.
    completed_ = true;
    if (onComplete_) onComplete_();
}

void Tween::Restart() {
    delayElapsed_ = 0;
    position_ = 0;
    completedLoops_ = 0;
    started_ = false;
    completed_ = false;
    killed_ = false;
    playing_ = true;
    // Finished tweens are dropped from the running set, so this puts them back; Add ignores one
    // that is still there. The tween must be held by a shared_ptr for shared_from_this to work.
    if (!ownedBySequence_) Tweens::Add(shared_from_this());
}

void Tween::Complete() {
    if (killed_ || completed_) return;
    // An endless tween has no final position. It goes to about the end of its current loop and is
    // not marked complete.
    if (loops_ < 0) {
        const float one = LoopDuration();
        Place(one * static_cast<float>(completedLoops_ + 1) - 1e-6f);
        return;
    }
    Place(Duration(true));
}

void Tween::Kill(bool complete) {
    if (killed_) return;
    // Must come before killed_ is set, because Complete does nothing on a killed tween. The
    // complete callback thus runs before the kill callback.
    if (complete) Complete();
    killed_ = true;
    if (onKill_) onKill_();
}

void Tween::Goto(float time, bool andPlay) {
    if (killed_) return;
    completed_ = false;
    // Place only ever raises the count, so going back clears it and lets Place count again. Step
    // callbacks run again for the loops before the new time.
    if (time < position_) completedLoops_ = 0;
    Place(time);
    playing_ = andPlay;
}

// --- Sequence

void Sequence::Take(const std::shared_ptr<Tween>& t) {
    if (!t) return;
    // Tweens::Update then no longer steps the child; driven by both, it would advance twice a
    // frame.
    t->ownedBySequence_ = true;  // the running set drops it on its next pass
}

// Time a child takes up in the sequence. A delay of 0.5 and three 1-second loops take 3.5, while
// an endless child counts as one loop, 1.5, which keeps the sequence finite. It is measured when
// the child is added, so later changes to the child don't move its neighbours.
static float SlotLength(const Tween& t) {
    const float d = t.Duration(true);
    return t.delay() + (std::isinf(d) ? t.Duration(false) : d);
}

Sequence* Sequence::Append(const std::shared_ptr<Tween>& t) {
    Take(t);
    // Remembered for Join, which starts its tween together with the last appended one.
    lastAppendAt_ = length_;
    items_.push_back({length_, t, {}, -1});
    length_ += SlotLength(*t);
    return this;
}

Sequence* Sequence::Join(const std::shared_ptr<Tween>& t) {
    Take(t);
    items_.push_back({lastAppendAt_, t, {}, -1});
    // After appending 2 seconds and then 1 second, joining 3 seconds starts at 2 and stretches the
    // sequence from 3 to 5.
    length_ = std::max(length_, lastAppendAt_ + SlotLength(*t));
    return this;
}

// Leaves lastAppendAt_ alone, so a following Join still pairs with the last Append.
Sequence* Sequence::Insert(float at, const std::shared_ptr<Tween>& t) {
    Take(t);
    at = std::max(0.0f, at);
    items_.push_back({at, t, {}, -1});
    length_ = std::max(length_, at + SlotLength(*t));
    return this;
}

Sequence* Sequence::Prepend(const std::shared_ptr<Tween>& t) {
    Take(t);
    const float len = SlotLength(*t);
    // Everything moves later by the new tween's length, including the Join position below, so
    // relative timing is kept.
    for (auto& i : items_) i.at += len;
    lastAppendAt_ += len;
    length_ += len;
    items_.insert(items_.begin(), Item{0, t, {}, -1});
    return this;
}

Sequence* Sequence::AppendInterval(float seconds) {
    // No item is needed: the next Append starts at the new length, and a trailing interval holds
    // the sequence open.
    length_ += std::max(0.0f, seconds);
    return this;
}

Sequence* Sequence::PrependInterval(float seconds) {
    seconds = std::max(0.0f, seconds);
    for (auto& i : items_) i.at += seconds;
    lastAppendAt_ += seconds;
    length_ += seconds;
    return this;
}

Sequence* Sequence::AppendCallback(std::function<void()> fn) {
    // Takes no time, so a tween appended next starts at the same moment.
    items_.push_back({length_, nullptr, std::move(fn), -1});
    return this;
}

Sequence* Sequence::InsertCallback(float at, std::function<void()> fn) {
    items_.push_back({std::max(0.0f, at), nullptr, std::move(fn), -1});
    length_ = std::max(length_, at);
    return this;
}

void Sequence::Render(float t, bool forwards, int loopIndex) {
    // Position on the sequence's own timeline. With length 5, t = 1 on a backwards loop is 4.
    const float now = forwards ? t : length_ - t;
    if (loopIndex != shownLoop_) {
        // A new loop: children start over from the side the sequence now plays from.
        shownLoop_ = loopIndex;
        // Just outside the timeline, so callbacks sitting exactly on the starting edge count as
        // crossed.
        shown_ = forwards ? -1.0f : length_ + 1.0f;
        for (auto& i : items_) {
            i.local = -1;
            if (i.tween) {
                i.tween->completed_ = false;
                i.tween->completedLoops_ = 0;
                i.tween->started_ = false;
                // Children start a backwards loop at their end, so the first earlier placement is
                // seen as a move back.
                if (!forwards) i.tween->position_ = i.tween->Duration(true);
            }
        }
    }
    for (auto& i : items_) {
        if (i.callback) {
            // The range leaves out the last shown time and includes the new one, so a callback at
            // 2 fires on the step from 1.9 to 2.0 and not again on the step to 2.1.
            const bool crossed =
                forwards ? (shown_ < i.at && i.at <= now) || (i.at == 0 && shown_ < 0) : (now <= i.at && i.at < shown_);
            if (crossed) i.callback();
            continue;
        }
        Tween& c = *i.tween;
        if (c.killed_) continue;
        const float local = now - i.at - c.delay();
        // A child that was reached earlier passes this test and is clamped to 0, so moving back
        // before its start puts it at its first position.
        if (local < 0 && i.local < 0) continue;  // not reached yet
        const float d = c.Duration(true);
        const float clamped = std::clamp(local, 0.0f, std::isinf(d) ? c.Duration(false) : d);
        // A child resting at its end isn't placed again each frame, which would repeat its update
        // callback.
        if (clamped == i.local) continue;
        i.local = clamped;
        // Moving back reopens the child and lowers its loop count: with 1-second loops, going from
        // 2.5 to 1.2 leaves 1. The min stops the count from rising here, which would skip step
        // callbacks, and 1e-6 avoids dividing by zero.
        if (clamped < c.position_) {
            c.completed_ = false;
            c.completedLoops_ =
                std::min(c.completedLoops_, static_cast<int>(clamped / std::max(1e-6f, c.Duration(false))));
        }
        // Place, not Advance: the delay is already subtracted above, and the child's own paused
        // state isn't consulted.
        c.Place(clamped);
    }
    shown_ = now;
}

// --- The running set

std::vector<std::shared_ptr<Tween>>& Tweens::Running() {
    // The set shares ownership, so a running tween lives on even if its creator drops the pointer.
    static std::vector<std::shared_ptr<Tween>> running;
    return running;
}

void Tweens::Add(const std::shared_ptr<Tween>& t) {
    if (!t || t->ownedBySequence_) return;
    auto& r = Running();
    // A second entry would step the tween twice a frame.
    if (std::find(r.begin(), r.end(), t) == r.end()) r.push_back(t);
    EnsureRunner();
}

std::shared_ptr<FloatTweener> Tweens::To(FloatTweener::Getter get, FloatTweener::Setter set, float end,
                                         float duration) {
    auto t = std::make_shared<FloatTweener>(std::move(get), std::move(set), end, duration);
    Add(t);
    return t;
}
std::shared_ptr<Vector2Tweener> Tweens::To(Vector2Tweener::Getter get, Vector2Tweener::Setter set, glm::vec2 end,
                                           float duration) {
    auto t = std::make_shared<Vector2Tweener>(std::move(get), std::move(set), end, duration);
    Add(t);
    return t;
}
std::shared_ptr<Vector3Tweener> Tweens::To(Vector3Tweener::Getter get, Vector3Tweener::Setter set, glm::vec3 end,
                                           float duration) {
    auto t = std::make_shared<Vector3Tweener>(std::move(get), std::move(set), end, duration);
    Add(t);
    return t;
}
std::shared_ptr<ColorTweener> Tweens::ToColor(ColorTweener::Getter get, ColorTweener::Setter set, glm::vec4 end,
                                              float duration) {
    auto t = std::make_shared<ColorTweener>(std::move(get), std::move(set), end, duration);
    Add(t);
    return t;
}
std::shared_ptr<FloatTweener> Tweens::Value(float from, float to, float duration, std::function<void(float)> onValue) {
    auto t = std::make_shared<FloatTweener>(nullptr, std::move(onValue), to, duration);
    // There is no getter to read a start value from, so it is given here.
    t->From(from);
    Add(t);
    return t;
}
std::shared_ptr<FloatTweener> Tweens::Delay(float seconds, std::function<void()> onComplete) {
    // A tween of zero length with nothing to read or write. Once the delay has passed, Place goes
    // straight to Finish, which calls onComplete.
    auto t = std::make_shared<FloatTweener>(nullptr, nullptr, 0.0f, 0.0f);
    t->SetDelay(seconds);
    t->OnComplete(std::move(onComplete));
    Add(t);
    return t;
}
std::shared_ptr<Sequence> Tweens::NewSequence() {
    auto s = std::make_shared<Sequence>();
    s->SetEase(Ease::Linear);  // children keep their own curves; the sequence's time runs straight
    Add(s);
    return s;
}

void Tweens::Update(float gameDt, float realDt) {
    // Callbacks may start or kill tweens: step a copy, then drop the finished ones.
    auto step = Running();
    for (auto& t : step) {
        // Checked again because a callback earlier in this pass may have put the tween into a
        // sequence.
        if (t->ownedBySequence_) continue;
        t->Advance(t->realTime() ? realDt : gameDt);
    }
    auto& r = Running();
    r.erase(std::remove_if(r.begin(), r.end(),
                           [](const std::shared_ptr<Tween>& t) {
                               return t->ownedBySequence_ || !t->IsActive() || t->IsComplete();
                           }),
            r.end());
}

int Tweens::Kill(const void* target, bool complete) {
    int n = 0;
    // Works on a copy, since complete and kill callbacks may change the set. Killed tweens stay in
    // it until the next Update removes them.
    for (auto& t : std::vector(Running()))
        if (t->target() == target && t->IsActive()) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

int Tweens::KillById(const std::string& id, bool complete) {
    int n = 0;
    for (auto& t : std::vector(Running()))
        if (t->id() == id && t->IsActive()) {
            t->Kill(complete);
            ++n;
        }
    return n;
}

int Tweens::KillAll(bool complete) {
    int n = 0;
    for (auto& t : std::vector(Running()))
        if (t->IsActive()) {
            t->Kill(complete);
            ++n;
        }
    Running().clear();
    return n;
}

int Tweens::PauseAll() {
    int n = 0;
    for (auto& t : Running())
        if (t->IsPlaying()) t->Pause(), ++n;
    return n;
}

int Tweens::PlayAll() {
    int n = 0;
    for (auto& t : Running())
        if (t->IsActive() && !t->IsPlaying()) t->Play(), ++n;
    return n;
}

bool Tweens::IsTweening(const void* target) {
    // Finished tweens can still be in the set until Update clears them, so being listed isn't
    // enough.
    for (auto& t : Running())
        if (t->target() == target && t->IsActive() && !t->IsComplete()) return true;
    return false;
}

size_t Tweens::ActiveCount() {
    size_t n = 0;
    for (auto& t : Running())
        if (t->IsActive() && !t->IsComplete() && !t->ownedBySequence_) ++n;
    return n;
}

namespace {
// Steps the running tweens once per frame on the engine's clocks.
class TweenRunner : public Component {
public:
    void Update() override {
        Engine* e = gameObject()->engine();
        if (!e) return;
        const double real = e->realtimeSinceStartup();
        // The first frame has no earlier reading and uses the engine's delta. Subtracting as
        // doubles before narrowing keeps small steps exact enough however long the engine has run.
        const float realDt = lastReal_ < 0 ? static_cast<float>(e->deltaTime()) : static_cast<float>(real - lastReal_);
        lastReal_ = real;
        Tweens::Update(static_cast<float>(e->deltaTime()), realDt);
    }

private:
    double lastReal_ = -1;
};
}  // namespace

void Tweens::EnsureRunner() {
    Engine* e = Engine::Current();
    // Without an engine the tween still waits in the set; a later Add with one present creates the
    // runner.
    if (!e) return;
    static Engine* runnerEngine = nullptr;
    // Held weakly, so this doesn't keep the object alive. A new runner is made when it is gone or
    // another engine is current.
    static std::weak_ptr<GameObject> runner;
    if (runnerEngine == e && !IsNull(runner)) return;
    auto obj = GameObject::Create("[Tweens]");
    obj->AddComponent<TweenRunner>();
    runner = obj;
    runnerEngine = e;
}

}  // namespace platform::tween
