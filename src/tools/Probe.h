// The probes of `larkmoor probe`: one login, or one framed exchange, against a server, for
// diagnosing it. They block the calling thread until the answer or their time is up.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "net/ByteStream.h"
#include "net/LoginTypes.h"

namespace tools {

struct LoginProbeOptions {
    std::string host;
    int port = 0;
    Net::LoginAuthReq req;
    int connectTimeoutMs = 3000;
    double resultWaitSeconds = 10;                   // after the connect
    std::function<void(Net::NetWorkState)> onState;  // each state as it comes (another thread)
};

struct LoginProbeResult {
    bool answered = false;  // a result line arrived
    int code = 0;
    Net::LoginAuthResp resp;
    Net::NetWorkState last = Net::NetWorkState::Closed;  // the last connection state seen
};

LoginProbeResult ProbeLogin(const LoginProbeOptions& options);

struct GameProbeOptions {
    std::string host;
    int port = 0;
    std::vector<Net::Bytes> frames;                  // frame bodies to send once connected
    double waitSeconds = 2;                          // for frames after sending
    size_t expectFrames = 0;                         // the wait ends once this many came (0: never)
    int connectTimeoutMs = 3000;                     // per attempt
    int retries = 0;                                 // attempts after the first
    std::function<void(const Net::Bytes&)> onFrame;  // each received body, on the calling thread
    std::function<void(const std::string&)> log;     // the socket's log lines
};

struct GameProbeResult {
    bool connected = false;
    std::string error;            // why the connection could not be made
    bool closedByServer = false;  // the server closed the connection before the wait ended
};

// Binds the main-thread dispatcher to the calling thread, on which the frames are delivered.
GameProbeResult ProbeGame(const GameProbeOptions& options);

}  // namespace tools
