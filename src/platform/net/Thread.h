// Threads that can be told to stop, and sleeps that a stop request cuts short.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace platform::net {

// Sleeps `milliseconds` unless a stop is requested first; returns false when stopped.
bool SleepFor(std::stop_token token, int milliseconds);

// A worker thread with a stop request. Stop() asks the body to end and joins it; the body must watch
// its token (and whatever it blocks on must be woken by the caller, e.g. by closing a socket).
class StoppableThread {
public:
    StoppableThread() = default;
    explicit StoppableThread(std::function<void(std::stop_token)> body);
    ~StoppableThread() { Stop(); }
    StoppableThread(StoppableThread&&) noexcept = default;
    StoppableThread& operator=(StoppableThread&& other) noexcept {
        if (this != &other) {
            Stop();
            thread_ = std::move(other.thread_);
        }
        return *this;
    }

    // Requests a stop and waits for the body to end. Called from the thread itself it only detaches,
    // since a thread cannot wait for itself.
    void Stop();
    bool Joinable() const { return thread_.joinable(); }
    bool IsCurrent() const { return thread_.get_id() == std::this_thread::get_id(); }

private:
    std::jthread thread_;
};

}  // namespace platform::net
