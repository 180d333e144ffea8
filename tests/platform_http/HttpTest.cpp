// The HTTP client: downloads with progress on the transfer thread, https with certificate checks.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <atomic>
#include <csignal>
#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "LoopbackHttpServer.h"
#include "TestSupport.h"
#include "platform/http/Http.h"
#include "tools/UpdateServer.h"

namespace fs = std::filesystem;
using namespace platform::http;

// The progress callback runs away from the test thread, so `m` guards everything that the two
// callbacks write and the test later reads.
TEST(Http, DownloadReportsProgressOnItsOwnThreadAndEndsAtAll) {
    testsupport::TempDir root;
    // 3 MiB and 5 bytes, 3145733 in all, is no multiple of a round block size, so the last report
    // is right only if the short final piece is counted too.
    const std::string content(3 * 1024 * 1024 + 5, 'q');
    testsupport::WriteFile(root / "Android/big.ab", content);
    tools::UpdateServer server(root.str(), [](const std::string&) {});
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Start());

    // These locals are captured by reference in the callbacks. Being declared before `client`,
    // they are destroyed after it.
    std::mutex m;
    std::condition_variable cv;
    std::vector<DownloadProgress> reports;
    std::thread::id progressThread;
    bool done = false;
    Response result;
    HttpClient client;
    // Set before the download starts, because reports may begin as soon as it does.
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
    // The predicate covers a download that finished before the wait began, as `done` is then
    // already true. The time limit turns a lost completion into a failure instead of a hang.
    ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return done; }));
    EXPECT_TRUE(result.ok()) << result.error;
    EXPECT_NE(progressThread, std::this_thread::get_id());
    // Must stop the test when there are no reports, since `back()` on an empty vector is
    // undefined.
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().percent, 100);
    EXPECT_EQ(reports.back().received, int64_t(content.size()));
    EXPECT_EQ(reports.back().total, int64_t(content.size()));
    EXPECT_EQ(testsupport::ReadFile(target), content);

    // A failed download leaves no partial file behind.
    auto missing = GetFile(base + "/Android/none.ab", (root / "none.bin").string());
    // The server did answer, so a 404 is a protocol error. A refused certificate or an overlong
    // text, tested further down, counts as a connection error.
    EXPECT_EQ(missing.result, ResultKind::ProtocolError);
    EXPECT_EQ(missing.status, 404);
    EXPECT_FALSE(fs::exists(root / "none.bin"));
    // Only http and https are spoken.
    testsupport::WriteFile(root / "local.txt", "local");
    // The file exists, so the refusal can't be blamed on a missing file.
    EXPECT_FALSE(Get("file://" + (root / "local.txt").string()).ok());
}

// A download whose file cannot be written fails, small or large (a small body is written only at its
// end), and leaves no file behind.
TEST(Http, ADownloadThatCannotBeWrittenFails) {
    testsupport::TempDir root;
    testsupport::WriteFile(root / "small.ab", std::string(5000, 's'));
    testsupport::WriteFile(root / "large.ab", std::string(3 << 20, 'l'));
    tools::UpdateServer server(root.str(), [](const std::string&) {});
    const std::string base = "http://127.0.0.1:" + std::to_string(server.Start());
    // Files may not grow past 1,000 bytes while the downloads run: writes fail with EFBIG.
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit tight = old;
    tight.rlim_cur = 1000;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &tight), 0);
    for (const std::string name : {"small.ab", "large.ab"}) {
        const fs::path out = root / ("out-" + name);
        const Response r = GetFile(base + "/" + name, out.string());
        EXPECT_FALSE(r.ok()) << name;
        EXPECT_NE(r.error.find("cannot write the download"), std::string::npos) << name << ": " << r.error;
        EXPECT_FALSE(fs::exists(out)) << name;
    }
    setrlimit(RLIMIT_FSIZE, &old);
}

// Many downloads at once share a bounded pool of connections, each kept open for the next file;
// while the first few are held, the rest wait their turn instead of opening more.
TEST(Http, DownloadsShareABoundedPoolOfKeptConnections) {
    testsupport::TempDir root;
    std::mutex m;
    std::condition_variable cv;
    std::set<int> ports;
    int running = 0, most = 0, finished = 0;
    bool release = false;
    testsupport::LoopbackHttpServer<> pool;  // after what its handler uses, so it stops first
    pool.server.Get(R"(/f(\d+))", [&](const httplib::Request& req, httplib::Response& res) {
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
    pool.server.set_keep_alive_max_count(100);
    pool.server.set_keep_alive_timeout(1);  // how long stop() waits for a kept connection
    const std::string base = pool.Start();
    constexpr int kFiles = 40;
    for (int i = 0; i < kFiles; ++i) {
        HttpClient client;
        client.DownloadFileAsync(base + "/f" + std::to_string(i), (root / ("f" + std::to_string(i))).string(),
                                 [&](const Response& r) {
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
        testsupport::LoopbackHttpServer<httplib::SSLServer> https((dir / (name + ".pem")).string().c_str(),
                                                                  (dir / (name + ".key")).string().c_str());
        ASSERT_TRUE(https.server.is_valid());
        https.server.Get("/res_version",
                         [](const httplib::Request&, httplib::Response& res) { res.set_content("{}", "text/plain"); });
        const std::string url = https.Start("https") + "/res_version";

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
    }
}

TEST(Http, TextAnswersAreBoundedDownloadsAreNot) {
    testsupport::LoopbackHttpServer<> text;
    const std::string body(1000, 't');
    text.server.Get("/text",
                    [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
    text.server.Post("/text",
                     [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "text/plain"); });
    const std::string url = text.Start() + "/text";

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
    testsupport::LoopbackHttpServer<> plain;
    plain.server.Get("/res_version", [&](const httplib::Request&, httplib::Response& res) {
        ++plainHits;
        res.set_content("plain", "text/plain");
    });
    plain.server.Get("/hop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/res_version"); });
    const std::string plainBase = plain.Start();
    const std::string toPlain = plainBase + "/res_version";

    testsupport::LoopbackHttpServer<httplib::SSLServer> secure((dir / "l.pem").string().c_str(),
                                                               (dir / "l.key").string().c_str());
    ASSERT_TRUE(secure.server.is_valid());
    secure.server.Get("/res_version",
                      [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    secure.server.Get("/to-https",
                      [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/res_version"); });
    secure.server.Get("/to-http", [&](const httplib::Request&, httplib::Response& res) { res.set_redirect(toPlain); });
    const std::string secureBase = secure.Start("https");
    Options trusted;
    trusted.caFile = (dir / "l.pem").string();

    auto same = Get(secureBase + "/to-https", trusted);
    EXPECT_TRUE(same.ok()) << same.error;
    EXPECT_EQ(same.text, "secure");
    auto downgraded = Get(secureBase + "/to-http", trusted);
    EXPECT_FALSE(downgraded.ok());
    EXPECT_EQ(plainHits.load(), 0);
    // Plain addresses still follow redirects.
    auto hop = Get(plainBase + "/hop");
    EXPECT_TRUE(hop.ok()) << hop.error;
    EXPECT_EQ(hop.text, "plain");
    EXPECT_EQ(plainHits.load(), 1);
}
