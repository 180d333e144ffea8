// Stoppable threads and sleeps that a stop request cuts short.
#include "platform/net/Thread.h"

#include <chrono>

namespace platform::net {

bool SleepFor(std::stop_token token, int milliseconds) {
    if (milliseconds <= 0) return !token.stop_requested();
    std::mutex m;
    std::condition_variable_any cv;
    std::unique_lock lock(m);
    // The predicate is never true, so spurious wake-ups go back to sleep and only the timeout or a
    // stop ends the wait.
    cv.wait_for(lock, token, std::chrono::milliseconds(milliseconds), [] { return false; });
    return !token.stop_requested();
}

StoppableThread::StoppableThread(std::function<void(std::stop_token)> body)
    : thread_([body = std::move(body)](std::stop_token token) { body(token); }) {}

void StoppableThread::Stop() {
    if (!thread_.joinable()) return;
    thread_.request_stop();
    if (IsCurrent())
        thread_.detach();
    else
        thread_.join();
}

}  // namespace platform::net
