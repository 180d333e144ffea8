// The engine: frame phases, component order, tasks and waits, destruction, the dispatcher and clocks.
#include "platform/engine/Engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"

using namespace platform;

namespace {

// Global because components and free coroutines both write to it. The fixture clears it before
// each test; tests with several rounds clear it themselves.
std::vector<std::string> trace;

// Redirects the log for as long as it lives. The sink captures `this`, so the destructor has to
// remove it before `lines` goes; the text is copied because the sink is handed only a view.
struct LogCapture {
    std::vector<std::pair<LogLevel, std::string>> lines;
    LogCapture() {
        EngineLog::SetEcho(false);
        EngineLog::SetSink([this](LogLevel l, std::string_view m) { lines.emplace_back(l, m); });
    }
    ~LogCapture() {
        EngineLog::SetSink(nullptr);
        EngineLog::SetEcho(true);
    }
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { trace.clear(); }
    // Declared before the engine, so it is built first and destroyed last: what the engine logs
    // while shutting down still finds a live sink.
    LogCapture log;
    Engine engine;
};

struct RenderTrace : EngineBackend {
    void Render(Engine&) override { trace.push_back("render"); }
};

// Leaves a mark for each frame call under its own name, so the order among several objects can be
// read from the trace.
struct Recorder : Component {
    std::string name;
    explicit Recorder(std::string n) : name(std::move(n)) {}
    void Start() override { trace.push_back(name + ".start"); }
    void Update() override { trace.push_back(name + ".update"); }
    void LateUpdate() override { trace.push_back(name + ".late"); }
    void OnDestroy() override { trace.push_back(name + ".destroy"); }
};

// Passes through the three kinds of wait one after the other, with a mark after each.
Task Phases() {
    trace.push_back("task.begin");
    co_await NextFrame{};
    trace.push_back("task.next");
    co_await EndOfFrame{};
    trace.push_back("task.eof");
    co_await Seconds{0.5};
    trace.push_back("task.delay");
}

struct PhaseStarter : Component {
    // StartCoroutine runs the body up to its first wait before it returns, which is why
    // "task.begin" comes between "start" and the first "update".
    void Start() override {
        trace.push_back("start");
        StartCoroutine(Phases());
    }
    void Update() override { trace.push_back("update"); }
    void LateUpdate() override { trace.push_back("late"); }
};

TEST_F(EngineTest, FrameOrder) {
    engine.SetBackend(std::make_unique<RenderTrace>());
    GameObject::Create("o")->AddComponent<PhaseStarter>();
    // Frames of 0.25 s bring the clock to 0.25, 0.5, 0.75 and 1.0. Tasks waiting for the next
    // frame or for a delay resume between Update and LateUpdate, those waiting for the end of the
    // frame after rendering.
    for (int f = 1; f <= 4; ++f) {
        trace.push_back("F" + std::to_string(f));
        engine.Step(0.25);
    }
    std::vector<std::string> expected = {
        "F1",   "start",  "task.begin", "update", "late", "render", "F2",         "update", "task.next",
        "late", "render", "task.eof",  // the delay starts at 0.5
        "F3",   "update", "late",       "render", "F4",   "update", "task.delay", "late",   "render",  // due at 1.0
    };
    EXPECT_EQ(trace, expected);
}

TEST_F(EngineTest, ComponentsRunInSceneOrderAndStartBeforeUpdate) {
    auto a = GameObject::Create("a");
    a->AddComponent<Recorder>("a");
    auto child = GameObject::Create("child");
    child->transform().SetParent(&a->transform());
    child->AddComponent<Recorder>("child");
    auto off = GameObject::Create("off");
    off->AddComponent<Recorder>("off");
    // Switched off before its first frame, so the component gets no calls at all, not even Start.
    off->SetActive(false);
    GameObject::Create("b")->AddComponent<Recorder>("b");
    engine.Step(0.1);
    // Each phase passes over the whole scene before the next begins, and a child comes right after
    // its parent: "child" precedes "b".
    EXPECT_EQ(trace, (std::vector<std::string>{"a.start", "child.start", "b.start", "a.update", "child.update",
                                               "b.update", "a.late", "child.late", "b.late"}));
    trace.clear();
    // Start is late but still comes before any update of that frame. The object then takes its
    // place in the scene order, between "child" and "b", not at the end.
    off->SetActive(true);
    engine.Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"off.start", "a.update", "child.update", "off.update", "b.update",
                                               "a.late", "child.late", "off.late", "b.late"}));
}

// A kind that opts out of the frame calls is passed by in every frame, among components that are
// not, and still hears the application's pause and quit.
struct Passive : Recorder {
    // The frame methods inherited from Recorder would leave marks, so their absence from the trace
    // proves that they were not called.
    explicit Passive(std::string n) : Recorder(std::move(n)) { SkipFrameCalls(); }
    void OnApplicationPause(bool paused) override { trace.push_back(name + (paused ? ".pause" : ".resume")); }
    void OnApplicationQuit() override { trace.push_back(name + ".quit"); }
};

TEST_F(EngineTest, KindsWithoutFrameCallsArePassedByButHearPauseAndQuit) {
    auto a = GameObject::Create("a");
    a->AddComponent<Passive>("p");
    a->AddComponent<Recorder>("a");
    engine.Step(0.1);
    engine.Step(0.1);
    EXPECT_EQ(trace, (std::vector<std::string>{"a.start", "a.update", "a.late", "a.update", "a.late"}));
    trace.clear();
    engine.SendPause(true);
    engine.SendQuit();
    EXPECT_EQ(trace, (std::vector<std::string>{"p.pause", "p.quit"}));
}

// Notes the number of the frame in which the wait ended.
Task WaitThenMark(Engine& engine, std::vector<long>& frames, bool useDelay) {
    if (useDelay)
        co_await Seconds{0};
    else
        co_await NextFrame{};
    frames.push_back(engine.frameCount());
}

struct StartsInUpdate : Component {
    std::vector<long>* frames;
    bool useDelay;
    bool done = false;
    StartsInUpdate(std::vector<long>* f, bool d) : frames(f), useDelay(d) {}
    void Update() override {
        if (done) return;
        // Set before the coroutine starts, so later frames start no second one. It also keeps this
        // component from using `frames` again once the vector it points to is gone, since the
        // object stays in the scene.
        done = true;
        StartCoroutine(WaitThenMark(*gameObject()->engine(), *frames, useDelay));
    }
};

TEST_F(EngineTest, WaitsBegunDuringAFrameResumeInALaterFrame) {
    for (bool useDelay : {false, true}) {
        SCOPED_TRACE(useDelay ? "Seconds{0}" : "NextFrame");
        std::vector<long> frames;
        GameObject::Create("o")->AddComponent<StartsInUpdate>(&frames, useDelay);
        // The number the next Step will have. A wait begun during that frame must end one frame
        // later, even a delay of zero that is already due.
        long first = engine.frameCount() + 1;
        engine.Step(0.1);
        EXPECT_TRUE(frames.empty());
        engine.Step(0.1);
        EXPECT_EQ(frames, std::vector<long>{first + 1});
    }
}

Task Delay(double seconds, std::vector<long>& frames, Engine& engine) {
    co_await Seconds{seconds};
    frames.push_back(engine.frameCount());
}

TEST_F(EngineTest, DelaysRunOnGameTime) {
    struct Case {
        double seconds;
        float timeScale;
        // A scale of 0.5 makes a frame worth 0.125 s, so 1.0 s takes 8 frames. A delay of 0.3 s
        // falls between frames 1 and 2 and ends in the second; zero still takes one frame.
        long frame;  // frames of 0.25 s after which the delay is due
    } cases[] = {{1.0, 1.0f, 4}, {0.3, 1.0f, 2}, {1.0, 0.5f, 8}, {0.0, 1.0f, 1}};
    for (auto& c : cases) {
        Engine& e = engine;
        e.timeScale = c.timeScale;
        // The engine is shared by the cases, so frames are counted from here.
        long base = e.frameCount();
        std::vector<long> frames;
        e.StartTask(Delay(c.seconds, frames, e));
        // Ten frames exceed the longest wait of eight, so the task has ended before the vector it
        // refers to goes out of scope.
        for (int i = 0; i < 10; ++i) e.Step(0.25);
        EXPECT_EQ(frames, std::vector<long>{base + c.frame}) << c.seconds << " at scale " << c.timeScale;
    }
    engine.timeScale = 1.0f;
}

Task AwaitOp(AsyncOp<int> op, std::vector<int>& got) {
    got.push_back(co_await op);
    got.push_back(co_await op);  // already done: no wait
}

TEST_F(EngineTest, AsyncOpResumesWhenCompleted) {
    std::vector<int> got;
    AsyncOp<int> op;
    engine.StartTask(AwaitOp(op, got));
    engine.Step(0.1);
    EXPECT_TRUE(got.empty());
    op.Complete(42);
    // No frame was stepped in between: Complete resumes the waiting task inside the call.
    EXPECT_EQ(got, (std::vector<int>{42, 42}));
    EXPECT_EQ(engine.RunningTasks(), 0u);

    // Completed from another thread: the task resumes on the main thread in the next frame.
    got.clear();
    AsyncOp<int> op2;
    engine.StartTask(AwaitOp(op2, got));
    // Joined before the check, so the completion is certainly queued, yet the task has not moved
    // until the next Step.
    std::thread([op2] { op2.CompleteOnMainThread(7); }).join();
    EXPECT_TRUE(got.empty());
    engine.Step(0.1);
    EXPECT_EQ(got, (std::vector<int>{7, 7}));
}

// The message is taken by value and so lives in the coroutine's frame; a reference could dangle by
// the time the wait ends.
Task Failing(std::string message) {
    co_await NextFrame{};
    throw std::runtime_error(message);
}

// Catches the first child's exception and goes on, then lets the second one escape through itself.
Task Parent(std::vector<std::string>& out) {
    try {
        co_await Failing("child failed");
    } catch (const std::exception& e) {
        out.push_back(std::string("caught: ") + e.what());
    }
    co_await Failing("second failure");
    out.push_back("not reached");
}

TEST_F(EngineTest, ExceptionsPropagateToTheAwaitingTaskAndThenToTheLog) {
    std::vector<std::string> out;
    engine.StartTask(Parent(out));
    engine.StartTask(Failing("root failed"));
    for (int i = 0; i < 3; ++i) engine.Step(0.1);
    EXPECT_EQ(out, std::vector<std::string>{"caught: child failed"});
    std::vector<std::string> errors;
    for (auto& [level, text] : log.lines)
        if (level == LogLevel::Error) errors.push_back(text);
    // "root failed" needs one wait and is logged in the first frame. "second failure" comes after
    // a further wait inside Parent, so it follows in a later frame.
    EXPECT_EQ(errors, (std::vector<std::string>{"root failed", "second failure"}));
    EXPECT_EQ(engine.RunningTasks(), 0u);
}

struct Looper : Component {
    int ticks = 0;
    Task Loop() {
        for (;;) {
            co_await NextFrame{};
            ++ticks;  // touches the component: must never run once it is gone
        }
    }
    void Start() override { StartCoroutine(Loop()); }
};

TEST_F(EngineTest, TaskEndsWithItsOwner) {
    enum class How { Immediate, EndOfFrame, ImmediateButStillReferenced };
    for (How how : {How::Immediate, How::EndOfFrame, How::ImmediateButStillReferenced}) {
        SCOPED_TRACE(static_cast<int>(how));
        auto obj = GameObject::Create("looper");
        // Weak, so that the test itself does not keep the component alive and can see when it is
        // freed.
        std::weak_ptr<Looper> weak = obj->AddComponent<Looper>();
        // In the third case the memory outlives the destruction. The loop could then run on
        // unnoticed, and only the engine ending the task keeps the count from rising.
        std::shared_ptr<Looper> held = how == How::ImmediateButStillReferenced ? weak.lock() : nullptr;
        engine.Step(0.1);
        engine.Step(0.1);
        // The loop starts in the first frame and its wait ends in the second, so two frames make
        // one tick.
        EXPECT_EQ(weak.lock()->ticks, 1);
        if (how == How::EndOfFrame) {
            GameObject::Destroy(obj);
            engine.Step(0.1);  // still ticks in this frame, destroyed at its end
            // `obj` is still held here, so a destroyed object lets go of its components without
            // waiting for its own memory to be freed.
            EXPECT_TRUE(weak.expired());
        } else {
            GameObject::DestroyImmediate(obj);
            EXPECT_EQ(weak.expired(), held == nullptr);
        }
        obj.reset();
        for (int i = 0; i < 3; ++i) engine.Step(0.1);
        if (held) {
            EXPECT_EQ(held->ticks, 1);
        }
        EXPECT_EQ(engine.RunningTasks(), 0u);
    }
}

TEST_F(EngineTest, DispatcherRunsOtherThreadsWorkInTheNextFrameInOrder) {
    std::vector<int> order;
    std::vector<std::thread::id> threads;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            engine.dispatcher().Enqueue([&, i] {
                order.push_back(i);
                threads.push_back(std::this_thread::get_id());
            });
    });
    // With the worker finished, the 100 items are queued for certain, and none has run because no
    // frame was stepped.
    worker.join();
    EXPECT_TRUE(order.empty());
    EXPECT_EQ(engine.dispatcher().Pending(), 100u);
    engine.Step(0.1);
    ASSERT_EQ(order.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
    for (auto id : threads) EXPECT_EQ(id, std::this_thread::get_id());

    // On the main thread the work runs at once.
    bool ran = false;
    engine.dispatcher().Enqueue([&] { ran = true; });
    EXPECT_TRUE(ran);
}

struct DestroysInUpdate : Component {
    GameObjectPtr target;
    bool immediate;
    DestroysInUpdate(GameObjectPtr t, bool i) : target(std::move(t)), immediate(i) {}
    void Update() override {
        if (!target) return;
        if (immediate)
            GameObject::DestroyImmediate(target);
        else
            GameObject::Destroy(target);
        // The pointer itself is still set; IsNull tells whether the object behind it has been
        // destroyed.
        trace.push_back(IsNull(target) ? "gone" : "still there");
        // Makes this a one-time act and gives up the last strong reference the test had to the
        // victim.
        target.reset();
    }
};

TEST_F(EngineTest, DestroyAtEndOfFrameAgainstDestroyImmediate) {
    for (bool immediate : {false, true}) {
        SCOPED_TRACE(immediate ? "immediate" : "end of frame");
        trace.clear();
        // Created before the victim, so its Update runs first: a victim destroyed at once has
        // started but gets no update.
        auto killer = GameObject::Create("killer");
        auto victim = GameObject::Create("victim");
        victim->AddComponent<Recorder>("victim");
        GameObjectRef ref = victim;
        killer->AddComponent<DestroysInUpdate>(victim, immediate);
        engine.StartTask([]() -> Task {
            co_await EndOfFrame{};
            trace.push_back("eof");
        }());
        victim.reset();
        engine.Step(0.1);
        // Destroy waits until after the tasks that resume at the end of the frame, so the victim
        // still runs its update and late update, and "eof" precedes its destruction.
        std::vector<std::string> expected =
            immediate ? std::vector<std::string>{"victim.start", "victim.destroy", "gone", "eof"}
                      : std::vector<std::string>{"victim.start", "still there", "victim.update",
                                                 "victim.late",  "eof",         "victim.destroy"};
        EXPECT_EQ(trace, expected);
        EXPECT_TRUE(IsNull(ref));
        EXPECT_EQ(GameObject::Find("victim"), nullptr);
        GameObject::DestroyImmediate(killer);
    }
}

// The child is destroyed along with its parent, but a held pointer must remain usable. Its
// transform therefore may not keep pointing at the parent, whose memory is freed on reset.
TEST_F(EngineTest, ChildrenOfADestroyedObjectAreSafeToHold) {
    auto parent = GameObject::Create("parent");
    auto child = GameObject::Create("child");
    child->transform().SetParent(&parent->transform());
    GameObject::DestroyImmediate(parent);
    parent.reset();  // the parent's memory is gone; the child is still held here
    EXPECT_TRUE(IsNull(child));
    EXPECT_FALSE(child->activeInHierarchy());
    EXPECT_EQ(child->transform().parent(), nullptr);
    (void)child->transform().position();
}

struct ThrowsInStart : Component {
    void Start() override { throw std::runtime_error("start failed"); }
};

TEST_F(EngineTest, ExceptionInStartIsLoggedAndTheFrameGoesOn) {
    GameObject::Create("bad")->AddComponent<ThrowsInStart>();
    GameObject::Create("good")->AddComponent<Recorder>("good");
    engine.StartTask([]() -> Task {
        co_await NextFrame{};
        trace.push_back("task");
    }());
    EXPECT_NO_THROW(engine.Step(0.1));
    // The throw ends that one Start call and nothing else: the other object starts and updates,
    // and the task resumes in its usual place before the late update.
    EXPECT_EQ(trace, (std::vector<std::string>{"good.start", "good.update", "task", "good.late"}));
    ASSERT_FALSE(log.lines.empty());
    EXPECT_EQ(log.lines[0].second, "start failed");
}

struct QuitsAtFrame : Component {
    long at;
    int quits = 0;
    explicit QuitsAtFrame(long f) : at(f) {}
    void Update() override {
        if (gameObject()->engine()->frameCount() == at) Application::Quit();
    }
    void OnApplicationQuit() override { ++quits; }
};

TEST_F(EngineTest, QuitEndsRunThroughTheQuitPath) {
    auto q = GameObject::Create("q")->AddComponent<QuitsAtFrame>(3);
    // Quit is asked for in the update of frame 3, and Run returns the number of frames it ran, far
    // below its limit of 100.
    EXPECT_EQ(engine.Run(100), 3);
    EXPECT_EQ(q->quits, 1);
    // Run has already told the components, so a second quit must not reach them again.
    engine.SendQuit();
    EXPECT_EQ(q->quits, 1);
}

TEST(EngineClocks, RealTimeIsReadFromTheRealClockWhateverTheFramesSay) {
    // Declared before the engine because the clock lambda refers to it. Starting at 100 shows that
    // real time is measured from the engine's start and not read off the clock directly.
    double now = 100;  // any origin
    EngineOptions options;
    options.realClock = [&] { return now; };
    Engine e(options);
    e.Step(5);
    EXPECT_DOUBLE_EQ(e.time(), 5);
    EXPECT_DOUBLE_EQ(e.realtimeSinceStartup(), 0) << "a frame's duration is game time only";
    now += 0.75;
    EXPECT_DOUBLE_EQ(e.realtimeSinceStartup(), 0.75);
}

TEST(EngineClocks, RunStepsGameTimeAsToldAndRealTimeAsItPasses) {
    struct Case {
        const char* name;
        double fixedStep;
        // 600 frames at 1/60 s make 10 s, and at 0.25 s they make 150 s.
        double game;  // after 600 unpaced headless frames
    } cases[] = {{"nominal 60 Hz", 0, 10.0}, {"fixed step", 0.25, 150.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EngineOptions options;
        options.fixedStep = c.fixedStep;
        Engine e(options);
        auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(e.Run(600), 600);
        double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_NEAR(e.time(), c.game, 1e-9);
        // Unpaced frames pass much faster than the game time they stand for, so real time must
        // stay near the measured time. The 0.5 s allows for the engine starting its clock before
        // `start` is taken and being read after `wall`.
        EXPECT_LE(e.realtimeSinceStartup(), wall + 0.5) << "real time ran ahead of the clock";
    }
}

}  // namespace

TEST(Language, TheLocaleNamesTheDefault) {
    struct Case {
        const char *all, *messages, *lang, *expected;
    };
    const Case cases[] = {
        {nullptr, nullptr, "zh_CN.UTF-8", "zh"}, {nullptr, nullptr, "zh_TW", "zh"},
        {nullptr, nullptr, "en_GB.UTF-8", "en"}, {nullptr, nullptr, "de_DE.UTF-8", "en"},
        {nullptr, nullptr, nullptr, "zh"},       {"", "", "", "zh"},
        {nullptr, nullptr, "C.UTF-8", "zh"},     {nullptr, nullptr, "POSIX", "zh"},
        {"en_US.UTF-8", nullptr, "zh_CN", "en"}, {nullptr, "zh_CN", "en_US", "zh"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::Application::LanguageFromLocale(c.all, c.messages, c.lang), c.expected)
            << (c.all ? c.all : "-") << " " << (c.messages ? c.messages : "-") << " " << (c.lang ? c.lang : "-");
}
