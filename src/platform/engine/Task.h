// Resumable tasks on C++20 coroutines, resumed by the engine on the main thread.
//
//   co_await NextFrame{};    co_await EndOfFrame{};    co_await Seconds{t};   (game time)
//   co_await op;             an AsyncOp<T> (HTTP request, bundle read, asset load)
//   co_await OtherTask();    runs another task to its end; its exception propagates
//
// A started task belongs to the engine's scheduler. When its owner (a component, or any object held
// by a weak pointer) is gone, the task is dropped at its next resumption point; an exception that
// leaves a started task is written to the engine log.
#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform {

struct TaskRecord;

class [[nodiscard]] Task {
public:
    struct promise_type {
        std::exception_ptr error;
        std::coroutine_handle<> continuation;
        std::weak_ptr<TaskRecord> record;

        Task get_return_object() { return Task(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                if (auto c = h.promise().continuation) return c;
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Task() = default;
    explicit Task(Handle h) : handle_(h) {}
    Task(Task&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Task& operator=(Task&& o) noexcept {
        if (this != &o) {
            Reset();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task() { Reset(); }

    bool valid() const { return bool(handle_); }
    Handle Release() { return std::exchange(handle_, {}); }

    // Awaiting a task runs it as a child of the awaiting one.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            child.promise().continuation = parent;
            child.promise().record = parent.promise().record;
            return child;
        }
        void await_resume() {
            if (child && child.promise().error) std::rethrow_exception(child.promise().error);
        }
    };
    Awaiter operator co_await() & noexcept { return {handle_}; }
    Awaiter operator co_await() && noexcept { return {handle_}; }

private:
    void Reset() {
        if (handle_) handle_.destroy();
        handle_ = {};
    }
    Handle handle_;
};

// One started task: the root coroutine frame and its owner. Frames of awaited child tasks live inside
// the root frame, so destroying the record ends the whole chain.
struct TaskRecord {
    Task::Handle root;
    std::weak_ptr<const void> owner;
    bool hasOwner = false;
    // Further test of the owner: a destroyed component may still be referenced elsewhere.
    std::function<bool()> ownerAlive;
    ~TaskRecord() {
        if (root) root.destroy();
    }
    bool OwnerGone() const { return hasOwner && (owner.expired() || (ownerAlive && !ownerAlive())); }
};

namespace detail {
// Resumes `h` if its task is still wanted (implemented by the engine's scheduler).
void ResumeTask(const std::weak_ptr<TaskRecord>& record, std::coroutine_handle<> h);
void WaitNextFrame(std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h);
void WaitEndOfFrame(std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h);
void WaitSeconds(double seconds, std::weak_ptr<TaskRecord> record, std::coroutine_handle<> h);
}  // namespace detail

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) { detail::WaitNextFrame(h.promise().record, h); }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) { detail::WaitEndOfFrame(h.promise().record, h); }
    void await_resume() const noexcept {}
};

struct Seconds {
    double seconds = 0;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Task::Handle h) { detail::WaitSeconds(seconds, h.promise().record, h); }
    void await_resume() const noexcept {}
};

// A result that arrives later on the main thread. Producers call Complete on the main thread (or
// CompleteOnMainThread from any thread); consumers co_await it or register OnComplete.
template <class T>
class AsyncOp {
    struct State {
        bool done = false;
        std::optional<T> value;
        std::vector<std::function<void()>> continuations;
    };

public:
    AsyncOp() : state_(std::make_shared<State>()) {}

    bool done() const { return state_->done; }
    const T& value() const { return *state_->value; }

    void Complete(T value) const {
        if (state_->done) return;
        state_->value.emplace(std::move(value));
        state_->done = true;
        auto conts = std::move(state_->continuations);
        for (auto& c : conts) c();
    }
    void CompleteOnMainThread(T value) const;

    // Runs `fn` with the result once it is there (at once when it already is).
    void OnComplete(std::function<void(const T&)> fn) const {
        if (state_->done) {
            fn(*state_->value);
            return;
        }
        // Weak: an op that never completes must not keep itself (and what `fn` holds) alive.
        state_->continuations.push_back([w = std::weak_ptr<State>(state_), fn = std::move(fn)] {
            if (auto s = w.lock()) fn(*s->value);
        });
    }

    bool await_ready() const noexcept { return state_->done; }
    void await_suspend(Task::Handle h) const {
        state_->continuations.push_back([rec = h.promise().record, h] { detail::ResumeTask(rec, h); });
    }
    const T& await_resume() const { return *state_->value; }

private:
    std::shared_ptr<State> state_;
};

}  // namespace platform

#include "platform/engine/Dispatcher.h"

template <class T>
void platform::AsyncOp<T>::CompleteOnMainThread(T value) const {
    MainThreadDispatcher::Instance().Enqueue(
        [op = *this, v = std::move(value)]() mutable { op.Complete(std::move(v)); });
}
