// The engine: scene, clocks, task scheduler, main-thread dispatcher, input and the back ends.
//
// One frame, in order: poll input, drain the dispatcher, Start of new components then Update of every
// active component in scene order, resume tasks waiting for the next frame and delays that are due,
// LateUpdate, render and present, resume tasks waiting for the end of the frame.
#pragma once

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/Dispatcher.h"
#include "platform/engine/GameObject.h"
#include "platform/engine/Input.h"
#include "platform/render/InputEvent.h"
#include "platform/render/Insets.h"
#include "platform/engine/Task.h"

namespace platform {

namespace render {
class Renderer;
struct IntRect;
}  // namespace render
class Component;
class InputScript;

// Per-frame hooks for back ends that live outside the engine (window, renderer, audio).
class EngineBackend {
public:
    virtual ~EngineBackend() = default;
    // Start of the frame: the window's events into `input`; may update the engine's screen size.
    virtual void PollInput(Engine& /*engine*/, Input& /*input*/, bool& /*quitRequested*/) {}
    // After LateUpdate: draw the frame (Engine::RenderScreen) when anything is to see it.
    virtual void Render(Engine& /*engine*/) {}
    // After the end-of-frame tasks: show the frame.
    virtual void Present(Engine& /*engine*/) {}
    // The renderer that draws the screen, made on first use; null when there is none.
    virtual render::Renderer* renderer() { return nullptr; }
    // Someone reads the screen this frame: make sure it has been drawn.
    virtual void EnsureDrawn(Engine& /*engine*/) {}
    // The caret of the text being typed, in window pixels (input method candidates go there).
    virtual void SetTextInputRect(const render::IntRect& /*rect*/) {}
    // Puts UTF-8 text on the clipboard of the display.
    virtual void SetClipboardText(const std::string& /*text*/) {}
    // An input script resized the screen to width x height pixels: the window follows.
    virtual void ResizeScreen(int /*width*/, int /*height*/) {}
};

// Draws over the scene cameras, into the screen.
using OverlayDrawer = std::function<void(render::Renderer&)>;

// Seconds on a monotonic clock (any origin). Real time is read from it; tests give their own.
using RealClock = std::function<double()>;
// steady_clock in seconds.
double SteadyClockSeconds();

struct EngineOptions {
    bool headless = true;
    double fps = 0;  // 0: unpaced
    // Game seconds each frame of Run advances; 0: the real time between frames (1/60 in unpaced
    // headless runs, where that time means nothing to the game).
    double fixedStep = 0;
    RealClock realClock;  // empty: the steady clock
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    // The engine of this process (one at a time); null when none exists.
    static Engine* Current();

    // Runs one frame of `dt` game seconds (real time is read from the real clock, whatever dt says).
    void Step(double dt);
    // Loops on real time until quit is requested or maxFrames have run, then sends quit; returns the
    // number of frames run. `beforeFrame` (optional) sees each frame's number (from 1) before it runs.
    long Run(long maxFrames = -1, const std::function<void(long)>& beforeFrame = {});

    // Quit: the next frame boundary ends Run; components get OnApplicationQuit first.
    void RequestQuit() { quitRequested_ = true; }
    bool quitRequested() const { return quitRequested_; }
    // Sends pause or resume to every component (the app going to or coming from the background).
    void SendPause(bool pauseStatus);
    // Sends quit to every component; Run does this once when it ends.
    void SendQuit();

    // Scene.
    const std::vector<GameObjectPtr>& roots() const { return roots_; }
    // Ends the scene, as this engine's destructor would, and keeps the engine, its clocks, back end and
    // window: every task ends, every object is destroyed at once (OnDestroy runs), nothing waits. A
    // new scene is then built in it (a development run's reload). Between frames only.
    void DestroyScene();
    GameObjectPtr Find(const std::string& name) const;
    // Every object in scene order (depth first from the roots), inactive ones included.
    std::vector<GameObjectPtr> AllObjects() const;

    // Clocks.
    double time() const { return gameTime_; }  // game time, sum of frame durations
    double realtimeSinceStartup() const;       // real seconds since the engine was made
    double deltaTime() const { return deltaTime_; }
    long frameCount() const { return frameCount_; }
    float timeScale = 1.0f;

    // Tasks.
    void StartTask(Task task, std::weak_ptr<const void> owner = {}, bool hasOwner = false,
                   std::function<bool()> ownerAlive = {});
    size_t RunningTasks() const { return tasks_.size(); }

    Input& input() { return input_; }
    // Applied at the start of the next frame, after the window's own events (tests inject input so).
    void QueueInput(const InputEvent& event) { queuedInput_.push_back(event); }
    // Replays a script's events at the start of their frames (frameCount()).
    void SetInputScript(std::shared_ptr<const InputScript> script);
    MainThreadDispatcher& dispatcher() { return MainThreadDispatcher::Instance(); }
    void SetBackend(std::unique_ptr<EngineBackend> backend) { backend_ = std::move(backend); }
    EngineBackend* backend() const { return backend_.get(); }
    void SetTextInputRect(const render::IntRect& rect) {
        if (backend_) backend_->SetTextInputRect(rect);
    }
    void SetClipboardText(const std::string& text) {
        if (backend_) backend_->SetClipboardText(text);
    }

    // Rendering. The renderer of the screen (null without a back end that draws).
    render::Renderer* renderer() const { return backend_ ? backend_->renderer() : nullptr; }
    // The render step, in two parts: the enabled cameras that draw into targets (by depth; false
    // when there are none), then the screen: its cameras by depth and the overlays.
    bool RenderTargetCameras(render::Renderer& renderer);
    void RenderScreen(render::Renderer& renderer);
    // Overlays run after the scene cameras, lowest order first, equal orders in the order added.
    // Returns an id for RemoveOverlay.
    int AddOverlay(OverlayDrawer draw, int order = 0);
    void RemoveOverlay(int id);
    const EngineOptions& options() const { return options_; }

    // Screen sleep time-out in seconds; kNeverSleep keeps the screen on.
    static constexpr int kNeverSleep = -1;
    int sleepTimeout = 0;
    int screenWidth = 1080;
    int screenHeight = 1920;
    render::Insets safeArea;  // pixels of the screen's edges a notch or system bars cover
    // Runs `fn` at the start of every frame whose screen size or safe area differs from the last
    // frame's, right after the window's events are read and before any component runs, so the whole
    // frame sees the new screen. Returns an id for RemoveScreenListener.
    int AddScreenListener(std::function<void()> fn);
    void RemoveScreenListener(int id);

    // Scheduler entry points used by the awaitables.
    void ResumeTask(const std::weak_ptr<TaskRecord>& record, std::coroutine_handle<> h);
    void WaitNextFrame(std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h);
    void WaitEndOfFrame(std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h);
    void WaitSeconds(double seconds, std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h);

private:
    friend class GameObject;
    friend class Transform;
    struct Waiting {
        std::weak_ptr<TaskRecord> record;
        std::coroutine_handle<> handle;
        double due = 0;
        long frame = 0;  // frame in which the wait began; it ends in a later one
    };
    void AddRoot(const GameObjectPtr& obj);
    void RemoveRoot(const GameObject* obj);
    // The components of active objects in scene order; `forFrame`: only those the frame loop calls.
    void CollectComponents(bool forFrame);
    void ResumeList(std::vector<Waiting>& list);
    void ResumeNextFrame();
    void ResumeDueDelays();
    void FinishTask(TaskRecord* record);
    void DropOrphanedTasks();
    void DestroyPending();

    EngineOptions options_;
    std::vector<GameObjectPtr> roots_;
    std::vector<GameObjectPtr> pendingDestroy_;
    std::vector<std::shared_ptr<Component>> frameComponents_;
    std::vector<std::shared_ptr<TaskRecord>> tasks_;
    std::vector<Waiting> nextFrame_, endOfFrame_, delays_;
    Input input_;
    std::vector<InputEvent> queuedInput_;
    std::shared_ptr<const InputScript> inputScript_;
    // The screen the script's positions are pixels of now: its `size` line, then each resize's.
    std::optional<glm::ivec2> scriptSpace_;
    void ResizeFromScript(const InputEvent& resize);
    struct Overlay {
        int id, order;
        OverlayDrawer draw;
    };
    std::vector<Overlay> overlays_;
    int nextOverlayId_ = 1;
    void NotifyScreenChange();
    std::vector<std::pair<int, std::function<void()>>> screenListeners_;
    int nextScreenListenerId_ = 1;
    int seenWidth_ = 0, seenHeight_ = 0;
    render::Insets seenSafeArea_;
    std::unique_ptr<EngineBackend> backend_;
    double gameTime_ = 0, deltaTime_ = 0;
    long frameCount_ = 0;
    bool quitRequested_ = false;
    bool quitSent_ = false;
    RealClock realClock_;
    double started_ = 0;
};

}  // namespace platform
