// The frame loop and the task scheduler.
#include "platform/engine/Engine.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <thread>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/InputScript.h"

namespace platform {
namespace {
// Set by the constructor and cleared by the destructor; the functions in detail reach the
// scheduler through it.
Engine* currentEngine = nullptr;

void LogTaskError(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        EngineLog::Uncaught(e);
    } catch (...) {
        EngineLog::Error("task ended by an unknown exception");
    }
}
}  // namespace

namespace detail {
// With no engine the call does nothing and the coroutine stays suspended; the three waits below
// behave alike.
void ResumeTask(const std::weak_ptr<TaskRecord>& record, std::coroutine_handle<> h) {
    if (Engine* e = Engine::Current()) e->ResumeTask(record, h);
}
void WaitNextFrame(std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h) {
    if (Engine* e = Engine::Current()) e->WaitNextFrame(std::move(record), h);
}
void WaitEndOfFrame(std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h) {
    if (Engine* e = Engine::Current()) e->WaitEndOfFrame(std::move(record), h);
}
void WaitSeconds(double seconds, std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h) {
    if (Engine* e = Engine::Current()) e->WaitSeconds(seconds, std::move(record), h);
}
}  // namespace detail

void Component::StartCoroutine(Task task) {
    Engine* engine = owner_ ? owner_->engine() : Engine::Current();
    if (!engine) throw std::logic_error("StartCoroutine: no engine");
    // Held weakly so that the task does not keep its component alive. shared_from_this throws
    // unless a shared_ptr already owns the component.
    std::weak_ptr<Component> self = shared_from_this();
    engine->StartTask(std::move(task), self, true, [self] {
        auto c = self.lock();
        // Both tests are needed: a destroyed component can still be held by someone's shared_ptr,
        // so the weak pointer alone does not tell.
        return c && !c->destroyed();
    });
}

double SteadyClockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Engine::Engine(EngineOptions options)
    : options_(options), realClock_(options_.realClock ? options_.realClock : RealClock(&SteadyClockSeconds)) {
    started_ = realClock_();
    // Throwing from the constructor means the destructor never runs, so the existing engine stays
    // current.
    if (currentEngine) throw std::logic_error("only one engine may exist at a time");
    currentEngine = this;
    MainThreadDispatcher::Instance().BindToCurrentThread();
}

Engine::~Engine() {
    DestroyScene();
    currentEngine = nullptr;
}

void Engine::DestroyScene() {
    // Tasks first: a task's frame may hold objects its owner is about to let go of.
    tasks_.clear();
    nextFrame_.clear();
    endOfFrame_.clear();
    delays_.clear();
    frameComponents_.clear();
    // OnDestroy may destroy objects or make new ones: a few rounds, until none is left.
    for (int round = 0; round < 8 && (!roots_.empty() || !pendingDestroy_.empty()); ++round) {
        pendingDestroy_.clear();
        for (auto& root : std::vector<GameObjectPtr>(roots_)) GameObject::DestroyImmediate(root);
    }
    tasks_.clear();
}

Engine* Engine::Current() { return currentEngine; }

double Engine::realtimeSinceStartup() const { return realClock_() - started_; }

void Engine::AddRoot(const GameObjectPtr& obj) { roots_.push_back(obj); }

void Engine::RemoveRoot(const GameObject* obj) {
    auto it = std::find_if(roots_.begin(), roots_.end(), [&](auto& p) { return p.get() == obj; });
    if (it != roots_.end()) roots_.erase(it);
}

GameObjectPtr Engine::Find(const std::string& name) const {
    for (auto& obj : AllObjects())
        if (obj->name == name && obj->activeInHierarchy()) return obj;
    return nullptr;
}

std::vector<GameObjectPtr> Engine::AllObjects() const {
    std::vector<GameObjectPtr> out;
    // Roots and children are pushed in reverse so that they pop in scene order. With roots A and
    // D, and B and C under A, the stack goes D A, then D C B, giving A B C D.
    std::vector<GameObjectPtr> stack(roots_.rbegin(), roots_.rend());
    while (!stack.empty()) {
        auto o = stack.back();
        stack.pop_back();
        out.push_back(o);
        auto& kids = o->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(*it);
    }
    return out;
}

void Engine::CollectComponents(bool forFrame) {
    frameComponents_.clear();
    // Depth first in scene order, skipping inactive subtrees.
    static thread_local std::vector<GameObject*> stack;
    stack.clear();
    for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        GameObject* o = stack.back();
        stack.pop_back();
        // Testing the object's own flag is enough: children of an inactive object are never
        // pushed, so whatever is reached has active ancestors.
        if (!o->activeSelf() || o->destroyed()) continue;
        // The list shares ownership, so a component destroyed later in the frame stays valid
        // memory until the list is cleared; callers must test destroyed() before each call.
        for (auto& c : o->components())
            if (!forFrame || c->frameCalls_) frameComponents_.push_back(c);
        auto& kids = o->transform().children();
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) stack.push_back(it->get());
    }
}

void Engine::Step(double dt) {
    deltaTime_ = dt * timeScale;
    gameTime_ += deltaTime_;
    ++frameCount_;

    input_.BeginFrame();
    if (backend_) backend_->PollInput(*this, input_, quitRequested_);
    NotifyScreenChange();
    for (auto& e : queuedInput_) input_.Apply(e, screenHeight);
    queuedInput_.clear();
    if (inputScript_)
        for (auto& e : inputScript_->EventsAt(frameCount_)) {
            if (e.type == InputEventType::Resize) {
                ResizeFromScript(e);
                continue;
            }
            input_.Apply(InputScript::ToWindow(e, scriptSpace_, screenWidth, screenHeight), screenHeight);
        }
    dispatcher().Drain();

    CollectComponents(true);
    for (auto& c : frameComponents_) {
        if (c->destroyed() || !c->enabled || c->started_) continue;
        c->started_ = true;
        try {
            c->Start();
        } catch (const std::exception& e) {
            EngineLog::Uncaught(e);
        }
    }
    for (auto& c : frameComponents_) {
        if (c->destroyed() || !c->enabled || !c->gameObject() || !c->gameObject()->activeInHierarchy()) continue;
        try {
            c->Update();
        } catch (const std::exception& e) {
            EngineLog::Uncaught(e);
        }
    }

    ResumeNextFrame();
    ResumeDueDelays();

    for (auto& c : frameComponents_) {
        if (c->destroyed() || !c->enabled || !c->gameObject() || !c->gameObject()->activeInHierarchy()) continue;
        try {
            c->LateUpdate();
        } catch (const std::exception& e) {
            EngineLog::Uncaught(e);
        }
    }
    frameComponents_.clear();

    if (backend_) backend_->Render(*this);
    ResumeList(endOfFrame_);
    if (backend_) backend_->Present(*this);
    DestroyPending();
    DropOrphanedTasks();
}

int Engine::AddScreenListener(std::function<void()> fn) {
    const int id = nextScreenListenerId_++;
    screenListeners_.emplace_back(id, std::move(fn));
    return id;
}

void Engine::RemoveScreenListener(int id) {
    std::erase_if(screenListeners_, [id](const auto& l) { return l.first == id; });
}

void Engine::SetInputScript(std::shared_ptr<const InputScript> script) {
    inputScript_ = std::move(script);
    scriptSpace_ = inputScript_ ? inputScript_->size() : std::nullopt;
}

void Engine::ResizeFromScript(const InputEvent& resize) {
    // The new size is in the script's pixels, as its positions are; the window gets as many of its
    // own, and the script's positions are pixels of that size from here on.
    const glm::vec2 window =
        InputScript::ToWindow({.type = InputEventType::Resize, .position = resize.position}, scriptSpace_,
                              screenWidth, screenHeight, false)
            .position;
    if (scriptSpace_) scriptSpace_ = glm::ivec2(resize.position);
    screenWidth = std::max(1, static_cast<int>(std::lround(window.x)));
    screenHeight = std::max(1, static_cast<int>(std::lround(window.y)));
    if (backend_) backend_->ResizeScreen(screenWidth, screenHeight);
    // Everything of the frame sees the new screen, as after a resize by hand.
    NotifyScreenChange();
}

void Engine::NotifyScreenChange() {
    if (screenWidth == seenWidth_ && screenHeight == seenHeight_ && safeArea == seenSafeArea_) return;
    seenWidth_ = screenWidth, seenHeight_ = screenHeight, seenSafeArea_ = safeArea;
    // A listener may remove itself.
    for (auto& listener : std::vector(screenListeners_)) {
        try {
            listener.second();
        } catch (const std::exception& e) {
            EngineLog::Uncaught(e);
        }
    }
}

long Engine::Run(long maxFrames, const std::function<void(long)>& beforeFrame) {
    using clock = std::chrono::steady_clock;
    long frames = 0;
    auto last = clock::now();
    const auto period =
        options_.fps > 0 ? std::chrono::duration<double>(1.0 / options_.fps) : std::chrono::duration<double>(0);
    while (!quitRequested_ && (maxFrames < 0 || frames < maxFrames)) {
        auto now = clock::now();
        double dt = std::chrono::duration<double>(now - last).count();
        // The first frame has almost no elapsed time to measure, so it gets a full period: 0.02
        // seconds at 50 fps.
        if (options_.fps > 0 && frames == 0) dt = 1.0 / options_.fps;
        // Unpaced headless runs step a nominal 60 Hz frame of game time, so it stays meaningful to
        // scripts; real time stays real.
        if (options_.fps <= 0 && options_.headless) dt = 1.0 / 60;
        // Comes last so that a fixed step overrides both the measured and the nominal time.
        if (options_.fixedStep > 0) dt = options_.fixedStep;
        last = now;
        if (beforeFrame) beforeFrame(frames + 1);
        // beforeFrame may have requested quit; that frame is then neither run nor counted.
        if (quitRequested_) break;
        Step(dt);
        ++frames;
        // Measured from the start of the frame, so its work is taken off the sleep: at 50 fps, 5
        // ms of work leaves 15 ms. A frame longer than the period does not sleep.
        if (options_.fps > 0) std::this_thread::sleep_until(now + std::chrono::duration_cast<clock::duration>(period));
    }
    SendQuit();
    return frames;
}

int Engine::AddOverlay(OverlayDrawer draw, int order) {
    const int id = nextOverlayId_++;
    // upper_bound finds the place after equal orders: adding order 0 to 0, 0, 5 puts the new
    // overlay third.
    auto at = std::upper_bound(overlays_.begin(), overlays_.end(), order,
                               [](int o, const Overlay& e) { return o < e.order; });
    overlays_.insert(at, Overlay{id, order, std::move(draw)});
    return id;
}

void Engine::RemoveOverlay(int id) {
    std::erase_if(overlays_, [&](const Overlay& o) { return o.id == id; });
}

void Engine::SendPause(bool pauseStatus) {
    CollectComponents(false);
    auto comps = std::move(frameComponents_);
    frameComponents_.clear();
    for (auto& c : comps) {
        if (c->destroyed()) continue;
        try {
            c->OnApplicationPause(pauseStatus);
        } catch (const std::exception& e) {
            EngineLog::Uncaught(e);
        }
    }
}

void Engine::SendQuit() {
    if (quitSent_) return;
    quitSent_ = true;
    CollectComponents(false);
    auto comps = std::move(frameComponents_);
    frameComponents_.clear();
    for (auto& c : comps) {
        if (c->destroyed()) continue;
        try {
            c->OnApplicationQuit();
        } catch (const std::exception& e) {
            EngineLog::Uncaught(e);
        }
    }
}

void Engine::StartTask(Task task, std::weak_ptr<const void> owner, bool hasOwner, std::function<bool()> ownerAlive) {
    if (!task.valid()) return;
    auto record = std::make_shared<TaskRecord>();
    record->root = task.Release();
    record->owner = std::move(owner);
    record->hasOwner = hasOwner;
    record->ownerAlive = std::move(ownerAlive);
    record->root.promise().record = record;
    // Listed before the first resume, because a task without waits finishes inside it and
    // FinishTask must find the record to remove it.
    tasks_.push_back(record);
    ResumeTask(record, record->root);
}

void Engine::ResumeTask(const std::weak_ptr<TaskRecord>& weak, std::coroutine_handle<> h) {
    // The locked pointer keeps the record alive while FinishTask erases it from tasks_. If the
    // record has expired, the handle is not touched.
    auto record = weak.lock();
    if (!record || !record->root || record->root.done()) return;
    if (record->OwnerGone()) {
        FinishTask(record.get());
        return;
    }
    h.resume();
    // h need not be the root's handle, so completion and the stored error are read from the root.
    if (record->root.done()) {
        if (record->root.promise().error) LogTaskError(record->root.promise().error);
        FinishTask(record.get());
    }
}

void Engine::FinishTask(TaskRecord* record) {
    auto it = std::find_if(tasks_.begin(), tasks_.end(), [&](auto& p) { return p.get() == record; });
    if (it != tasks_.end()) tasks_.erase(it);
}

void Engine::DropOrphanedTasks() {
    // Entries for these tasks may remain in the wait lists; once the record is freed their weak
    // pointers expire and ResumeTask skips them.
    std::erase_if(tasks_, [](auto& r) { return r->OwnerGone(); });
}

void Engine::WaitNextFrame(std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h) {
    nextFrame_.push_back({std::move(record), h, 0, frameCount_});
}

void Engine::WaitEndOfFrame(std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h) {
    endOfFrame_.push_back({std::move(record), h, 0, frameCount_});
}

void Engine::WaitSeconds(double seconds, std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h) {
    // Due in game time, so timeScale stretches the wait and a scale of 0 holds it. At time 2.0, a
    // wait of 0.5 is due at 2.5.
    delays_.push_back({std::move(record), h, gameTime_ + seconds, frameCount_});
}

void Engine::ResumeList(std::vector<Waiting>& list) {
    // Tasks that wait again while being resumed go to the next round, not this one.
    std::vector<Waiting> running;
    running.swap(list);
    for (auto& w : running) ResumeTask(w.record, w.handle);
}

void Engine::ResumeNextFrame() {
    // A wait begun earlier in this frame (in Start, Update or the dispatcher) is for the next frame.
    std::vector<Waiting> running;
    running.swap(nextFrame_);
    // In frame 7 a wait begun in frame 6 resumes now, while one begun in frame 7's Update goes
    // back to the list, which is refilled before any task runs and can append to it.
    auto split = std::stable_partition(running.begin(), running.end(), [&](auto& w) { return w.frame < frameCount_; });
    nextFrame_.assign(std::make_move_iterator(split), std::make_move_iterator(running.end()));
    running.erase(split, running.end());
    for (auto& w : running) ResumeTask(w.record, w.handle);
}

void Engine::ResumeDueDelays() {
    std::vector<Waiting> due;
    // Waits to keep go to the front. The frame test makes even a wait of zero seconds last until a
    // later frame. Due tasks resume in the order their waits began, not by due time.
    auto split = std::stable_partition(delays_.begin(), delays_.end(),
                                       [&](auto& w) { return w.due > gameTime_ || w.frame >= frameCount_; });
    due.assign(std::make_move_iterator(split), std::make_move_iterator(delays_.end()));
    // Erased before resuming, since a resumed task may add a new delay to this vector.
    delays_.erase(split, delays_.end());
    for (auto& w : due) ResumeTask(w.record, w.handle);
}

void Engine::DestroyPending() {
    // Taken out first, so a destruction requested while these run is left for the next frame's
    // pass.
    auto pending = std::move(pendingDestroy_);
    pendingDestroy_.clear();
    for (auto& obj : pending) GameObject::DestroyImmediate(obj);
}

}  // namespace platform
