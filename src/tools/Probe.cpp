// The login and game probes: one client each, waited on with condition variables, never by polling.
#include "tools/Probe.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "net/LoginClient.h"
#include "net/TcpClientSocket.h"
#include "platform/engine/Dispatcher.h"

namespace tools {

// The callbacks capture this function's locals by reference and may run on another thread.
// Everything they share with the waiting caller is guarded by m, and the client must be disposed
// of before the locals go away.
LoginProbeResult ProbeLogin(const LoginProbeOptions& o) {
    std::mutex m;
    std::condition_variable cv;
    bool ended = false;
    LoginProbeResult result;
    auto client = Net::LoginClient::Create({});
    client->_timeoutMSec = o.connectTimeoutMs;
    client->stateObserver = [&](Net::NetWorkState s) {
        // Called before the lock is taken, so a slow observer does not hold up the other users of
        // m.
        if (o.onState) o.onState(s);
        std::lock_guard lock(m);
        result.last = s;
        // These states end the wait even without an answer. The caller then sees answered still
        // false and the latest state in last.
        if (s == Net::NetWorkState::Error || s == Net::NetWorkState::Timeout || s == Net::NetWorkState::Disconnected)
            ended = true;
        cv.notify_all();
    };
    client->Connect(o.host, o.port, o.req, [&](int code, const Net::LoginAuthResp& r) {
        std::lock_guard lock(m);
        result.code = code;
        result.resp = r;
        result.answered = true;
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        // The predicate is tested before sleeping, so an answer that came during Connect is not
        // missed. When the time runs out the result is returned as it stands.
        cv.wait_for(lock, std::chrono::duration<double>(o.resultWaitSeconds), [&] { return result.answered || ended; });
    }
    // After Dispose no callback runs any more, so the result is read without racing them.
    client->Dispose();
    std::lock_guard lock(m);
    return result;
}

GameProbeResult ProbeGame(const GameProbeOptions& o) {
    auto& dispatcher = platform::MainThreadDispatcher::Instance();
    dispatcher.BindToCurrentThread();
    std::mutex m;
    std::condition_variable cv;
    enum { Waiting, Up, GaveUp } connection = Waiting;
    bool closed = false, framesWaiting = false;
    size_t received = 0;  // counted on this thread, where frames are dispatched
    GameProbeResult result;
    auto socket = Net::TcpClientSocket::Create();
    socket->_timeoutMSec = o.connectTimeoutMs;
    socket->maxReconnects = o.retries;
    socket->Register(
        [&](Net::TcpClientSocket* s) {
            std::lock_guard lock(m);
            if (s) connection = Up;
            cv.notify_all();
        },
        [&](Net::TcpClientSocket*) {
            std::lock_guard lock(m);
            closed = true;
            cv.notify_all();
        },
        [&](Net::TcpClientSocket*, const Net::Bytes& body, int) {
            ++received;
            if (o.onFrame) o.onFrame(body);
        },
        o.log);
    socket->SetFrameListener([&] {
        std::lock_guard lock(m);
        framesWaiting = true;
        cv.notify_all();
    });
    // Connect blocks through its attempts and retries; it returns once connected or given up.
    std::thread connector([&] {
        socket->Connect(o.host, o.port);
        std::lock_guard lock(m);
        if (connection == Waiting) connection = GaveUp;
        cv.notify_all();
    });
    {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return connection != Waiting; });
    }
    if (connection != Up) {
        connector.join();
        result.error = socket->LastError();
        socket->Abort();
        return result;
    }
    result.connected = true;
    for (auto& f : o.frames) socket->Send(f.data(), static_cast<int>(f.size()));
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(o.waitSeconds);
    while (true) {
        {
            std::unique_lock lock(m);
            cv.wait_until(lock, end, [&] { return framesWaiting || closed; });
            framesWaiting = false;
        }
        socket->Dispatch(1 << 20);
        if (o.expectFrames > 0 && received >= o.expectFrames) break;
        std::lock_guard lock(m);
        if ((closed && socket->PendingFrames() == 0) || std::chrono::steady_clock::now() >= end) break;
    }
    socket->Dispatch(1 << 20);
    {
        std::lock_guard lock(m);
        result.closedByServer = closed;
    }
    socket->Abort();
    connector.join();
    return result;
}

}  // namespace tools
