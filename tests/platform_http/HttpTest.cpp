// The HTTP client: downloads with progress on the transfer thread, https with certificate checks.
#include <gtest/gtest.h>

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "TestSupport.h"
#include "platform/http/Http.h"
#include "tools/UpdateServer.h"

namespace fs = std::filesystem;
using namespace platform::http;

TEST(Http, DownloadReportsProgressOnItsOwnThreadAndEndsAtAll) {
    testsupport::TempDir root;
    const std::string content(3 * 1024 * 1024 + 5, 'q');
    testsupport::WriteFile(root / "Android/big.ab", content);
    tools::UpdateServer server(root.str(), [](const std::string&) {});
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Start());

    std::mutex m;
    std::condition_variable cv;
    std::vector<DownloadProgress> reports;
    std::thread::id progressThread;
    bool done = false;
    Response result;
    HttpClient client;
    client.DownloadProgressChanged = [&](const DownloadProgress& p) {
        std::lock_guard lock(m);
        reports.push_back(p);
        progressThread = std::this_thread::get_id();
    };
    const std::string target = (root / "out.bin").string();
    client.DownloadFileAsync(base + "/Android/big.ab", target, [&](const Response& r) {
        std::lock_guard lock(m);
        result = r;
        done = true;
        cv.notify_one();
    });
    std::unique_lock lock(m);
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; }));
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_NE(progressThread, std::this_thread::get_id());
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_EQ(reports.back().received, int64_t(content.size()));
    EXPECT_EQ(reports.back().total, int64_t(content.size()));
    EXPECT_EQ(testsupport::ReadFile(target), content);

    // A failed download leaves no partial file behind.
    auto missing = GetFile(base + "/Android/none.ab", (root / "none.bin").string());
    EXPECT_EQ(missing.result, ResultKind::ProtocolError);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(fs::exists(root / "none.bin"));
    // Only http and https are spoken.
    testsupport::WriteFile(root / "local.txt", "local");
    EXPECT_FALSE(Get("file://" + (root / "local.txt").string()).ok());
}

// Many downloads at once share a bounded pool of connections, each kept open for the next file;
// while the first few are held, the rest wait their turn instead of opening more.
TEST(Http, DownloadsShareABoundedPoolOfKeptConnections) {
    testsupport::TempDir root;
    httplib::Server server;
    std::mutex m;
    std::condition_variable cv;
    std::set<int> ports;
    int running = 0, most = 0, finished = 0;
    bool release = false;
    server.Get(R"(/f(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
        std::unique_lock lock(m);
        ports.insert(req.remote_port);
        most = std::max(most, ++running);
        // The first round holds its connections until all of them are busy.
        cv.wait_for(lock, std::chrono::seconds(10), [&] { return release || running == 8; });
        release = true;
        cv.notify_all();
        --running;
        res.set_content("file " + req.matches[1].str(), "application/octet-stream");
    });
    server.set_keep_alive_max_count(100);
    server.set_keep_alive_timeout(1);  // how long stop() waits for a kept connection
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) {
        HttpClient client;
        client.DownloadFileAsync("http://127.0.0.1:" + std::to_string(port) + "/f" + std::to_string(i),
                                 (root / ("f" + std::to_string(i))).string(), [&](const Response& r) {
                                     std::lock_guard lock(m);
                                     finished += r.ok() ? 1 : 1000;
                                     cv.notify_all();
                                 });
    }
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return finished >= kFiles; }));
        EXPECT_EQ(finished, kFiles);
        EXPECT_EQ(most, 8);
        EXPECT_LE(ports.size(), 8u);
    }
    EXPECT_EQ(testsupport::ReadFile(root / "f39"), "file 39");
    server.stop();
    serving.join();
}

TEST(Http, HttpsChecksTheCertificateAndTheHostName) {
    testsupport::TempDir dir;
    auto makeCert = [&](const std::string& name, const std::string& san) {
        auto r = testsupport::RunCommand(
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=" + name + " -addext subjectAltName=" + san +
            " -keyout '" + (dir / (name + ".key")).string() + "' -out '" + (dir / (name + ".pem")).string() + "'");
        return r.status == 0;
    };
    if (!makeCert("loopback", "IP:127.0.0.1") || !makeCert("elsewhere", "DNS:example.invalid"))
        GTEST_SKIP() << "openssl command not available";

    for (std::string name : {"loopback", "elsewhere"}) {
        httplib::SSLServer server((dir / (name + ".pem")).string().c_str(), (dir / (name + ".key")).string().c_str());
        ASSERT_TRUE(server.is_valid());
        server.Get("/res_version",
                   [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "text/plain"); });
        int port = server.bind_to_any_port("127.0.0.1");
        std::thread t([&] { server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const std::string url = "https://127.0.0.1:" + std::to_string(port) + "/res_version";

        // Not trusted: refused.
        EXPECT_EQ(Get(url).result, ResultKind::ConnectionError) << name;
        Options trusted;
        trusted.caFile = (dir / (name + ".pem")).string();
        auto r = Get(url, trusted);
        if (name == "loopback") {
            EXPECT_TRUE(r.ok()) << r.error;
            EXPECT_EQ(r.text, "{}");
        } else {
            // Trusted, but issued for another host: refused as well.
            EXPECT_EQ(r.result, ResultKind::ConnectionError) << r.error;
        }
        server.stop();
        t.join();
    }
}

namespace {
// Listens on a free loopback port until destroyed.
template <class Server>
struct Running {
    Server& server;
    int port;
    std::thread thread;
    explicit Running(Server& s) : server(s), port(s.bind_to_any_port("127.0.0.1")) {
        thread = std::thread([this] { server.listen_after_bind(); });
        for (int i = 0; i < 5000 && !server.is_running(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~Running() {
        server.stop();
        thread.join();
    }
    std::string Base(const char* scheme) const { return std::string(scheme) + "://127.0.0.1:" + std::to_string(port); }
};
}  // namespace

TEST(Http, TextAnswersAreBoundedDownloadsAreNot) {
    httplib::Server server;
    const std::string body(1000, 't');
    server.Get("/text", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
    server.Post("/text", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
    Running running(server);
    const std::string url = running.Base("http") + "/text";

    Options exact;
    exact.maxTextBytes = body.size();
    auto r = Get(url, exact);
    EXPECT_TRUE(r.ok()) << r.error;
    EXPECT_EQ(r.text, body);

    Options tight;
    tight.maxTextBytes = body.size() - 1;
    for (const Response& over : {Get(url, tight), Post(url, tight)}) {
        EXPECT_EQ(over.result, ResultKind::ConnectionError);
        EXPECT_NE(over.error.find("longer than 999 bytes"), std::string::npos) << over.error;
        EXPECT_TRUE(over.text.empty());
    }

    testsupport::TempDir dir;
    auto file = GetFile(url, (dir / "out.bin").string(), {}, tight);
    EXPECT_TRUE(file.ok()) << file.error;
    EXPECT_EQ(testsupport::ReadFile(dir / "out.bin"), body);
}

TEST(Http, RedirectsFromHttpsStayOnHttps) {
    testsupport::TempDir dir;
    auto made = testsupport::RunCommand(
        "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=loopback -addext subjectAltName=IP:127.0.0.1"
        " -keyout '" +
        (dir / "l.key").string() + "' -out '" + (dir / "l.pem").string() + "'");
    if (made.status != 0) GTEST_SKIP() << "openssl command not available";

    std::atomic<int> plainHits{0};
    httplib::Server plain;
    plain.Get("/res_version", [&](const httplib::Request&, httplib::Response& res) {
        ++plainHits;
        res.set_content("plain", "text/plain");
    });
    plain.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/res_version"); });
    Running plainRunning(plain);

    httplib::SSLServer secure((dir / "l.pem").string().c_str(), (dir / "l.key").string().c_str());
    ASSERT_TRUE(secure.is_valid());
    const std::string toPlain = plainRunning.Base("http") + "/res_version";
    secure.Get("/res_version",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    secure.Get("/to-https", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/res_version"); });
    secure.Get("/to-http", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(toPlain); });
    Running secureRunning(secure);
    Options trusted;
    trusted.caFile = (dir / "l.pem").string();

    auto same = Get(secureRunning.Base("https") + "/to-https", trusted);
    EXPECT_TRUE(same.ok()) << same.error;
    EXPECT_EQ(same.text, "secure");
    auto downgraded = Get(secureRunning.Base("https") + "/to-http", trusted);
    EXPECT_FALSE(downgraded.ok());
    EXPECT_EQ(plainHits.load(), 0);
    // Plain addresses still follow redirects.
    auto hop = Get(plainRunning.Base("http") + "/hop");
    EXPECT_TRUE(hop.ok()) << hop.error;
    EXPECT_EQ(hop.text, "plain");
    EXPECT_EQ(plainHits.load(), 1);
}
