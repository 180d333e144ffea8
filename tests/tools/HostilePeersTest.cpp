// The login and game servers against hostile peers on loopback: idle sockets, clients that never
// read, a flood of wrong credentials, descriptors running out. Every attack is bounded.
#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

#include "LoggedProcess.h"
#include "RawClient.h"
#include "ServerTestSupport.h"
#include "TestSupport.h"
#include "net/Crypt.h"
#include "tools/GameEchoServer.h"
#include "tools/LoginServer.h"

using Net::Bytes;
using Net::Crypt;
using servertest::Frame;
using servertest::Lines;
using servertest::WaitFor;
using testsupport::RawClient;

namespace {

// One login from `from` with `openId` and `auth`, the handshake done by hand; the result code, or 0.
int RawLogin(int port, const char* from, const std::string& openId, const std::string& auth) {
    RawClient c(port, from);
    if (!c.connected()) return 0;
    auto line = [&] {
        std::string out;
        while (out.empty() || out.back() != '\n') {
            std::string b = c.ReadExactly(1, 20);
            if (b.empty()) return std::string();
            out += b;
        }
        out.pop_back();
        return out;
    };
    Bytes challenge = Crypt::Base64Decode(line());
    Bytes key = Crypt::RandomKey();
    c.Send(Crypt::Base64Encode(Crypt::DHExchange(key)) + "\n");
    Bytes secret = Crypt::DHSecret(Crypt::Base64Decode(line()), key);
    c.Send(Crypt::Base64Encode(Crypt::HMAC64(challenge, secret)) + "\n");
    auto b = [](const std::string& s) { return Crypt::Base64Encode(Bytes(s.begin(), s.end())); };
    std::string token =
        b(openId) + "$" + b(auth) + "$" + b("p") + "$" + b("a") + "$" + b("s") + "$" + b("1") + "$" + b("");
    c.Send(Crypt::Base64Encode(Crypt::DesEncode(secret, Bytes(token.begin(), token.end()))) + "\n");
    std::string result = line();
    return result.size() >= 3 ? std::stoi(result.substr(0, 3)) : 0;
}

}  // namespace

// A login server with one account whose failure delays run on the test's clock: a held check is
// answered only once the test has moved the clock on, so the log shows the rule's own figures,
// whatever the machine's speed.
class WrongCredentials : public ::testing::Test {
protected:
    void SetUp() override {
        Net::LoginServer::AddAccount(accounts, "alice", "right");
        Net::LoginServerOptions o;
        o.accountsFile = accounts;
        o.failureDelayMs = 200;
        o.maxFailureDelayMs = 1000;
        o.idleTimeoutMs = 20000;
        o.clock = [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load())); };
        server = std::make_unique<Net::LoginServer>(o);
        server->log = [this](const std::string& l) { log.Add(l); };
        port = server->Start();
    }
    static std::string Next(const char* from, int ms) {
        return std::string("the next from ") + from + " waits " + std::to_string(ms) + " ms";
    }
    static std::string Held(const char* from, int ms) {
        return "check held " + std::to_string(ms) + " ms after wrong credentials from " + from;
    }
    // The delay lines of the log, in order.
    std::vector<std::string> Delays() {
        return log.Matching("the next from \\S+ waits \\d+ ms|check held \\d+ ms after wrong credentials from \\S+");
    }
    int Login(const char* from, const std::string& auth) { return RawLogin(port, from, "alice", auth); }
    // A login whose check is held `holdMs`: once the server says so, the clock is moved on by that much.
    int HeldLogin(const char* from, const std::string& auth, int holdMs) {
        const size_t before = log.Count(Held(from, holdMs));
        std::atomic<int> code{-1};
        std::thread client([&] { code = Login(from, auth); });
        EXPECT_TRUE(WaitFor([&] { return log.Count(Held(from, holdMs)) > before; }, 20)) << "no hold of " << holdMs;
        EXPECT_EQ(code, -1) << "answered before its hold was over";
        nowMs += holdMs;
        client.join();
        return code.load();
    }

    testsupport::TempDir dir;
    const std::string accounts = (dir / "accounts").string();
    std::atomic<int64_t> nowMs{0};
    Lines log;  // before the server, whose threads write to it
    std::unique_ptr<Net::LoginServer> server;
    int port = 0;
};

TEST_F(WrongCredentials, RepeatedOnesWaitLongerAndOtherAddressesDoNot) {
    // One address guesses in turn: from the second guess on each is held, twice as long as the
    // last, up to the maximum.
    EXPECT_EQ(Login("127.0.0.1", "guess"), 403);
    for (int ms : {200, 400, 800, 1000}) EXPECT_EQ(HeldLogin("127.0.0.1", "guess", ms), 403);
    EXPECT_EQ(Delays(),
              (std::vector<std::string>{Next("127.0.0.1", 200), Held("127.0.0.1", 200), Next("127.0.0.1", 400),
                                        Held("127.0.0.1", 400), Next("127.0.0.1", 800), Held("127.0.0.1", 800),
                                        Next("127.0.0.1", 1000), Held("127.0.0.1", 1000), Next("127.0.0.1", 1000)}));

    // While its next check is held, another address is answered at once.
    log.Clear();
    std::atomic<int> heldCode{-1};
    std::thread heldClient([&] { heldCode = Login("127.0.0.1", "right"); });
    EXPECT_TRUE(WaitFor([&] { return log.Count(Held("127.0.0.1", 1000)) == 1; }, 20));
    EXPECT_EQ(Login("127.0.0.2", "other"), 403);
    EXPECT_EQ(heldCode, -1) << "the held check was answered before its time";
    // The right credential gets in after its hold and clears the address's record: the next slip
    // starts again at the first step.
    nowMs += 1000;
    heldClient.join();
    EXPECT_EQ(heldCode, 200);
    EXPECT_EQ(Login("127.0.0.1", "slip"), 403);
    EXPECT_EQ(Delays(),
              (std::vector<std::string>{Held("127.0.0.1", 1000), Next("127.0.0.2", 200), Next("127.0.0.1", 200)}));

    // A quiet quarter of an hour forgets the failures: the next check is not held.
    nowMs += 15 * 60 * 1000 + 1;
    log.Clear();
    EXPECT_EQ(Login("127.0.0.1", "later"), 403);
    EXPECT_EQ(Delays(), (std::vector<std::string>{Next("127.0.0.1", 200)}));
}

// Guesses sent at once from one address gain nothing: each waits its turn, a delay after the one before.
TEST_F(WrongCredentials, ParallelOnesFromOneAddressQueueADelayApart) {
    EXPECT_EQ(Login("127.0.0.1", "first"), 403);
    std::atomic<int> answered{0};
    std::vector<std::thread> guesses;
    for (int i = 0; i < 2; ++i)
        guesses.emplace_back([&] {
            if (Login("127.0.0.1", "again") == 403) ++answered;
        });
    ASSERT_TRUE(WaitFor([&] { return log.Count("check held") == 2; }, 20));
    EXPECT_EQ(log.Count(Held("127.0.0.1", 200)), 1u);
    EXPECT_EQ(log.Count(Held("127.0.0.1", 400)), 1u);
    nowMs += 200;
    EXPECT_TRUE(WaitFor([&] { return answered == 1; }, 20));
    EXPECT_EQ(answered, 1) << "the second guess did not wait for its turn";
    nowMs += 200;
    for (auto& g : guesses) g.join();
    EXPECT_EQ(answered, 2);
}

// The idle limit runs on the test's clock, moved on by hand between the busy client's frames.
TEST(HostilePeers, IdleClientsAreDroppedAndBusyOnesKept) {
    std::atomic<int64_t> nowMs{0};
    Lines log;
    Net::GameEchoServerOptions o;
    o.idleSeconds = 1;
    o.clock = [&] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load())); };
    Net::GameEchoServer server(o);
    server.log = [&](const std::string& l) { log.Add(l); };
    const int port = server.Start();
    RawClient idle(port), busy(port);
    // The busy one sends a frame every 300 ms and gets each echo, until the idle one is dropped
    // (bounded: 200 rounds).
    bool dropped = false;
    for (int i = 0; i < 200 && !dropped; ++i) {
        ASSERT_TRUE(busy.Send(Frame("hi")));
        ASSERT_EQ(busy.ReadExactly(4, 20), Frame("hi"));
        nowMs += 300;
        dropped = idle.ClosedByServer(0.1);
    }
    EXPECT_TRUE(dropped);
    EXPECT_GE(nowMs, 1000) << "dropped before its time";
    EXPECT_EQ(log.Count("dropped: sent nothing for 1 s"), 1u);
    ASSERT_TRUE(busy.Send(Frame("still")));
    EXPECT_EQ(busy.ReadExactly(7, 20), Frame("still"));
}

TEST(HostilePeers, ClientsThatNeverReadCannotFillTheMemory) {
    Lines log;
    Net::GameEchoServerOptions o;
    o.maxBuffered = 1u << 20;  // 1 MiB for everyone together
    Net::GameEchoServer server(o);
    server.log = [&](const std::string& l) { log.Add(l); };
    const int port = server.Start();
    RawClient reader(port);
    std::vector<std::unique_ptr<RawClient>> hogs;
    for (int i = 0; i < 4; ++i) hogs.push_back(std::make_unique<RawClient>(port, nullptr, 4096));
    const std::string frame = Frame(std::string(60000, 'x'));
    size_t peak = 0;
    std::vector<bool> gone(hogs.size(), false);
    // Each sends up to 64 MiB of frames it never reads back, or until it is dropped (bounded: 20 s).
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<size_t> sent(hogs.size(), 0);
    while (std::chrono::steady_clock::now() < end &&
           std::count(gone.begin(), gone.end(), true) < ptrdiff_t(hogs.size())) {
        bool progress = false;
        for (size_t i = 0; i < hogs.size(); ++i) {
            if (gone[i]) continue;
            if (sent[i] >= (size_t(64) << 20)) continue;
            ssize_t n = hogs[i]->SendSome(std::string_view(frame).substr(sent[i] % frame.size()));
            if (n < 0) gone[i] = true;
            if (n > 0) {
                sent[i] += size_t(n);
                progress = true;
            }
        }
        peak = std::max(peak, server.Buffered());
        if (!progress) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_TRUE(WaitFor([&] { return log.Count("over its share") == hogs.size(); }, 10)) << log.Count("over its share");
    // The bound holds to within a frame per client.
    EXPECT_LE(peak, o.maxBuffered + hogs.size() * frame.size());
    EXPECT_TRUE(WaitFor([&] { return server.Buffered() == 0; }, 10)) << server.Buffered();
    // The client that reads its echoes is served throughout.
    ASSERT_TRUE(reader.Send(Frame("ok")));
    EXPECT_EQ(reader.ReadExactly(4, 5), Frame("ok"));
}

TEST(HostilePeers, RunningOutOfDescriptorsPausesAcceptingInsteadOfSpinning) {
    testsupport::TempDir logs;
    // Few descriptors: a handful of clients use them all up.
    testsupport::LoggedProcess server(
        {"/usr/bin/prlimit", "--nofile=48", testsupport::CliPath(), "serve", "game", "--port", "0"}, logs.path());
    const pid_t pid = server.pid();
    const int port = server.Port(R"(listening on 127\.0\.0\.1:(\d+))", 10);
    ASSERT_NE(port, 0) << server.err();
    auto cpuSeconds = [&] {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string s((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
        std::istringstream fields(s.substr(s.rfind(')') + 2));
        std::string f;
        long ticks = 0;
        for (int i = 3; i <= 15 && fields >> f; ++i)
            if (i == 14 || i == 15) ticks += std::stol(f);
        return double(ticks) / double(::sysconf(_SC_CLK_TCK));
    };
    // UBSan checks the type of an object on its first virtual call through a pipe, which fails once
    // no descriptor is left and then reports a false "invalid vptr". So the server meets a closed
    // and a reset connection (the error paths the exhaustion below takes) while it still can.
    {
        RawClient closing(port), resetting(port);
        ASSERT_TRUE(closing.Send(Frame("warm")) && closing.ReadExactly(6, 10) == Frame("warm"));
        ASSERT_TRUE(resetting.Send(Frame("warm")) && resetting.ReadExactly(6, 10) == Frame("warm"));
        resetting.Reset();
    }
    auto logged = [&](const std::string& what) { return server.err().find(what) != std::string::npos; };
    ASSERT_TRUE(WaitFor([&] { return logged(" disconnected") && logged(" dropped: "); }, 20)) << server.err();
    const auto heldFrom = std::chrono::steady_clock::now();
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 80; ++i) held.push_back(std::make_unique<RawClient>(port));
    EXPECT_TRUE(WaitFor([&] { return logged("accept failed"); }, 20)) << "the descriptors never ran out";
    // The server's CPU time over a few seconds with no descriptor left: a spinning accept loop
    // burns all of it, a paused one next to nothing.
    const double before = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double burnt = cpuSeconds() - before;
    held.clear();  // descriptors come back: the server accepts again
    RawClient after(port);
    bool echoed = after.Send(Frame("back")) && after.ReadExactly(6, 10) == Frame("back");
    const double heldSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - heldFrom).count();
    server.Stop();
    const std::string text = server.err();
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
    size_t acceptLines = 0;
    for (size_t at = text.find("accept failed"); at != std::string::npos; at = text.find("accept failed", at + 1))
        ++acceptLines;
    EXPECT_GE(acceptLines, 1u) << text.substr(0, 2000);
    // At most once a second while they were out (a busy machine makes that time longer).
    EXPECT_LE(acceptLines, size_t(heldSeconds) + 2) << text.substr(0, 2000);
    EXPECT_LT(lines, 400u);  // a spinning loop wrote hundreds of thousands
    EXPECT_LT(burnt, 1.0) << "the server spun";
    EXPECT_TRUE(echoed) << text.substr(0, 2000);
}
