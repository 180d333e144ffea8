// The network manager: main-thread notifications, login then game, closes and disposes.
#include <gtest/gtest.h>

#include <atomic>

#include "NetTestSupport.h"
#include "net/Crypt.h"
#include "net/NetManager.h"
#include "tools/GameEchoServer.h"
#include "tools/LoginServer.h"

using Net::Bytes;
using Net::ConnectState;
using Net::NetManager;
using Net::NetWorkState;
using nettest::WaitUntil;

namespace {

class NetManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::MainThreadDispatcher::Instance().BindToCurrentThread();
        echo.log = [](const std::string&) {};
        echoPort = echo.Start();
    }
    Net::GameEchoServer echo{{}};
    int echoPort = 0;
};

bool OnMain() { return platform::MainThreadDispatcher::Instance().IsMainThread(); }

}  // namespace

TEST_F(NetManagerTest, ScriptCallsReachListenersAtOnceOnTheMainThread) {
    std::vector<NetWorkState> states;
    auto m = NetManager::Create([&](NetWorkState s) { states.push_back(s); });
    m->NetWorkStateChanged(NetWorkState::Timeout);
    EXPECT_EQ(states, std::vector<NetWorkState>{NetWorkState::Timeout});
    std::vector<Bytes> msgs;
    m->ConnectGameServer("127.0.0.1", nettest::ClosedPort(), nullptr, [&](const Bytes& b) { msgs.push_back(b); });
    m->ProcessGameMsg(Bytes{1});
    EXPECT_EQ(msgs.size(), 1u);
    m->DisposeGameConnect();  // the connect thread is waiting out its 10 s: this must not wait for it
    EXPECT_THROW(m->SendRequest(Bytes{1}), std::runtime_error);
    m->Dispose();
}

TEST_F(NetManagerTest, LoginThenGameEndToEnd) {
    nettest::DevServers servers(echoPort);
    const int loginPort = servers.loginPort;

    std::vector<NetWorkState> states;
    std::vector<std::pair<int, Net::LoginAuthResp>> results;
    std::vector<bool> status;
    std::vector<Bytes> msgs;
    std::atomic<bool> offMain{false};
    auto m = NetManager::Create([&](NetWorkState s) {
        offMain = offMain || !OnMain();
        states.push_back(s);
    });
    m->ConnectLoginServer("127.0.0.1", loginPort, {}, [&](int code, const Net::LoginAuthResp& r) {
        offMain = offMain || !OnMain();
        results.emplace_back(code, r);
    });
    ASSERT_TRUE(
        WaitUntil([&] { return !results.empty() && !states.empty() && states.back() == NetWorkState::Disconnected; }));
    EXPECT_EQ(states, (std::vector<NetWorkState>{NetWorkState::Connecting, NetWorkState::Connected,
                                                 NetWorkState::Disconnected}));
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].first, 200);
    EXPECT_FALSE(m->IsNetConnected());  // the login connection does not count
    m->DisposeLoginConnect();

    const auto& resp = results[0].second;
    m->ConnectGameServer(
        resp.gate, resp.port,
        [&](bool up) {
            offMain = offMain || !OnMain();
            status.push_back(up);
        },
        [&](const Bytes& b) {
            offMain = offMain || !OnMain();
            // The status comes before the first message.
            EXPECT_EQ(status, std::vector<bool>{true});
            msgs.push_back(b);
        });
    ASSERT_TRUE(WaitUntil([&] { return m->IsNetConnected() && !status.empty(); }));
    EXPECT_EQ(m->connectState(), ConnectState::ConnectedGame);
    for (int i = 0; i < 30; ++i) m->SendRequest(Bytes(static_cast<size_t>(i), static_cast<uint8_t>(i)));
    ASSERT_TRUE(WaitUntil([&] { return msgs.size() == 30; }));
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(msgs[static_cast<size_t>(i)], Bytes(static_cast<size_t>(i), static_cast<uint8_t>(i)));

    // Disposing while connected reports the close at once, on the main thread.
    m->DisposeGameConnect();
    EXPECT_EQ(status, (std::vector<bool>{true, false}));
    EXPECT_EQ(m->connectState(), ConnectState::Disconnect);
    EXPECT_FALSE(m->IsNetConnected());
    m->Dispose();
    EXPECT_FALSE(offMain.load());
}

TEST_F(NetManagerTest, ServerCloseReportsFalseOnce) {
    std::vector<bool> status;
    auto m = NetManager::Create(nullptr);
    {
        auto server = std::make_unique<Net::GameEchoServer>(Net::GameEchoServerOptions{});
        server->log = [](const std::string&) {};
        int port = server->Start();
        m->ConnectGameServer(
            "127.0.0.1", port, [&](bool up) { status.push_back(up); }, nullptr);
        ASSERT_TRUE(WaitUntil([&] { return status.size() == 1; }));
    }  // the server goes away
    ASSERT_TRUE(WaitUntil([&] { return status.size() == 2; }));
    EXPECT_EQ(status, (std::vector<bool>{true, false}));
    EXPECT_EQ(m->connectState(), ConnectState::Disconnect);
    m->DisposeGameConnect();
    EXPECT_EQ(status.size(), 2u);
}

TEST_F(NetManagerTest, DroppingTheManagerWithTrafficInFlightIsSafe) {
    // Frames queued on the dispatcher, callbacks pending on socket threads: none may reach a
    // manager or a listener that is gone.
    std::atomic<int> calls{0};
    for (int round = 0; round < 3; ++round) {
        auto m = NetManager::Create([&](NetWorkState) { ++calls; });
        bool up = false;
        m->ConnectGameServer(
            "127.0.0.1", echoPort, [&](bool u) { up = u; }, [&](const Bytes&) { ++calls; });
        ASSERT_TRUE(WaitUntil([&] { return up; }));
        for (int i = 0; i < 20; ++i) m->SendRequest(Bytes(100, 1));
        ASSERT_TRUE(WaitUntil([&] { return calls > 0; }));  // echoes are arriving
        m.reset();                                          // not disposed by hand: the destructor does it
        int before = calls;
        for (int i = 0; i < 20; ++i) {
            platform::MainThreadDispatcher::Instance().Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        EXPECT_EQ(calls.load(), before);
    }
}

TEST_F(NetManagerTest, GameMessagesBeforeTheStatusWaitForIt) {
    // A server that sends three frames the moment it accepts.
    nettest::Peer peer;
    std::vector<std::string> order;
    auto m = NetManager::Create(nullptr);
    m->ConnectGameServer(
        "127.0.0.1", peer.port(), [&](bool up) { order.push_back(up ? "up" : "down"); },
        [&](const Bytes& b) { order.push_back(std::string(b.begin(), b.end())); });
    peer.Accept();
    peer.Write(
        std::string("\x00\x01"
                    "a"
                    "\x00\x01"
                    "b"
                    "\x00\x01"
                    "c",
                    9));
    ASSERT_TRUE(WaitUntil([&] { return order.size() == 4; }));
    EXPECT_EQ(order, (std::vector<std::string>{"up", "a", "b", "c"}));
    m->Dispose();
    EXPECT_EQ(order.back(), "down");
}

TEST_F(NetManagerTest, AReconnectFromTheCloseListenerSurvivesTheDispose) {
    std::vector<bool> status;
    auto m = NetManager::Create(nullptr);
    NetManager* raw = m.get();
    std::function<void(bool)> onStatus = [&](bool up) {
        status.push_back(up);
        if (up || status.size() != 2) return;
        // The script connects again from the close that the dispose reports, and its client is made
        // before the dispose has finished.
        raw->ConnectGameServer("127.0.0.1", echoPort, onStatus, nullptr);
        auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!raw->gameClient() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        ASSERT_TRUE(raw->gameClient());
    };
    m->ConnectGameServer("127.0.0.1", echoPort, onStatus, nullptr);
    ASSERT_TRUE(WaitUntil([&] { return status.size() == 1; }));
    auto first = m->gameClient();
    m->DisposeGameConnect();
    ASSERT_EQ(status, (std::vector<bool>{true, false}));
    auto second = m->gameClient();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    ASSERT_TRUE(WaitUntil([&] { return status.size() == 3; }));
    EXPECT_EQ(status, (std::vector<bool>{true, false, true}));
    EXPECT_TRUE(m->IsNetConnected());
    EXPECT_EQ(m->gameClient(), second);
    m->Dispose();
}

TEST_F(NetManagerTest, LateLoginReportsOfADisposedConnectionReachNoNewerListener) {
    nettest::DevServers servers(echoPort);
    const int loginPort = servers.loginPort;

    std::vector<NetWorkState> states;
    std::vector<int> firstResults, secondResults;
    auto m = NetManager::Create([&](NetWorkState s) { states.push_back(s); });
    m->ConnectLoginServer("127.0.0.1", loginPort, {},
                          [&](int code, const Net::LoginAuthResp&) { firstResults.push_back(code); });
    // The whole first login happens while the main thread is busy: its states and result wait in
    // the queue. The client reports Disconnected only after it has handled the result line.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    auto finished = [&] {
        auto c = m->loginClient();
        return c && c->State() == NetWorkState::Disconnected;
    };
    while (!finished() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(finished());
    EXPECT_TRUE(states.empty());

    auto first = m->loginClient();
    m->DisposeLoginConnect();
    m->ConnectLoginServer("127.0.0.1", loginPort, {},
                          [&](int code, const Net::LoginAuthResp&) { secondResults.push_back(code); });
    ASSERT_TRUE(WaitUntil([&] { return m->loginClient() && m->loginClient() != first && finished(); }));
    platform::MainThreadDispatcher::Instance().Drain();  // everything the second client reported
    EXPECT_TRUE(firstResults.empty());
    EXPECT_EQ(secondResults, std::vector<int>{200});
    EXPECT_EQ(states, (std::vector<NetWorkState>{NetWorkState::Connecting, NetWorkState::Connected,
                                                 NetWorkState::Disconnected}));
    m->Dispose();
}

TEST_F(NetManagerTest, LateGameReportsOfADisposedConnectionReachNoNewerListener) {
    std::vector<bool> firstStatus, secondStatus;
    std::vector<Bytes> firstMsgs, secondMsgs;
    auto m = NetManager::Create(nullptr);
    m->ConnectGameServer(
        "127.0.0.1", echoPort, [&](bool up) { firstStatus.push_back(up); },
        [&](const Bytes& b) { firstMsgs.push_back(b); });
    // The first connection comes up and its echo arrives while the main thread is busy: the
    // connect report and the message wait in the queue.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    while (!m->IsNetConnected() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_TRUE(m->IsNetConnected());
    auto first = m->gameClient();
    first->SendRequest(Bytes{7});
    // Queued for the main thread: the connect report and the echo.
    auto& queue = platform::MainThreadDispatcher::Instance();
    while (queue.Pending() < 2 && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_GE(queue.Pending(), 2u);
    EXPECT_TRUE(firstStatus.empty());

    m->DisposeGameConnect();  // its own close report is delivered at once
    EXPECT_EQ(firstStatus, std::vector<bool>{false});
    m->ConnectGameServer(
        "127.0.0.1", echoPort, [&](bool up) { secondStatus.push_back(up); },
        [&](const Bytes& b) { secondMsgs.push_back(b); });
    // The second connection's own echo comes after its connect report: once it is here, every
    // report of the second connection has been delivered.
    ASSERT_TRUE(WaitUntil([&] { return m->gameClient() != first && m->IsNetConnected(); }));
    m->SendRequest(Bytes{9});
    ASSERT_TRUE(WaitUntil([&] {
        for (const auto& b : secondMsgs)
            if (b == Bytes{9}) return true;
        return false;
    }));
    platform::MainThreadDispatcher::Instance().Drain();
    EXPECT_EQ(secondStatus, std::vector<bool>{true});
    EXPECT_EQ(secondMsgs, std::vector<Bytes>{Bytes{9}}) << "the first connection's echo reached the second's listener";
    EXPECT_EQ(firstStatus, std::vector<bool>{false});
    m->Dispose();
}
