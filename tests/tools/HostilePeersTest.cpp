// The login and game servers against hostile peers on loopback: idle sockets, clients that never
// read, a flood of wrong credentials, descriptors running out. Every attack is bounded.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <regex>
#include <thread>

#include "RawClient.h"
#include "TestSupport.h"
#include "net/Crypt.h"
#include "tools/GameEchoServer.h"
#include "tools/LoginServer.h"

using Net::Bytes;
using Net::Crypt;
using testsupport::RawClient;

namespace {

// Thread-safe lines from a server's log.
struct Lines {
    void Add(const std::string& l) {
        std::lock_guard lock(m);
        items.push_back(l);
    }
    size_t Count(const std::string& part) {
        std::lock_guard lock(m);
        return size_t(
            std::count_if(items.begin(), items.end(), [&](auto& l) { return l.find(part) != std::string::npos; }));
    }
    std::mutex m;
    std::vector<std::string> items;
};

std::string Frame(const std::string& body) {
    return std::string{char(body.size() >> 8), char(body.size() & 0xff)} + body;
}

bool WaitFor(const std::function<bool()>& done, double seconds) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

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

TEST(HostilePeers, RepeatedWrongCredentialsWaitLongerAndOtherAddressesDoNot) {
    testsupport::TempDir dir;
    const std::string accounts = (dir / "accounts").string();
    Net::LoginServer::AddAccount(accounts, "alice", "right");
    Lines log;
    Net::LoginServerOptions o;
    o.accountsFile = accounts;
    o.failureDelayMs = 200;
    o.maxFailureDelayMs = 5000;
    o.idleTimeoutMs = 20000;
    Net::LoginServer server(o);
    server.log = [&](const std::string& l) { log.Add(l); };
    const int port = server.Start();

    // One address guesses in turn: from the second guess on each waits, twice as long as the last.
    // (The server's own lines say so: a wait measured here starts after the one it reserved began.)
    for (int i = 0; i < 4; ++i) EXPECT_EQ(RawLogin(port, "127.0.0.1", "alice", "guess" + std::to_string(i)), 403);
    for (int ms : {200, 400, 800, 1600})
        EXPECT_EQ(log.Count("the next from 127.0.0.1 waits " + std::to_string(ms) + " ms"), 1u) << ms;

    // Its next guess waits 1.6 s; a guess from another address meanwhile is answered first.
    std::atomic<int> firstDone{0};
    std::thread slow([&] {
        EXPECT_EQ(RawLogin(port, "127.0.0.1", "alice", "again"), 403);
        int expected = 0;
        firstDone.compare_exchange_strong(expected, 1);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // lets the first connection queue
    EXPECT_EQ(RawLogin(port, "127.0.0.2", "alice", "other"), 403);
    int expected = 0;
    firstDone.compare_exchange_strong(expected, 2);
    slow.join();
    EXPECT_EQ(firstDone.load(), 2) << "the other address waited for the first one's penalty";
    // The right credential still gets in (after its wait), and clears the address's record.
    EXPECT_EQ(RawLogin(port, "127.0.0.1", "alice", "right"), 200);
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(RawLogin(port, "127.0.0.1", "alice", "slip"), 403);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(), 1.6);
}

TEST(HostilePeers, IdleClientsAreDroppedAndBusyOnesKept) {
    Lines log;
    Net::GameEchoServerOptions o;
    o.idleSeconds = 1;
    Net::GameEchoServer server(o);
    server.log = [&](const std::string& l) { log.Add(l); };
    const int port = server.Start();
    RawClient idle(port), busy(port);
    // The busy one sends a frame every 300 ms for 2 s and gets each echo.
    for (int i = 0; i < 7; ++i) {
        ASSERT_TRUE(busy.Send(Frame("hi")));
        EXPECT_EQ(busy.ReadExactly(4, 5), Frame("hi"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    EXPECT_TRUE(idle.ClosedByServer(5));
    EXPECT_EQ(log.Count("dropped: sent nothing for 1 s"), 1u);
    ASSERT_TRUE(busy.Send(Frame("still")));
    EXPECT_EQ(busy.ReadExactly(7, 5), Frame("still"));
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
    const std::string out = (logs / "out").string(), err = (logs / "err").string();
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(127);
        const std::string cli = testsupport::CliPath();
        // Few descriptors: a handful of clients use them all up.
        ::execl("/usr/bin/prlimit", "prlimit", "--nofile=48", cli.c_str(), "serve", "game", "--port", "0", nullptr);
        _exit(127);
    }
    int port = 0;
    const std::regex listening(R"(listening on 127\.0\.0\.1:(\d+))");
    for (int i = 0; i < 1000 && port == 0; ++i) {
        std::ifstream in(out);
        std::string line;
        std::smatch m;
        if (std::getline(in, line) && std::regex_search(line, m, listening))
            port = std::stoi(m[1]);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(port, 0) << testsupport::ReadFile(err);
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
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 80; ++i) held.push_back(std::make_unique<RawClient>(port));
    const double before = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::seconds(3));
    const double burnt = cpuSeconds() - before;
    held.clear();  // descriptors come back: the server accepts again
    RawClient after(port);
    bool echoed = after.Send(Frame("back")) && after.ReadExactly(6, 10) == Frame("back");
    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 500 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const std::string text = testsupport::ReadFile(err);
    const size_t lines = size_t(std::count(text.begin(), text.end(), '\n'));
    size_t acceptLines = 0;
    for (size_t at = text.find("accept failed"); at != std::string::npos; at = text.find("accept failed", at + 1))
        ++acceptLines;
    EXPECT_GE(acceptLines, 1u) << text.substr(0, 2000);
    EXPECT_LE(acceptLines, 6u) << text.substr(0, 2000);  // once a second, over about 3 s
    EXPECT_LT(lines, 400u);                              // a spinning loop wrote hundreds of thousands
    EXPECT_LT(burnt, 1.0) << "the server spun";
    EXPECT_TRUE(echoed) << text.substr(0, 2000);
}
