// Development login server: the server side of the login handshake, for running the game locally
// and for the tests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "tools/ServerClock.h"

namespace Net {

struct LoginServerOptions {
    std::string bind = "127.0.0.1";
    int port = 0;
    std::string gateHost = "127.0.0.1";
    int gatePort = 0;
    std::string accountsFile;   // empty: every account is admitted
    std::string timeZone;       // empty: the server's UTC offset in hours
    int idleTimeoutMs = 10000;  // a client silent this long is dropped
    // After a wrong credential, the next check for the same address waits this long, doubled with
    // each further failure up to the maximum; other addresses do not wait.
    int failureDelayMs = 250;
    int maxFailureDelayMs = 10000;
    ServerClock clock;  // the clock the idle limit and those delays run on
    int threads = 2;
};

class LoginServer {
public:
    explicit LoginServer(LoginServerOptions options);
    ~LoginServer();
    LoginServer(const LoginServer&) = delete;
    LoginServer& operator=(const LoginServer&) = delete;

    // Loads the accounts, binds and starts serving; returns the bound port. Throws on failure.
    int Start();
    void Stop();
    int port() const;
    // Every log line (never a credential or a secret); stderr when unset. Set before Start.
    std::function<void(const std::string&)> log;

    // Appends an account to an accounts file (written atomically); the credential is stored only as
    // a salted PBKDF2 hash.
    static void AddAccount(const std::string& file, const std::string& openId, const std::string& auth);

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace Net
