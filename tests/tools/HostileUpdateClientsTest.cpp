// The update server against hostile clients on loopback: slow requests, links out of the folder,
// many ranges, forged log lines. Every attack is bounded in count and time.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <thread>

#include "RawClient.h"
#include "TestSupport.h"
#include "platform/http/Http.h"
#include "tools/UpdateServer.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFile;

using testsupport::RawClient;

namespace {

// The served folder and a server on it whose log lines are kept.
struct Served {
    explicit Served(int deadlineMs = 10000) {
        tools::UpdateServerOptions o;
        o.root = dir.str();
        o.requestDeadlineMs = deadlineMs;
        server = std::make_unique<tools::UpdateServer>(o, [this](const std::string& l) {
            std::lock_guard lock(m);
            lines.push_back(l);
        });
    }
    int Start() { return port = server->Start(); }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port); }
    std::vector<std::string> Lines() {
        std::lock_guard lock(m);
        return lines;
    }
    TempDir dir, outside;
    std::mutex m;
    std::vector<std::string> lines;  // before the server: its threads write here until it stops
    std::unique_ptr<tools::UpdateServer> server;
    int port = 0;
};

// The body of a raw answer (after the blank line) and its status code.
std::pair<int, std::string> Split(const std::string& answer) {
    auto end = answer.find("\r\n\r\n");
    if (answer.size() < 12 || end == std::string::npos) return {0, ""};
    return {std::stoi(answer.substr(9, 3)), answer.substr(end + 4)};
}

}  // namespace

TEST(HostileUpdateClients, SlowClientsAreDroppedAndStarveNoOne) {
    Served s(1500);
    WriteFile(s.dir / "res_version", R"({"resVersion":2})");
    s.Start();
    // 200 clients that send their request a byte at a time, round after round.
    constexpr int kSlow = 200;
    std::vector<std::unique_ptr<RawClient>> slow;
    for (int i = 0; i < kSlow; ++i) {
        slow.push_back(std::make_unique<RawClient>(s.port));
        ASSERT_TRUE(slow.back()->connected());
    }
    const std::string request =
        "GET /res_version HTTP/1.1\r\nHost: x\r\nX-Padding: " + std::string(200, 'p') + "\r\n\r\n";
    size_t sent = 0;
    auto dribble = [&] {
        for (auto& c : slow) c->Send(request.substr(sent, 1));
        ++sent;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    };
    // Half a second in, every slow client is inside its request.
    for (int i = 0; i < 25; ++i) dribble();
    std::atomic<bool> served{false};
    platform::http::Response answer;
    double seconds = 0;
    std::thread correct([&] {
        platform::http::Options o;
        o.stallTimeoutSeconds = 5;
        auto t0 = std::chrono::steady_clock::now();
        answer = platform::http::Get(s.Base() + "/res_version", o);
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        served = true;
    });
    // The attack goes on while the correct client waits (bounded: 8 s at most).
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (!served && std::chrono::steady_clock::now() < end && sent < request.size() - 1) dribble();
    correct.join();
    EXPECT_TRUE(answer.ok()) << answer.error;
    EXPECT_EQ(answer.text, R"({"resVersion":2})");
    std::printf("a correct request took %.3f s while %d slow clients dribbled\n", seconds, kSlow);
    // None of them finished its request in time: each is dropped at its deadline.
    size_t closed = 0;
    for (auto& c : slow) closed += c->ClosedByServer(5) ? 1 : 0;
    EXPECT_EQ(closed, size_t(kSlow));
    size_t dropped = 0;
    for (auto& l : s.Lines()) dropped += l.find("dropped: request not complete within 1500 ms") != std::string::npos;
    EXPECT_EQ(dropped, size_t(kSlow));
}

TEST(HostileUpdateClients, LinksOutOfTheFolderAreNotFound) {
    Served s;
    WriteFile(s.outside / "secret", "outside");
    WriteFile(s.outside / "dir/secret", "outside");
    WriteFile(s.dir / "Android/real.ab", "inside");
    fs::create_symlink(s.outside / "secret", s.dir / "file-link");
    fs::create_directory_symlink(s.outside / "dir", s.dir / "dir-link");
    fs::create_symlink(s.dir / "Android/real.ab", s.dir / "inside-link");
    s.Start();
    struct Case {
        const char* path;
        long status;
    };
    for (const Case c : {Case{"/file-link", 404}, Case{"/dir-link/secret", 404}, Case{"/inside-link", 200},
                         Case{"/Android/real.ab", 200}}) {
        auto r = platform::http::Get(s.Base() + c.path);
        EXPECT_EQ(r.status, c.status) << c.path;
        EXPECT_NE(r.text, "outside") << c.path;
    }
}

TEST(HostileUpdateClients, AtMostOneRangeAndNoByteTwice) {
    Served s;
    std::string content;
    for (int i = 0; i < 1000; ++i) content += char('a' + i % 26);
    WriteFile(s.dir / "f", content);
    s.Start();
    auto get = [&](const std::string& range, const std::string& method = "GET") {
        RawClient c(s.port);
        c.Send(method + " /f HTTP/1.1\r\nHost: x\r\nConnection: close\r\n" +
               (range.empty() ? "" : "Range: " + range + "\r\n") + "\r\n");
        return c.ReadAll();
    };
    std::string many = "bytes=0-999";
    for (int i = 0; i < 49; ++i) many += ",0-999";
    struct Case {
        std::string range;
        int status;
        std::string body, contentRange;  // contentRange: the header's value, empty when there is none
    };
    const Case cases[] = {
        {"", 200, content, ""},
        {many, 200, content, ""},  // a list is answered with the file once
        {"bytes=10-19", 206, content.substr(10, 10), "bytes 10-19/1000"},
        {"bytes=990-", 206, content.substr(990), "bytes 990-999/1000"},
        {"bytes=-5", 206, content.substr(995), "bytes 995-999/1000"},
        {"bytes=-5000", 206, content, "bytes 0-999/1000"},  // longer than the file: all of it
        {"bytes=995-5000", 206, content.substr(995), "bytes 995-999/1000"},
        {"bytes=999-999", 206, content.substr(999), "bytes 999-999/1000"},
        {"bytes=1000-", 416, "", "bytes */1000"},
        {"bytes=-0", 416, "", "bytes */1000"},
        {"bytes=5-1", 200, content, ""},  // malformed: ignored
    };
    // The value of header `name` in a raw answer, or "" when it has none.
    auto header = [](const std::string& answer, const std::string& name) {
        const std::string head = answer.substr(0, answer.find("\r\n\r\n"));
        const size_t at = head.find("\r\n" + name + ": ");
        if (at == std::string::npos) return std::string();
        const size_t from = at + name.size() + 4;
        return head.substr(from, head.find("\r\n", from) - from);
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.range);
        const std::string answer = get(c.range);
        auto [status, body] = Split(answer);
        EXPECT_EQ(status, c.status);
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(header(answer, "Content-Length"), std::to_string(c.body.size()));
        EXPECT_EQ(header(answer, "Content-Range"), c.contentRange);
    }
    std::string head = get("", "HEAD");
    EXPECT_EQ(Split(head), std::make_pair(200, std::string()));
    EXPECT_NE(head.find("Content-Length: 1000\r\n"), std::string::npos) << head;
    EXPECT_EQ(Split(get("", "DELETE")).first, 405);
}

TEST(HostileUpdateClients, RequestsCannotForgeLogLinesAndConnectionsAreReused) {
    Served s;
    WriteFile(s.dir / "a", "A");
    s.Start();
    {
        RawClient c(s.port);
        // Two requests on one connection, the first with a line break and an escape in its path.
        c.Send(
            "GET /a%0a1.2.3.4%20GET%20/secret%20200%1b[2J HTTP/1.1\r\nHost: x\r\n\r\n"
            "GET /a HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        std::string both = c.ReadAll();
        EXPECT_NE(both.find("HTTP/1.1 404"), std::string::npos) << both;
        EXPECT_NE(both.find("HTTP/1.1 200"), std::string::npos) << both;
    }
    RawClient garbage(s.port);
    garbage.Send("\x01\x02 not http\r\n\r\n");
    EXPECT_EQ(Split(garbage.ReadAll()).first, 400);
    s.server->Stop();
    auto lines = s.Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "127.0.0.1 GET /a\\x0a1.2.3.4 GET /secret 200\\x1b[2J 404");
    EXPECT_EQ(lines[1], "127.0.0.1 GET /a 200");
    for (auto& l : lines)
        for (char ch : l) EXPECT_TRUE(ch >= 0x20 && ch != 0x7f) << l;
}

// A kept-alive connection that asks nothing more is closed as idle; one that began a request and
// stopped is dropped. Each says which in its line.
TEST(HostileUpdateClients, AnIdleKeptConnectionIsClosedAsIdleNotDropped) {
    Served s(300);
    WriteFile(s.dir / "a", "A");
    s.Start();
    RawClient idle(s.port), stalled(s.port);
    ASSERT_TRUE(idle.Send("GET /a HTTP/1.1\r\nHost: x\r\n\r\n"));
    ASSERT_TRUE(stalled.Send("GET /a HTTP/1.1\r\nHost: x\r\n\r\nGET /a HT"));
    // Everything until the server closes the connection: the answer, then nothing.
    EXPECT_EQ(Split(idle.ReadAll()).second, "A");
    EXPECT_TRUE(idle.ClosedByServer(10));
    EXPECT_TRUE(stalled.ClosedByServer(10));
    s.server->Stop();
    size_t idleLines = 0, dropped = 0;
    for (auto& l : s.Lines()) {
        idleLines += l.find("closed: idle for 300 ms after its last answer") != std::string::npos;
        dropped += l.find("dropped: request not complete within 300 ms") != std::string::npos;
    }
    EXPECT_EQ(idleLines, 1u);
    EXPECT_EQ(dropped, 1u);
}
