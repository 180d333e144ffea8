// The probes against the development servers and against nothing: results, reasons, no guessing
// from log text.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <mutex>
#include <thread>

#include "net/Crypt.h"
#include "tools/GameEchoServer.h"
#include "tools/LoginServer.h"
#include "tools/Probe.h"

namespace {

// A loopback port with nothing listening on it (bound, then released).
int ClosedPort() {
    asio::io_context io;
    // Port 0 makes the system pick a free port, so no test depends on a fixed number being unused.
    asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    return a.local_endpoint().port();
}

}  // namespace

TEST(Probe, GameProbeGetsItsEchoesAndNamesWhyItCannotConnect) {
    Net::GameEchoServer echo{{}};
    echo.log = [](const std::string&) {};
    tools::GameProbeOptions o;
    o.host = "127.0.0.1";
    o.port = echo.Start();
    o.frames = {Net::Crypt::HexDecode("0102"), Net::Crypt::HexDecode("cafe")};
    // Longer than any test: the probe returns because both echoes are in.
    o.waitSeconds = 3600;
    o.expectFrames = 2;
    std::vector<std::string> got;
    o.onFrame = [&](const Net::Bytes& b) { got.push_back(Net::Crypt::HexEncode(b)); };
    auto r = tools::ProbeGame(o);
    EXPECT_TRUE(r.connected);
    EXPECT_TRUE(r.error.empty());
    EXPECT_FALSE(r.closedByServer);
    EXPECT_EQ(got, (std::vector<std::string>{"0102", "cafe"}));

    // A server that closes at once: the probe ends before its wait and says so.
    asio::io_context io;
    asio::ip::tcp::acceptor closer(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
    std::thread closing([&] {
        asio::ip::tcp::socket s(io);
        closer.accept(s);
        s.close();
    });
    tools::GameProbeOptions shut;
    shut.host = "127.0.0.1";
    shut.port = closer.local_endpoint().port();
    shut.waitSeconds = 3600;  // longer than any test: the probe returns only if it sees the close
    auto closedResult = tools::ProbeGame(shut);
    closing.join();
    EXPECT_TRUE(closedResult.connected);
    EXPECT_TRUE(closedResult.closedByServer);

    tools::GameProbeOptions none;
    none.host = "127.0.0.1";
    none.port = ClosedPort();
    none.connectTimeoutMs = 2000;
    auto refused = tools::ProbeGame(none);
    EXPECT_FALSE(refused.connected);
    EXPECT_NE(refused.error.find("refused"), std::string::npos) << refused.error;
}

TEST(Probe, LoginProbeReportsTheResultOrTheLastState) {
    Net::LoginServerOptions so;
    // The test does not connect to this port; it only has to come back in the login response.
    so.gatePort = 7001;
    Net::LoginServer server(so);
    server.log = [](const std::string&) {};
    tools::LoginProbeOptions o;
    o.host = "127.0.0.1";
    o.port = server.Start();
    o.req.openId = "probe";
    std::vector<Net::NetWorkState> states;
    // Guards states in the callback and in the check below, so onState may run on another thread.
    std::mutex m;
    o.onState = [&](Net::NetWorkState s) {
        std::lock_guard lock(m);
        states.push_back(s);
    };
    auto r = tools::ProbeLogin(o);
    // Stops here without an answer, since code and resp would then have nothing to say.
    ASSERT_TRUE(r.answered);
    EXPECT_EQ(r.code, 200);
    EXPECT_EQ(r.resp.port, 7001);
    EXPECT_FALSE(r.resp.secret.empty());
    {
        std::lock_guard lock(m);
        EXPECT_NE(std::find(states.begin(), states.end(), Net::NetWorkState::Connected), states.end());
    }

    tools::LoginProbeOptions none;
    none.host = "127.0.0.1";
    none.port = ClosedPort();
    none.connectTimeoutMs = 2000;
    none.resultWaitSeconds = 10;
    auto refused = tools::ProbeLogin(none);
    EXPECT_FALSE(refused.answered);
    // Either final state is accepted, so the test does not depend on how quickly the system
    // reports a closed port.
    EXPECT_TRUE(refused.last == Net::NetWorkState::Error || refused.last == Net::NetWorkState::Timeout)
        << Net::ToString(refused.last);
}
