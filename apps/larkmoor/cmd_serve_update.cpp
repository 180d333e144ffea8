// larkmoor serve update DIR --port P: a static update server for development.
#include <cstdio>
#include <filesystem>
#include <memory>

#include "Commands.h"
#include "ServeUntilStopped.h"
#include "tools/UpdateServer.h"

void RegisterServeUpdateCommand(CLI::App& serve) {
    auto* cmd = serve.add_subcommand("update", "serve a packed folder as an update server");
    auto o = std::make_shared<tools::UpdateServerOptions>();
    // Set before --port is added, so that the help text shows 8080 as the default.
    o->port = 8080;
    auto deadline = std::make_shared<double>(10);
    cmd->add_option("dir", o->root, "folder to serve (the packer's output)")->required();
    cmd->add_option("--port", o->port, "port to listen on (0: any free port)")->capture_default_str();
    cmd->add_option("--host", o->bind, "address to listen on")->capture_default_str();
    cmd->add_option("--request-seconds", *deadline, "seconds a request may take to arrive whole")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    cmd->callback([o, deadline] {
        // Refuses a missing folder or a plain file before binding the port, so a mistyped path
        // shows up at start and not as failed requests later.
        if (!std::filesystem::is_directory(o->root)) {
            std::fprintf(stderr, "larkmoor serve update: not a folder: %s\n", o->root.c_str());
            g_exitStatus = 1;
            return;
        }
        // The option is in seconds and may be fractional, while the server takes whole
        // milliseconds: 10 becomes 10000 and 2.5 becomes 2500.
        o->requestDeadlineMs = static_cast<int>(*deadline * 1000);
        try {
            // Log lines go to standard error, which keeps standard output to the single line that
            // says where the server listens.
            tools::UpdateServer server(*o, [](const std::string& line) {
                std::fprintf(stderr, "%s\n", line.c_str());
                std::fflush(stderr);
            });
            ServeUntilStopped([&] { return server.Start(); },
                              [&](int port) {
                                  // Uses the port returned by Start(), since o->port may be 0. The
                                  // flush lets a waiting script read the address while the server
                                  // runs.
                                  std::printf("serving %s on http://%s:%d\n", o->root.c_str(), o->bind.c_str(), port);
                                  std::fflush(stdout);
                              },
                              [&] { server.Stop(); });
        } catch (const std::exception& e) {
            // Reached when the server cannot be constructed or started; a stop by signal leaves
            // the exit status untouched.
            std::fprintf(stderr, "larkmoor serve update: %s\n", e.what());
            g_exitStatus = 1;
        }
    });
}
