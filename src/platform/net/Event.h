// Events that threads wait on: a manual-reset event with a timed wait, and a wake-up signal.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform::net {

// Stays set until Reset; every waiter sees it.
class ManualResetEvent {
public:
    explicit ManualResetEvent(bool initiallySet = false) : set_(initiallySet) {}

    void Set() {
        {
            std::lock_guard lock(mutex_);
            set_ = true;
        }
        cv_.notify_all();
    }
    void Reset() {
        std::lock_guard lock(mutex_);
        set_ = false;
    }
    // True when the event was set before `milliseconds` passed.
    bool Wait(int milliseconds) {
        std::unique_lock lock(mutex_);
        return cv_.wait_for(lock, std::chrono::milliseconds(milliseconds < 0 ? 0 : milliseconds),
                            [this] { return set_; });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable cv_;
    bool set_;
};

// A wake-up for a worker that sleeps until something happens: Notify marks it, Wait consumes the
// mark (so a notification sent while the worker was busy is never lost).
class WakeSignal {
public:
    void Notify() {
        {
            std::lock_guard lock(mutex_);
            pending_ = true;
        }
        cv_.notify_all();
    }
    // Returns when notified or after `milliseconds`; true when notified.
    bool Wait(int milliseconds) {
        std::unique_lock lock(mutex_);
        bool woken = cv_.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return pending_; });
        pending_ = false;
        return woken;
    }

private:
    std::mutex mutex_;
    std::condition_variable cv_;
    bool pending_ = false;
};

}  // namespace platform::net
