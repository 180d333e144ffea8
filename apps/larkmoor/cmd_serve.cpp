// larkmoor serve: development servers, one sub-subcommand each, running until interrupted.
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>

#include "Commands.h"
#include "OptionHelpers.h"
#include "ServeUntilStopped.h"
#include "tools/GameEchoServer.h"
#include "tools/LoginServer.h"
#include "platform/fs/Files.h"
#include "tools/ServerLoop.h"
#include "tools/SprotoGameHandler.h"

namespace {

// Starts a server, says where it listens, and runs it until SIGINT or SIGTERM.
template <class Server, class Options>
void Serve(const Options& o) {
    Server server(o);
    ServeUntilStopped([&] { return server.Start(); },
                      [&](int port) {
                          // Prints the port Start() returned, not the one asked for, because a
                          // request for port 0 gets a free port chosen at bind time.
                          std::printf("listening on %s:%d\n", o.bind.c_str(), port);
                          // The process now waits for a signal, so without the flush a script
                          // reading this line through a pipe might not see the port until the
                          // server ends.
                          std::fflush(stdout);
                      },
                      [&] { server.Stop(); });
}

// Adds `serve login`, which has two modes: with --add-account it writes one account and returns,
// otherwise it runs the server. Errors of both modes are caught in the callback and give exit
// status 1.
void RegisterServeLogin(CLI::App& serve) {
    struct Args {
        int port = 0;
        std::string gate, accounts, bind = "127.0.0.1", timezone, addAccount;
        int idleMs = 10000;
    };
    auto args = std::make_shared<Args>();
    auto* cmd = serve.add_subcommand("login", "login server: challenge, key exchange, digest check, token, result");
    cmd->add_option("--port", args->port, "port to listen on (0: any free port, printed at start)");
    cmd->add_option("--gate", args->gate, "game gate HOST:PORT sent to admitted clients");
    cmd->add_option("--accounts", args->accounts, "accounts file; without it every account is admitted");
    cmd->add_option("--bind", args->bind, "address to listen on")->capture_default_str();
    cmd->add_option("--timezone", args->timezone, "time zone sent to clients (default: UTC offset in hours)");
    cmd->add_option("--idle-timeout", args->idleMs, "ms a client may stay silent before it is dropped")
        ->capture_default_str();
    cmd->add_option("--add-account", args->addAccount,
                    "add the account ID to --accounts, reading its credential from standard input, and exit");
    cmd->callback([args] {
        try {
            if (!args->addAccount.empty()) {
                if (args->accounts.empty()) throw std::runtime_error("--add-account needs --accounts FILE");
                // Reading the credential from standard input keeps it out of the command line,
                // where process listings and shell history would show it.
                std::string auth;
                std::getline(std::cin, auth);
                // getline drops the newline but not a carriage return before it, so a line ending
                // in CRLF would otherwise store a credential with an extra character.
                if (!auth.empty() && auth.back() == '\r') auth.pop_back();
                Net::LoginServer::AddAccount(args->accounts, args->addAccount, auth);
                std::fprintf(stderr, "larkmoor serve login: account %s added to %s\n", args->addAccount.c_str(),
                             args->accounts.c_str());
                return;
            }
            Net::LoginServerOptions o;
            // Checked here and not with required(), because --add-account works without a gate.
            // The same message covers a missing value and one that does not split into host and
            // port.
            if (args->gate.empty() || !Net::SplitHostPort(args->gate, o.gateHost, o.gatePort))
                throw std::runtime_error("--gate HOST:PORT is required");
            o.port = args->port;
            o.bind = args->bind;
            o.accountsFile = args->accounts;
            o.timeZone = args->timezone;
            o.idleTimeoutMs = args->idleMs;
            Serve<Net::LoginServer>(o);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "larkmoor serve login: %s\n", e.what());
            g_exitStatus = 1;
        }
    });
}

void RegisterServeGame(CLI::App& serve) {
    struct Args {
        int port = 0;
        std::string bind = "127.0.0.1";
        int stallMs = 5000;
        std::string schema, script;
        int idleSeconds = 300;
        double maxBufferedMb = 64;
        int handlerMs = Net::HandlerBudget::kDefaultMs;
        double handlerMb = double(Net::HandlerBudget::kDefaultBytes >> 20);
        size_t maxConnections = Net::GameEchoServerOptions{}.maxConnections;
    };
    auto args = std::make_shared<Args>();
    auto* cmd = serve.add_subcommand(
        "game", "game server that echoes every frame, or answers sproto requests with a Lua script");
    cmd->add_option("--port", args->port, "port to listen on (0: any free port, printed at start)");
    cmd->add_option("--bind", args->bind, "address to listen on")->capture_default_str();
    cmd->add_option("--stall-timeout", args->stallMs, "ms a begun frame may take before the client is dropped")
        ->capture_default_str();
    auto* schema =
        cmd->add_option("--schema", args->schema, "binary sproto schema (larkmoor sproto compile) of the requests");
    auto* script =
        cmd->add_option("--script", args->script,
                        "Lua file returning handlers by protocol name: function(request, session) return response end");
    schema->needs(script);
    script->needs(schema);
    cmd->add_option("--idle-seconds", args->idleSeconds, "seconds a client may send nothing before it is dropped")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    cmd->add_option("--max-buffered", args->maxBufferedMb,
                    "MB of unread echoes for all clients together; past it, a client over its share is dropped")
        ->capture_default_str()
        ->check(CLI::PositiveNumber);
    cmd->add_option("--handler-ms", args->handlerMs,
                    "ms one request may run in the script; past it the connection is dropped")
        ->capture_default_str()
        ->check(CLI::Range(1, 3'600'000));
    cmd->add_option("--handler-mb", args->handlerMb,
                    "MB the script's state of one connection may hold; past it the connection is dropped")
        ->capture_default_str()
        ->check(CLI::Range(1.0, 65536.0));
    cmd->add_option("--max-connections", args->maxConnections,
                    "connections served at once; more are closed as they come")
        ->capture_default_str()
        ->check(CLI::Range(size_t{1}, size_t{1} << 20));
    cmd->callback([args] {
        try {
            Net::GameEchoServerOptions o;
            if (!args->schema.empty()) {
                auto bytes = std::make_shared<const std::string>(platform::fs::ReadAll(args->schema));
                std::string scriptPath = args->script;
                Net::HandlerBudget budget;
                budget.time = std::chrono::milliseconds(args->handlerMs);
                budget.memoryBytes = static_cast<size_t>(args->handlerMb * 1024 * 1024);
                // A broken schema or script fails now, not per connection.
                Net::SprotoGameHandler check(*bytes, scriptPath, budget);
                // Each connection runs the script afresh in a Lua state of its own.
                o.handlerFactory = [bytes, scriptPath, budget](const std::atomic<bool>& stopping) {
                    Net::HandlerBudget b = budget;
                    b.stop = &stopping;
                    auto handler = std::make_shared<Net::SprotoGameHandler>(*bytes, scriptPath, b);
                    return Net::GameFrameHandler([handler](const std::string& body) { return handler->Handle(body); });
                };
            }
            o.maxConnections = args->maxConnections;
            o.stallTimeoutMs = args->stallMs;
            o.idleSeconds = args->idleSeconds;
            o.maxBuffered = static_cast<size_t>(args->maxBufferedMb * 1024 * 1024);
            o.port = args->port;
            o.bind = args->bind;
            Serve<Net::GameEchoServer>(o);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "larkmoor serve game: %s\n", e.what());
            g_exitStatus = 1;
        }
    });
}

}  // namespace

// Builds the `serve` group from its three servers. Exactly one must be named on the command line,
// and its callback then blocks until the server is stopped.
void RegisterServeCommand(CLI::App& app) {
    auto* serve = app.add_subcommand("serve", "development servers");
    serve->require_subcommand(1);
    RegisterServeUpdateCommand(*serve);
    RegisterServeLogin(*serve);
    RegisterServeGame(*serve);
}
