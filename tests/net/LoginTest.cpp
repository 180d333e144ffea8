// The login client against scripted servers: handshake, bad lines, states and dispose.
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <fstream>

#include "NetTestSupport.h"
#include "TestSupport.h"
#include "net/Crypt.h"
#include "net/LoginClient.h"
#include "tools/LoginServer.h"
#include "util/Log.h"
#include "platform/engine/EngineLog.h"

using Net::Bytes;
using Net::Crypt;
using Net::LoginAuthReq;
using Net::LoginAuthResp;
using Net::LoginClient;
using Net::NetWorkState;
using nettest::WaitUntil;

namespace {

std::string B64(const std::string& s) { return Crypt::Base64Encode(Bytes(s.begin(), s.end())); }
std::string Text(const Bytes& b) { return std::string(b.begin(), b.end()); }

// A login client with its states and results recorded.
struct Watched {
    std::shared_ptr<LoginClient> client = LoginClient::Create({});
    std::mutex m;
    std::vector<NetWorkState> states;
    std::vector<std::pair<int, LoginAuthResp>> results;
    std::thread thread;

    Watched() {
        // Installed before Start can run, so the first state, Connecting, is recorded too.
        client->stateObserver = [this](NetWorkState s) {
            std::lock_guard lock(m);
            states.push_back(s);
        };
    }
    // The callbacks hold a raw pointer to this object, so the client is disposed and the thread
    // joined before the mutex and lists are destroyed. The joinable check covers a client never
    // started and tests that have already joined; a second join would throw, while destroying a
    // thread still joinable would end the process.
    ~Watched() {
        client->Dispose();
        if (thread.joinable()) thread.join();
    }
    void Start(int port, LoginAuthReq req = {}) {
        // Port and request are captured by value because the thread goes on after Start has
        // returned and its arguments are gone.
        thread = std::thread([this, port, req] {
            client->Connect("127.0.0.1", port, req, [this](int code, const LoginAuthResp& r) {
                std::lock_guard lock(m);
                results.emplace_back(code, r);
            });
        });
    }
    // Returns a copy taken under the lock, so callers can compare or search it while callbacks
    // keep appending.
    std::vector<NetWorkState> States() {
        std::lock_guard lock(m);
        return states;
    }
    // Tests wait on this count before reading results[0] without the lock: taking the mutex here
    // makes the entry that was counted visible to the test thread.
    size_t Results() {
        std::lock_guard lock(m);
        return results.size();
    }
    // Searches the whole history, so a state that has already been left still counts. It takes no
    // lock itself, since States() does and a std::mutex cannot be locked twice by one thread.
    bool Has(NetWorkState s) {
        auto v = States();
        return std::find(v.begin(), v.end(), s) != v.end();
    }
};

// Runs the server side of the handshake by hand up to the token; returns the secret.
Bytes ServerHandshake(nettest::Peer& peer, std::string* token = nullptr, bool twoLinesAtOnce = false) {
    Bytes challenge = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes serverKey = {9, 8, 7, 6, 5, 4, 3, 2};
    Bytes serverPub = Crypt::DHExchange(serverKey);
    // With both lines in one write the client can find the server value already buffered behind
    // the challenge, before it has answered. Otherwise the server value is held back until the
    // client's public value has been read.
    if (twoLinesAtOnce)
        peer.Write(Crypt::Base64Encode(challenge) + "\n" + Crypt::Base64Encode(serverPub) + "\n");
    else
        peer.Write(Crypt::Base64Encode(challenge) + "\n");
    Bytes clientPub = Crypt::Base64Decode(peer.ReadLine());
    if (!twoLinesAtOnce) peer.Write(Crypt::Base64Encode(serverPub) + "\n");
    Bytes secret = Crypt::DHSecret(clientPub, serverKey);
    // Both sides must have derived the same secret for this to match. The check is non-fatal, so
    // the token line after it is still read and the secret returned.
    EXPECT_EQ(Crypt::Base64Decode(peer.ReadLine()), Crypt::HMAC64(challenge, secret));
    std::string t = Text(Crypt::DesDecode(secret, Crypt::Base64Decode(peer.ReadLine())));
    if (token) *token = t;
    return secret;
}

class LoginTest : public ::testing::Test {
protected:
    void SetUp() override { platform::MainThreadDispatcher::Instance().BindToCurrentThread(); }
};

}  // namespace

TEST_F(LoginTest, TokenFieldsAreBase64JoinedBySixDollars) {
    LoginAuthReq req;
    req.userData = "";
    std::string token = Net::EventManager::EncodeToken(req);
    // '$' is not in the Base64 alphabet, so field contents cannot add one and the count is exactly
    // the separators. Six of them make seven fields, and a token that ends in '$' has an empty
    // last field.
    EXPECT_EQ(std::count(token.begin(), token.end(), '$'), 6);
    EXPECT_EQ(token.back(), '$');
    EXPECT_EQ(token.substr(0, token.find('$')), B64("1"));
    EXPECT_EQ(LoginAuthReq().platform, "toutiao");
}

TEST_F(LoginTest, HandshakeWithTwoLinesInOneReceiveAndAResultWithAnApostrophe) {
    nettest::Peer peer;
    Watched w;
    w.Start(peer.port());
    peer.Accept();
    std::string token;
    ServerHandshake(peer, &token, /*twoLinesAtOnce=*/true);
    // Start was given no request, so the token must equal the one encoded from a default request.
    EXPECT_EQ(token, Net::EventManager::EncodeToken(LoginAuthReq()));
    // The result line split over two writes; an apostrophe splits a field too.
    std::string line = "200 " + B64("gate.local$7001$u'x$s3cr3t$42$8") + "\n";
    // The code and space take four characters, so the cut falls six characters into the Base64
    // text. No newline has arrived yet, and the client has to keep the piece until the rest comes.
    peer.Write(line.substr(0, 10));
    ASSERT_TRUE(peer.WaitUntilRead());  // the client has taken the first part in a receive of its own
    peer.Write(line.substr(10));
    ASSERT_TRUE(WaitUntil([&] { return w.Results() == 1; }));
    // Splitting at both '$' and the apostrophe gives gate.local, 7001, u, x, s3cr3t, 42 and 8. The
    // apostrophe thus shifts the later fields by one: secret is "x", subid takes "s3cr3t",
    // servertimezone takes "42", and the final 8 shows up in none of the checked fields.
    auto [code, r] = w.results[0];
    EXPECT_EQ(code, 200);
    EXPECT_EQ(r.gate, "gate.local");
    EXPECT_EQ(r.port, 7001);
    EXPECT_EQ(r.uid, "u");
    EXPECT_EQ(r.secret, "x");
    EXPECT_EQ(r.subid, "s3cr3t");
    EXPECT_EQ(r.servertimezone, "42");
    peer.Close();
    // A close by the server after the result counts as a normal end, Disconnected and not Error,
    // and adds no second result.
    ASSERT_TRUE(WaitUntil([&] { return w.Has(NetWorkState::Disconnected); }));
    EXPECT_EQ(w.States(), (std::vector<NetWorkState>{NetWorkState::Connecting, NetWorkState::Connected,
                                                     NetWorkState::Disconnected}));
    EXPECT_EQ(w.Results(), 1u);
}

TEST_F(LoginTest, ShortChallengeIsIgnoredAndNon200HasEmptyFields) {
    nettest::Peer peer;
    Watched w;
    w.Start(peer.port());
    peer.Accept();
    peer.Write(Crypt::Base64Encode(Bytes(7, 1)) + "\n");  // 7 bytes: still waiting for a challenge
    // Sends a second, eight-byte challenge. The digest check inside passes only if the client
    // answered this one and dropped the short one.
    ServerHandshake(peer);
    peer.Write("403 " + B64("forbidden") + "\n");
    ASSERT_TRUE(WaitUntil([&] { return w.Results() == 1; }));
    // The code is handed on as received, but the payload is not turned into fields: gate stays
    // empty and port stays 0.
    EXPECT_EQ(w.results[0].first, 403);
    EXPECT_EQ(w.results[0].second.gate, "");
    EXPECT_EQ(w.results[0].second.port, 0);
    // Lines after the result are ignored.
    peer.Write("200 " + B64("a$1$b$c$d$e") + "\n");
    peer.Close();
    // The close follows the extra line in the stream, so once Disconnected is seen the client has
    // already gone past that line and the result count is final.
    ASSERT_TRUE(WaitUntil([&] { return w.Has(NetWorkState::Disconnected); }));
    EXPECT_EQ(w.Results(), 1u);
}

TEST_F(LoginTest, UnprocessableLinesCloseTheConnectionWithError) {
    struct Case {
        std::string name;
        int step;  // 0: instead of the challenge, 1: instead of the server value, 2: as the result
        std::string line;
    } cases[] = {
        {"bad base64 challenge", 0, "###"},
        {"zero server value", 1, Crypt::Base64Encode(Bytes(8, 0))},
        {"short result", 2, "200"},
        {"result code not a number", 2, "2x0 " + B64("a")},
        {"result not base64", 2, "200 ***"},
        {"too few fields", 2, "200 " + B64("a$1$b")},
        {"port not a number", 2, "200 " + B64("a$p$b$c$d$e")},
        {"line longer than the buffer", 0, std::string(1500, 'A')},
    };
    // Each row gets a fresh peer and client, because a bad line ends the connection. As examples,
    // "a$1$b" holds only three fields, and "p" stands where the port number belongs.
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        nettest::Peer peer;
        Watched w;
        w.Start(peer.port());
        peer.Accept();
        Bytes challenge(8, 3), serverKey = {5, 5, 5, 5, 5, 5, 5, 5};
        if (c.step == 0) {
            peer.Write(c.line + "\n");
        } else {
            peer.Write(Crypt::Base64Encode(challenge) + "\n");
            // The client's public value has to be read off first, as the server's turn comes after
            // it.
            peer.ReadLine();
            if (c.step == 1) {
                peer.Write(c.line + "\n");
            } else {
                peer.Write(Crypt::Base64Encode(Crypt::DHExchange(serverKey)) + "\n");
                // These two reads take the digest and the token, which puts the bad line exactly
                // where the result is expected.
                peer.ReadLine();
                peer.ReadLine();
                peer.Write(c.line + "\n");
            }
        }
        ASSERT_TRUE(WaitUntil([&] { return w.Has(NetWorkState::Error); }));
        EXPECT_TRUE(peer.WaitClosed());
        EXPECT_EQ(w.Results(), 0u);
        // A failed connection reports Error in place of Disconnected, not both, and the result
        // callback is not called.
        EXPECT_FALSE(w.Has(NetWorkState::Disconnected));
    }
}

TEST_F(LoginTest, ConnectStates) {
    {  // refused: Connecting then Error
        Watched w;
        w.Start(nettest::ClosedPort());
        ASSERT_TRUE(WaitUntil([&] { return w.Has(NetWorkState::Error); }));
        // Once the thread has ended, Connect has returned and can add no further state, so the
        // exact list can be compared. The destructor then finds nothing to join.
        w.thread.join();
        EXPECT_EQ(w.States(), (std::vector<NetWorkState>{NetWorkState::Connecting, NetWorkState::Error}));
    }
    {  // a second Connect while connected only logs
        nettest::Peer peer;
        Watched w;
        w.Start(peer.port());
        peer.Accept();
        ASSERT_TRUE(WaitUntil([&] { return w.Has(NetWorkState::Connected); }));
        // The first Connect must have returned before the sink goes in, so that the second call is
        // made on a client that is connected and idle.
        w.thread.join();
        std::vector<std::string> lines;
        std::mutex m;
        // The sink refers to the local lines and mutex, so it is taken out again before this block
        // ends. It is process-wide, as is the debug flag, which is also put back to false.
        platform::EngineLog::SetSink([&](platform::LogLevel, std::string_view s) {
            std::lock_guard lock(m);
            lines.emplace_back(s);
        });
        GM::Log::isLogDebug = true;
        w.client->Connect("127.0.0.1", peer.port(), {}, nullptr);
        GM::Log::isLogDebug = false;
        platform::EngineLog::SetSink(nullptr);
        EXPECT_EQ(lines, std::vector<std::string>{"LoginClient has connect action"});
        // Still only Connecting and Connected: the refused call did not start another round of
        // states.
        EXPECT_EQ(w.States().size(), 2u);
    }
}

TEST_F(LoginTest, DisposeClosesTheConnectionAndReportsNothing) {
    nettest::Peer peer;
    Watched w;
    w.Start(peer.port());
    peer.Accept();
    ASSERT_TRUE(WaitUntil([&] { return w.Has(NetWorkState::Connected); }));
    w.thread.join();
    // The destructor of Watched disposes the client again, so Dispose has to tolerate a second
    // call.
    w.client->Dispose();
    EXPECT_TRUE(peer.WaitClosed());
    // The list ends at Connected: a close asked for by the owner is reported neither as
    // Disconnected nor as Error.
    EXPECT_EQ(w.States(), (std::vector<NetWorkState>{NetWorkState::Connecting, NetWorkState::Connected}));
}

TEST_F(LoginTest, FullLoginAgainstTheDevelopmentServer) {
    Net::LoginServerOptions o;
    o.gatePort = 7001;
    o.timeZone = "8";
    nettest::Recorder serverLog;  // outlives the server, whose threads write to it
    Net::LoginServer server(o);
    // Set before Start, since the server's threads use it from then on.
    server.log = [&](const std::string& l) { serverLog.Add(l); };
    int port = server.Start();
    // No accounts file is configured here, and the server says so once at startup.
    EXPECT_EQ(serverLog.Count("every account is admitted"), 1u);
    Watched w;
    LoginAuthReq req;
    req.auth = "hunter2-credential";
    w.Start(port, req);
    // The result arrives before the connection ends, so both are awaited; the log is then read
    // after the whole login is over.
    ASSERT_TRUE(WaitUntil([&] { return w.Results() == 1 && w.Has(NetWorkState::Disconnected); }));
    auto r = w.results[0].second;
    EXPECT_EQ(w.results[0].first, 200);
    EXPECT_EQ(r.gate, "127.0.0.1");
    EXPECT_EQ(r.port, 7001);
    EXPECT_EQ(r.servertimezone, "8");
    EXPECT_EQ(r.secret.size(), 32u);
    EXPECT_FALSE(r.uid.empty());
    // Neither the credential nor the issued session secret may be logged. Searching for just
    // "hunter2" also catches a shortened copy of the credential.
    for (auto& l : serverLog.Items()) {
        EXPECT_EQ(l.find("hunter2"), std::string::npos) << l;
        EXPECT_EQ(l.find(r.secret), std::string::npos) << l;
    }
}

TEST_F(LoginTest, DevelopmentServerChecksDigestAndAccounts) {
    testsupport::TempDir dir;
    std::string accounts = (dir / "accounts").string();
    Net::LoginServer::AddAccount(accounts, "alice", "right");
    // The password must not be stored in readable form.
    EXPECT_EQ(testsupport::ReadFile(accounts).find("right"), std::string::npos);
    Net::LoginServerOptions o;
    o.accountsFile = accounts;
    Net::LoginServer server(o);
    server.log = [](const std::string&) {};
    int port = server.Start();
    struct Case {
        std::string openId, auth;
        int code;
    } cases[] = {{"alice", "right", 200}, {"alice", "wrong", 403}, {"bob", "right", 403}};
    // A wrong password and an unknown name both give 403, so the code does not tell a client which
    // names exist.
    for (auto& c : cases) {
        Watched w;
        LoginAuthReq req;
        req.openId = c.openId;
        req.auth = c.auth;
        w.Start(port, req);
        ASSERT_TRUE(WaitUntil([&] { return w.Results() == 1; })) << c.openId << c.auth;
        EXPECT_EQ(w.results[0].first, c.code) << c.openId << " " << c.auth;
    }
    // A client whose digest is wrong gets a non-200 line and is closed.
    nettest::Peer unused;
    asio::io_context io;
    asio::ip::tcp::socket s(io);
    s.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
    asio::streambuf buf;
    asio::read_until(s, buf, '\n');
    // read_until leaves the line in the buffer. Unless it is consumed, the next read_until would
    // find the old newline and return at once.
    buf.consume(buf.size());
    // A proper public value gets the exchange past this step, so that the digest is what the
    // server turns down.
    asio::write(s, asio::buffer(Crypt::Base64Encode(Crypt::DHExchange(Bytes(8, 1))) + "\n"));
    asio::read_until(s, buf, '\n');
    buf.consume(buf.size());
    // Well-formed Base64 of eight bytes, but not computed from the challenge and the shared
    // secret.
    asio::write(s, asio::buffer(Crypt::Base64Encode(Bytes(8, 0)) + "\n"));
    size_t n = asio::read_until(s, buf, '\n');
    std::string line(asio::buffers_begin(buf.data()), asio::buffers_begin(buf.data()) + static_cast<long>(n));
    EXPECT_EQ(line.substr(0, 4), "401 ");
    // Drops only the n bytes up to and including the newline.
    buf.consume(n);
    std::error_code ec;
    // One more byte would complete this read without an error, so eof shows that the server closed
    // after the 401 line.
    asio::read(s, buf, asio::transfer_at_least(1), ec);
    EXPECT_EQ(ec, asio::error::eof);
}

TEST_F(LoginTest, DefaultCredentialComesFromTheSetting) {
    EXPECT_EQ(LoginAuthReq::DefaultAuth(),
              std::getenv(LoginAuthReq::kAuthSetting) ? std::getenv(LoginAuthReq::kAuthSetting) : "1");
    setenv(LoginAuthReq::kAuthSetting, "zz", 1);
    // The setting is read whenever a request is built and not cached: the same process sees "zz"
    // here and "1" once it is unset.
    EXPECT_EQ(LoginAuthReq().auth, "zz");
    unsetenv(LoginAuthReq::kAuthSetting);
    EXPECT_EQ(LoginAuthReq().auth, "1");
}

TEST_F(LoginTest, DevelopmentServerServesManyAtOnceDespiteBadClients) {
    // The idle limit runs on this clock: the good clients are never too slow for it, however busy the
    // machine, and the silent one is dropped once the clock is moved on.
    std::atomic<int64_t> nowMs{0};
    Net::LoginServerOptions o;
    o.idleTimeoutMs = 300;
    o.clock = [&] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load())); };
    nettest::Recorder log;  // outlives the server, whose threads write to it
    Net::LoginServer server(o);
    server.log = [&](const std::string& l) { log.Add(l); };
    int port = server.Start();
    // Bad clients: garbage, an overlong line, one that stays silent, one that vanishes mid-line.
    asio::io_context io;
    std::vector<std::unique_ptr<asio::ip::tcp::socket>> bad;
    for (std::string junk : {std::string("%%%\n"), std::string(3000, 'A'), std::string(), std::string("Zm9v")}) {
        auto s = std::make_unique<asio::ip::tcp::socket>(io);
        s->connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)});
        if (!junk.empty()) asio::write(*s, asio::buffer(junk));
        bad.push_back(std::move(s));
    }
    bad.back()->close();
    std::vector<std::unique_ptr<Watched>> clients;
    for (int i = 0; i < 16; ++i) {
        clients.push_back(std::make_unique<Watched>());
        LoginAuthReq req;
        req.openId = "player" + std::to_string(i);
        clients.back()->Start(port, req);
    }
    for (auto& c : clients) {
        ASSERT_TRUE(WaitUntil([&] { return c->Results() == 1; }));
        EXPECT_EQ(c->results[0].first, 200);
    }
    EXPECT_EQ(log.Count("silent for too long"), 0u);
    nowMs += 300;
    ASSERT_TRUE(WaitUntil([&] { return log.Count("dropped") + log.Count("refused") >= 4; }));
    EXPECT_EQ(log.Count("silent for too long"), 1u);
    EXPECT_EQ(log.Count("admitted open id"), 16u);
}

TEST_F(LoginTest, LateAcceptGivesTimeoutThenConnected) {
    // A listener whose accept queue is full drops new connection attempts until it accepts: the
    // client's attempt completes only on a later retransmission, after its connect wait ran out.
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor(io);
    asio::ip::tcp::endpoint ep(asio::ip::make_address("127.0.0.1"), 0);
    acceptor.open(ep.protocol());
    acceptor.bind(ep);
    // The smallest backlog, so that a single pending connection is enough to fill the queue.
    acceptor.listen(0);
    int port = acceptor.local_endpoint().port();
    std::vector<std::unique_ptr<asio::ip::tcp::socket>> fillers;
    for (int i = 0; i < 2; ++i) {
        fillers.push_back(std::make_unique<asio::ip::tcp::socket>(io));
        // Started, never waited for: the io context is not run.
        fillers.back()->async_connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)},
                                      [](std::error_code) {});
    }
    // The first filler fills the accept queue; from then on attempts are dropped.
    ASSERT_TRUE(WaitUntil([&] { return nettest::ReceiveQueue(port, 0).value_or(0) >= 1; }));
    Watched w;
    // Well below the roughly one second that Linux waits before it first resends a connection
    // attempt, so Timeout is reported before the attempt can succeed.
    w.client->_timeoutMSec = 300;
    w.Start(port);
    ASSERT_TRUE(WaitUntil([&] { return w.Has(NetWorkState::Timeout); }));
    if (w.Has(NetWorkState::Connected)) GTEST_SKIP() << "this kernel accepted the attempt despite the full queue";
    // Accept whatever is queued until the client's attempt gets through (bounded).
    acceptor.non_blocking(true);
    std::vector<asio::ip::tcp::socket> accepted;
    ASSERT_TRUE(WaitUntil(
        [&] {
            std::error_code ec;
            asio::ip::tcp::socket s(io);
            // With the acceptor non-blocking, an empty queue gives an error code at once and the
            // polling goes on.
            acceptor.accept(s, ec);
            // The accepted sockets are kept, because closing the client's one would add a
            // Disconnected state to the list checked below.
            if (!ec) accepted.push_back(std::move(s));
            return w.Has(NetWorkState::Connected);
        },
        20));
    // Timeout is not final: the same attempt stays alive and may still reach Connected.
    EXPECT_EQ(w.States(),
              (std::vector<NetWorkState>{NetWorkState::Connecting, NetWorkState::Timeout, NetWorkState::Connected}));
}

TEST_F(LoginTest, DevelopmentServerLogsOpenIdsEscapedAndCapped) {
    testsupport::TempDir dir;
    std::string accounts = (dir / "accounts").string();
    Net::LoginServer::AddAccount(accounts, "alice", "right");
    const std::string forged = "x\nlogin: 1.2.3.4:5 admitted open id root\x1b[2J\\";
    // The newline becomes \x0a and the escape character \x1b, so the forged text stays within one
    // log line. The backslash becomes \x5c, which keeps a typed "\x0a" distinguishable from an
    // escaped newline.
    const std::string expected = "x\\x0alogin: 1.2.3.4:5 admitted open id root\\x1b[2J\\x5c";
    struct Case {
        bool checkAccounts;
        std::string openId, logged;
    } cases[] = {
        {false, forged, "admitted open id " + expected + " as uid"},
        {true, forged, "open id " + expected + " not admitted"},
        {false, std::string(300, 'a'), "open id " + std::string(64, 'a') + "... (300 bytes) as uid"},
    };
    // The forged id is tried on both the admitting and the refusing path. The 300-byte id is cut
    // to its first 64 characters, followed by its real length.
    for (auto& c : cases) {
        Net::LoginServerOptions o;
        if (c.checkAccounts) o.accountsFile = accounts;
        nettest::Recorder log;  // outlives the server, whose threads write to it
        Net::LoginServer server(o);
        server.log = [&](const std::string& l) { log.Add(l); };
        int port = server.Start();
        Watched w;
        LoginAuthReq req;
        req.openId = c.openId;
        w.Start(port, req);
        ASSERT_TRUE(WaitUntil([&] { return w.Results() == 1; }));
        EXPECT_EQ(log.Count(c.logged), 1u) << c.logged;
        for (auto& l : log.Items()) {
            // Printable ASCII only, 0x20 to 0x7e. This covers every line logged, not just the one
            // with the open id.
            for (char ch : l) EXPECT_TRUE(ch >= 0x20 && ch < 0x7f) << l;
            // An id of 300 bytes copied whole into a line would already break this limit.
            EXPECT_LT(l.size(), 300u);
        }
    }
}
