// The main-thread dispatcher: work other threads hand to the main thread.
#include "platform/engine/Dispatcher.h"

#include <exception>
#include <string>

#include "platform/engine/EngineLog.h"

namespace platform {

MainThreadDispatcher::MainThreadDispatcher() : mainThread_(std::this_thread::get_id()) {}

MainThreadDispatcher& MainThreadDispatcher::Instance() {
    static MainThreadDispatcher dispatcher;
    return dispatcher;
}

void MainThreadDispatcher::Enqueue(std::function<void()> fn) {
    if (IsMainThread()) {
        fn();
        return;
    }
    std::lock_guard lock(mutex_);
    queue_.push_back(std::move(fn));
}

void MainThreadDispatcher::Drain() {
    std::vector<std::function<void()>> running;
    {
        std::lock_guard lock(mutex_);
        if (queue_.empty()) return;
        running.swap(queue_);
    }
    for (auto& fn : running) {
        // One failing item must not drop the ones queued after it.
        try {
            fn();
        } catch (const std::exception& e) {
            EngineLog::Uncaught(e);
        } catch (...) {
            EngineLog::Error("a queued main-thread call ended by an unknown exception");
        }
    }
}

size_t MainThreadDispatcher::Discard() {
    std::vector<std::function<void()>> dropped;
    {
        std::lock_guard lock(mutex_);
        dropped.swap(queue_);
    }
    // Destroyed outside the lock: what they hold may queue again.
    return dropped.size();
}

size_t MainThreadDispatcher::Pending() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

}  // namespace platform
