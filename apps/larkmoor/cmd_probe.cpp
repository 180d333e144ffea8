// larkmoor probe: one login, or one framed exchange, against a server, for diagnosing it.
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Commands.h"
#include "OptionHelpers.h"
#include "net/Crypt.h"
#include "net/LoginClient.h"
#include "net/TcpClientSocket.h"
#include "platform/engine/Dispatcher.h"
#include "tools/ServerLoop.h"

namespace {

void RegisterProbeLogin(CLI::App& probe) {
    struct Args {
        std::string target;
        Net::LoginAuthReq req;
        int timeoutMs = 3000;
        double resultWait = 10;
    };
    auto args = std::make_shared<Args>();
    auto* cmd = probe.add_subcommand("login", "run one login and print the status code and the result fields");
    cmd->add_option("target", args->target, "login server HOST:PORT")->required();
    cmd->add_option("--open-id", args->req.openId)->capture_default_str();
    cmd->add_option("--auth", args->req.auth,
                    std::string("credential (default: the ") + Net::LoginAuthReq::kAuthSetting + " setting)");
    cmd->add_option("--platform", args->req.platform)->capture_default_str();
    cmd->add_option("--app-id", args->req.appId)->capture_default_str();
    cmd->add_option("--server-id", args->req.serverId)->capture_default_str();
    cmd->add_option("--protocol", args->req.protocol)->capture_default_str();
    cmd->add_option("--user-data", args->req.userData)->capture_default_str();
    cmd->add_option("--timeout", args->timeoutMs, "connect wait in ms")->capture_default_str();
    cmd->add_option("--result-wait", args->resultWait, "seconds to wait for the result after connecting")
        ->capture_default_str();
    cmd->callback([args] {
        std::string host;
        int port = 0;
        if (!Net::SplitHostPort(args->target, host, port)) {
            std::fprintf(stderr, "larkmoor probe login: target must be HOST:PORT\n");
            g_exitStatus = 2;
            return;
        }
        std::mutex m;
        std::condition_variable cv;
        bool haveResult = false, ended = false;
        int code = 0;
        Net::LoginAuthResp resp;
        Net::NetWorkState last = Net::NetWorkState::Closed;
        auto client = Net::LoginClient::Create({});
        client->_timeoutMSec = args->timeoutMs;
        client->stateObserver = [&](Net::NetWorkState s) {
            std::lock_guard lock(m);
            last = s;
            std::printf("state: %s\n", Net::ToString(s));
            std::fflush(stdout);
            if (s == Net::NetWorkState::Error || s == Net::NetWorkState::Timeout || s == Net::NetWorkState::Disconnected)
                ended = true;
            cv.notify_all();
        };
        client->Connect(host, port, args->req, [&](int c, const Net::LoginAuthResp& r) {
            std::lock_guard lock(m);
            code = c;
            resp = r;
            haveResult = true;
            cv.notify_all();
        });
        {
            std::unique_lock lock(m);
            cv.wait_for(lock, std::chrono::duration<double>(args->resultWait), [&] { return haveResult || ended; });
        }
        client->Dispose();
        std::lock_guard lock(m);
        if (!haveResult) {
            if (last == Net::NetWorkState::Connected || last == Net::NetWorkState::Disconnected)
                std::fprintf(stderr, "larkmoor probe login: %s gave no login result (%s)\n", args->target.c_str(),
                             Net::ToString(last));
            else
                std::fprintf(stderr, "larkmoor probe login: cannot reach %s (%s)\n", args->target.c_str(),
                             Net::ToString(last));
            g_exitStatus = 1;
            return;
        }
        std::printf("code: %d\n", code);
        if (code == 200) {
            std::printf("gate: %s\nport: %d\nuid: %s\n", resp.gate.c_str(), resp.port, resp.uid.c_str());
            // The game connection's secret is shown only by its length.
            std::printf("secret: %s (%zu characters)\n", std::string(8, '*').c_str(), resp.secret.size());
            std::printf("subid: %s\nservertimezone: %s\n", resp.subid.c_str(), resp.servertimezone.c_str());
        } else {
            std::fprintf(stderr, "larkmoor probe login: login failed with status %d\n", code);
            g_exitStatus = 1;
        }
    });
}

void RegisterProbeGame(CLI::App& probe) {
    struct Args {
        std::string target;
        std::vector<std::string> send;
        double wait = 2;
        int timeoutMs = 3000;
        int retries = 0;
        bool verbose = false;
    };
    auto args = std::make_shared<Args>();
    auto* cmd = probe.add_subcommand("game", "send frames and print every frame received, as hex");
    cmd->add_option("target", args->target, "game server HOST:PORT")->required();
    cmd->add_option("--send", args->send, "frame body as hex (repeatable)");
    cmd->add_option("--wait", args->wait, "seconds to wait for frames after sending")->capture_default_str();
    cmd->add_option("--timeout", args->timeoutMs, "connect wait per attempt in ms")->capture_default_str();
    cmd->add_option("--retries", args->retries, "connect attempts after the first")->capture_default_str();
    cmd->add_flag("--verbose", args->verbose, "print the socket's log lines to standard error");
    cmd->callback([args] {
        std::string host;
        int port = 0;
        if (!Net::SplitHostPort(args->target, host, port)) {
            std::fprintf(stderr, "larkmoor probe game: target must be HOST:PORT\n");
            g_exitStatus = 2;
            return;
        }
        std::vector<Net::Bytes> frames;
        try {
            for (auto& h : args->send) {
                if (h.size() % 2) throw Net::FormatError("odd number of hex digits in " + h);
                frames.push_back(Net::Crypt::HexDecode(h));
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "larkmoor probe game: %s\n", e.what());
            g_exitStatus = 2;
            return;
        }
        signal(SIGPIPE, SIG_IGN);
        auto& dispatcher = platform::MainThreadDispatcher::Instance();
        dispatcher.BindToCurrentThread();
        std::atomic<int> connected{0};  // 0 waiting, 1 up, -1 gave up
        std::atomic<bool> closed{false};
        std::mutex errMutex;
        std::string lastError;
        auto socket = Net::TcpClientSocket::Create();
        socket->_timeoutMSec = args->timeoutMs;
        socket->maxReconnects = args->retries;
        bool verbose = args->verbose;
        socket->Register(
            [&](Net::TcpClientSocket* s) {
                if (s) connected = 1;
            },
            [&](Net::TcpClientSocket*) {
                closed = true;
                if (connected == 0) connected = -1;
            },
            [](Net::TcpClientSocket*, const Net::Bytes& body, int) {
                std::printf("%s\n", Net::Crypt::HexEncode(body).c_str());
                std::fflush(stdout);
            },
            [&, verbose](const std::string& line) {
                if (verbose) std::fprintf(stderr, "%s\n", line.c_str());
                // The first failed attempt says why (refused, no such host); later lines only repeat it.
                auto at = line.find("op=,error=");
                if (at != std::string::npos) {
                    std::lock_guard lock(errMutex);
                    if (lastError.empty()) lastError = line.substr(at + 10);
                }
            });
        std::thread connector([&] { socket->Connect(host, port); });
        while (connected == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (connected < 0) {
            connector.join();
            std::lock_guard lock(errMutex);
            std::fprintf(stderr, "larkmoor probe game: cannot reach %s: %s\n", args->target.c_str(),
                         lastError.empty() ? "no connection" : lastError.c_str());
            g_exitStatus = 1;
            return;
        }
        for (auto& f : frames) socket->Send(f.data(), static_cast<int>(f.size()));
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(args->wait);
        while (std::chrono::steady_clock::now() < end) {
            socket->Dispatch(64);
            if (closed && socket->PendingFrames() == 0) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        socket->Dispatch(1 << 20);
        if (closed) std::fprintf(stderr, "larkmoor probe game: the server closed the connection\n");
        socket->Abort();
        connector.join();
    });
}

}  // namespace

void RegisterProbeCommand(CLI::App& app) {
    auto* probe = app.add_subcommand("probe", "diagnose a login or game server");
    probe->require_subcommand(1);
    RegisterProbeLogin(*probe);
    RegisterProbeGame(*probe);
}
