// larkmoor serve update DIR --port P: a static update server for development.
#include <pthread.h>
#include <signal.h>

#include <cstdio>
#include <filesystem>
#include <thread>

#include "Commands.h"
#include "tools/UpdateServer.h"

void RegisterServeUpdateCommand(CLI::App& serve) {
    auto* cmd = serve.add_subcommand("update", "serve a packed folder as an update server");
    auto dir = std::make_shared<std::string>();
    auto host = std::make_shared<std::string>("127.0.0.1");
    auto port = std::make_shared<int>(8080);
    cmd->add_option("dir", *dir, "folder to serve (the packer's output)")->required();
    cmd->add_option("--port", *port, "port to listen on (0: any free port)");
    cmd->add_option("--host", *host, "address to listen on");
    cmd->callback([dir, host, port] {
        if (!std::filesystem::is_directory(*dir)) {
            std::fprintf(stderr, "larkmoor serve update: not a folder: %s\n", dir->c_str());
            g_exitStatus = 1;
            return;
        }
        // Interrupts are taken by a thread of ours, which stops the server cleanly.
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGINT);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, nullptr);
        tools::UpdateServer server(*dir, [](const std::string& line) {
            std::fprintf(stderr, "%s\n", line.c_str());
            std::fflush(stderr);
        });
        std::thread waiter([&server, set] {
            int sig = 0;
            sigwait(&set, &sig);
            server.Stop();
        });
        try {
            server.Serve(*host, *port, [&](int bound) {
                std::printf("serving %s on http://%s:%d\n", dir->c_str(), host->c_str(), bound);
                std::fflush(stdout);
            });
        } catch (const std::exception& e) {
            std::fprintf(stderr, "larkmoor serve update: %s\n", e.what());
            g_exitStatus = 1;
            // Wakes the thread waiting for SIGTERM/SIGINT in sigwait; it ends itself.
            pthread_kill(waiter.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
        }
        waiter.join();
    });
}
