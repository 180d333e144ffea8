// larkmoor probe: one login, or one framed exchange, against a server, for diagnosing it.
#include <signal.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Commands.h"
#include "net/Crypt.h"
#include "tools/Probe.h"
#include "tools/ServerLoop.h"

namespace {

// Adds `probe login`. The exit status separates the outcomes: 2 for a target that does not parse,
// 1 when no result came or the server refused the login, and untouched when the result code is
// 200.
void RegisterProbeLogin(CLI::App& probe) {
    struct Args {
        std::string target;
        tools::LoginProbeOptions o;
    };
    auto args = std::make_shared<Args>();
    // The options below bind to fields inside the shared Args, so the callback must capture args
    // by value: that copy keeps the fields alive once this function has returned.
    auto& o = args->o;
    auto* cmd = probe.add_subcommand("login", "run one login and print the status code and the result fields");
    cmd->add_option("target", args->target, "login server HOST:PORT")->required();
    cmd->add_option("--open-id", o.req.openId)->capture_default_str();
    // Registered without capture_default_str, unlike its neighbours; the help text names the
    // setting that supplies the credential instead of printing a value.
    cmd->add_option("--auth", o.req.auth,
                    std::string("credential (default: the ") + Net::LoginAuthReq::kAuthSetting + " setting)");
    cmd->add_option("--platform", o.req.platform)->capture_default_str();
    cmd->add_option("--app-id", o.req.appId)->capture_default_str();
    cmd->add_option("--server-id", o.req.serverId)->capture_default_str();
    cmd->add_option("--protocol", o.req.protocol)->capture_default_str();
    cmd->add_option("--user-data", o.req.userData)->capture_default_str();
    cmd->add_option("--timeout", o.connectTimeoutMs, "connect wait in ms")->capture_default_str();
    cmd->add_option("--result-wait", o.resultWaitSeconds, "seconds to wait for the result after connecting")
        ->capture_default_str();
    cmd->callback([args] {
        auto& o = args->o;
        if (!Net::SplitHostPort(args->target, o.host, o.port)) {
            std::fprintf(stderr, "larkmoor probe login: target must be HOST:PORT\n");
            g_exitStatus = 2;
            return;
        }
        // States are printed as they change. The flush makes them visible at once even when
        // standard output is a pipe, which is usually fully buffered.
        o.onState = [](Net::NetWorkState s) {
            std::printf("state: %s\n", Net::ToString(s));
            std::fflush(stdout);
        };
        const tools::LoginProbeResult r = tools::ProbeLogin(o);
        if (!r.answered) {
            // The last state tells two failures apart: ending in Connected or Disconnected means
            // that a connection had been made but no result followed, and any other state is
            // reported as an unreachable server.
            const bool reached = r.last == Net::NetWorkState::Connected || r.last == Net::NetWorkState::Disconnected;
            std::fprintf(stderr, "larkmoor probe login: %s %s (%s)\n",
                         reached ? "no login result from" : "cannot reach", args->target.c_str(),
                         Net::ToString(r.last));
            g_exitStatus = 1;
            return;
        }
        std::printf("code: %d\n", r.code);
        // The server's answer can still be a refusal: any code but 200 prints the code on standard
        // output, then the failure on standard error, and sets status 1.
        if (r.code == 200) {
            std::printf("gate: %s\nport: %d\nuid: %s\n", r.resp.gate.c_str(), r.resp.port, r.resp.uid.c_str());
            // The game connection's secret is shown only by its length.
            std::printf("secret: %s (%zu characters)\n", std::string(8, '*').c_str(), r.resp.secret.size());
            std::printf("subid: %s\nservertimezone: %s\n", r.resp.subid.c_str(), r.resp.servertimezone.c_str());
        } else {
            std::fprintf(stderr, "larkmoor probe login: login failed with status %d\n", r.code);
            g_exitStatus = 1;
        }
    });
}

void RegisterProbeGame(CLI::App& probe) {
    struct Args {
        std::string target;
        std::vector<std::string> send;
        bool verbose = false;
        tools::GameProbeOptions o;
    };
    auto args = std::make_shared<Args>();
    auto& o = args->o;
    auto* cmd = probe.add_subcommand("game", "send frames and print every frame received, as hex");
    cmd->add_option("target", args->target, "game server HOST:PORT")->required();
    cmd->add_option("--send", args->send, "frame body as hex (repeatable)");
    cmd->add_option("--wait", o.waitSeconds, "seconds to wait for frames after sending")->capture_default_str();
    cmd->add_option("--expect", o.expectFrames, "stop waiting once this many frames have come (0: wait it out)")
        ->capture_default_str();
    cmd->add_option("--timeout", o.connectTimeoutMs, "connect wait per attempt in ms")->capture_default_str();
    cmd->add_option("--retries", o.retries, "connect attempts after the first")->capture_default_str();
    cmd->add_flag("--verbose", args->verbose, "print the socket's log lines to standard error");
    cmd->callback([args] {
        auto& o = args->o;
        if (!Net::SplitHostPort(args->target, o.host, o.port)) {
            std::fprintf(stderr, "larkmoor probe game: target must be HOST:PORT\n");
            g_exitStatus = 2;
            return;
        }
        try {
            for (auto& h : args->send) {
                if (h.size() % 2) throw Net::FormatError("odd number of hex digits in " + h);
                o.frames.push_back(Net::Crypt::HexDecode(h));
            }
        } catch (const std::exception& e) {
            std::fprintf(stderr, "larkmoor probe game: %s\n", e.what());
            g_exitStatus = 2;
            return;
        }
        signal(SIGPIPE, SIG_IGN);
        if (args->verbose) o.log = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
        o.onFrame = [](const Net::Bytes& body) {
            std::printf("%s\n", Net::Crypt::HexEncode(body).c_str());
            std::fflush(stdout);
        };
        const tools::GameProbeResult r = tools::ProbeGame(o);
        if (!r.connected) {
            std::fprintf(stderr, "larkmoor probe game: cannot reach %s: %s\n", args->target.c_str(),
                         r.error.empty() ? "no connection" : r.error.c_str());
            g_exitStatus = 1;
            return;
        }
        if (r.closedByServer) std::fprintf(stderr, "larkmoor probe game: the server closed the connection\n");
    });
}

}  // namespace

// require_subcommand(1) makes a bare `larkmoor probe` a parse error, so one of the two probes has
// to be named.
void RegisterProbeCommand(CLI::App& app) {
    auto* probe = app.add_subcommand("probe", "diagnose a login or game server");
    probe->require_subcommand(1);
    RegisterProbeLogin(*probe);
    RegisterProbeGame(*probe);
}
