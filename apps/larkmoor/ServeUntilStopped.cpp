// Signal handling of the development servers' commands.
#include "ServeUntilStopped.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

namespace {
// A stop that takes longer waits on something that does not end (a script stuck in one library
// call): the process goes without it.
constexpr auto kStopBound = std::chrono::seconds(1);
}  // namespace

void ServeUntilStopped(const std::function<int()>& start, const std::function<void(int)>& announce,
                       const std::function<void()>& stop) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    signal(SIGPIPE, SIG_IGN);
    int port = start();
    announce(port);
    int sig = 0;
    sigwait(&set, &sig);
    std::mutex m;
    std::condition_variable cv;
    bool stopped = false;
    std::thread guard([&] {
        std::unique_lock lock(m);
        if (cv.wait_for(lock, kStopBound, [&] { return stopped; })) return;
        std::fprintf(stderr, "larkmoor serve: the server did not stop within 1 s of the signal; exiting without it\n");
        std::fflush(stderr);
        std::_Exit(0);
    });
    stop();
    {
        std::lock_guard lock(m);
        stopped = true;
    }
    cv.notify_one();
    guard.join();
}
