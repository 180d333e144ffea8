// Signal handling of the development servers' commands.
#include "ServeUntilStopped.h"

#include <pthread.h>
#include <signal.h>

void ServeUntilStopped(const std::function<int()>& start, const std::function<void(int)>& announce,
                       const std::function<void()>& stop) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // Writing to a connection the peer has closed then fails with EPIPE instead of ending the
    // process.
    signal(SIGPIPE, SIG_IGN);
    int port = start();
    announce(port);
    int sig = 0;
    // A signal that arrived during start() or announce() is still pending because it is blocked,
    // so this returns at once.
    sigwait(&set, &sig);
    stop();
}
