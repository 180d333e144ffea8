// The main-thread dispatcher: the one place where other threads hand work to the main thread.
#pragma once

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class MainThreadDispatcher {
public:
    MainThreadDispatcher();

    // From another thread: runs `fn` during the next frame's drain, in queue order.
    // On the main thread: runs `fn` at once.
    void Enqueue(std::function<void()> fn);

    // Runs what was queued before the call; called once per frame by the engine.
    void Drain();
    // Drops what is queued, unrun: the world it was queued for has ended (a development run's reload,
    // after Drain ran what still could). Returns how many were dropped.
    size_t Discard();

    bool IsMainThread() const { return std::this_thread::get_id() == mainThread_.load(std::memory_order_acquire); }
    size_t Pending() const;

    // The dispatcher of the running engine. Exists for the life of the process.
    static MainThreadDispatcher& Instance();

    // Makes the calling thread the main thread (the engine does this when it is created).
    void BindToCurrentThread() { mainThread_.store(std::this_thread::get_id(), std::memory_order_release); }

private:
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::atomic<std::thread::id> mainThread_;
};

}  // namespace platform
