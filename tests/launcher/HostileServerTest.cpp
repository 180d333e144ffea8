// Update servers that attack the launcher: a body that trickles, a body without end, credentials in
// the address; and what a killed update leaves behind, and names as long as the filesystem allows.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>

#include "LauncherFixture.h"
#include "LoopbackHttpServer.h"
#include "util/Log.h"

namespace fs = std::filesystem;
using testsupport::LoopbackHttpServer;
using testsupport::ReadFile;
using testsupport::WriteFile;

class HostileServerTest : public UpdatingLauncherTest {
protected:
    void TearDown() override {
        platform::http::DefaultOptions() = platform::http::Options{};
        GM::Log::isLogDebug = false;
        UpdatingLauncherTest::TearDown();
    }
    // A record of version 2 naming one resource file "Android" with the digest of `content`.
    void ServeRecord(LoopbackHttpServer<>& s, const std::string& content) {
        std::string digest = platform::crypto::Md5Hex(content);
        s.server.Get("/res_version", [digest](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"resVersion":2,"files":{"Android":")" + digest + R"("}})", "text/plain");
        });
    }
};

TEST_F(HostileServerTest, TrickleAndEndlessBodiesFailTheUpdate) {
    platform::http::DefaultOptions().stallTimeoutSeconds = 1;
    platform::http::DefaultOptions().maxFileBytes = 1 << 20;
    struct Case {
        const char* name;
        bool endless;
    };
    for (const Case c : {Case{"trickle", false}, Case{"endless", true}}) {
        SCOPED_TRACE(c.name);
        LoopbackHttpServer<> hostile;
        ServeRecord(hostile, "android manifest v2");
        std::atomic<int64_t> sent{0};
        hostile.server.Get("/Android/Android", [&](const httplib::Request&, httplib::Response& res) {
            if (!c.endless) {
                // 20 bytes a second: far above the old 1 byte/s rule, far below 1 KiB/s.
                res.set_content_provider(1 << 20, "application/octet-stream",
                                         [&](size_t, size_t, httplib::DataSink& sink) {
                                             std::this_thread::sleep_for(std::chrono::milliseconds(50));
                                             sent += 1;
                                             return !hostile.stopping && sink.write("x", 1);
                                         });
                return;
            }
            // No length announced, and bytes as fast as they go, bounded by the test's own cap.
            res.set_chunked_content_provider("application/octet-stream", [&](size_t, httplib::DataSink& sink) {
                static const std::string block(64 * 1024, 'z');
                if (hostile.stopping || sent > (int64_t(64) << 20)) return false;
                sent += int64_t(block.size());
                return sink.write(block.data(), block.size());
            });
        });
        const std::string url = hostile.Start();
        ASSERT_TRUE(Update(url, 2, 1));
        EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/Android/Android"});
        EXPECT_TRUE(LeftoverDownloads().empty());
        EXPECT_EQ(ReadFile(data / "Android/Android"), "android manifest v1");
        if (c.endless) {
            EXPECT_TRUE(Logged("longer than 1048576 bytes"));
            // Stopped near the cap, not at the server's own end.
            EXPECT_LT(sent.load(), int64_t(32) << 20);
        } else {
            EXPECT_LT(sent.load(), 200);
        }
    }
}

TEST_F(HostileServerTest, CredentialsInTheAddressAreNeverLoggedOrReported) {
    GM::Log::isLogDebug = true;
    LoopbackHttpServer<> hostile;
    ServeRecord(hostile, "android manifest v2");
    // The record arrives; the file is not there.
    const std::string url = hostile.Start();
    const std::string withCredentials = "http://alice:s3cr3t-pw@" + url.substr(7);
    ASSERT_TRUE(Update(withCredentials, 2, 1));
    EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：http://***@" + url.substr(7) + "/Android/Android"});
    std::lock_guard lock(mutex);
    ASSERT_FALSE(logLines.empty());
    for (const auto& line : logLines) {
        EXPECT_EQ(line.find("s3cr3t"), std::string::npos) << line;
        EXPECT_EQ(line.find("alice"), std::string::npos) << line;
    }

    struct Case {
        std::string in, shown;
    };
    for (const Case& c : {Case{"https://u:p@host:8/a@b", "https://***@host:8/a@b"},
                          Case{"http://host/p?q=u:p@x", "http://host/p?q=u:p@x"},
                          Case{"http://token@host", "http://***@host"}, Case{"no address", "no address"}})
        EXPECT_EQ(platform::http::RedactUrl(c.in), c.shown);
}

TEST_F(HostileServerTest, AFinishedDownloadIsReportedOnceWithItsDigest) {
    GM::Log::isLogDebug = true;
    const std::string content(300000, 'b');
    LoopbackHttpServer<> hostile;
    ServeRecord(hostile, content);
    hostile.server.Get("/Android/Android", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(content, "application/octet-stream");
    });
    const std::string url = hostile.Start();
    ASSERT_TRUE(Update(url, 2, 1));
    ASSERT_TRUE(failures.empty());
    EXPECT_EQ(ReadFile(data / "Android/Android"), content);
    std::lock_guard lock(mutex);
    size_t reports = 0;
    for (const auto& line : logLines)
        if (line.find("download") != std::string::npos && line.find("300000") != std::string::npos) ++reports;
    EXPECT_EQ(reports, 1u);

    // The client digests the body as it writes it.
    auto r = platform::http::GetFile(url + "/Android/Android", (data / "copy").string());
    EXPECT_EQ(r.md5, platform::crypto::Md5Hex(content));
    EXPECT_EQ(r.received, int64_t(content.size()));
}

TEST_F(HostileServerTest, LongestNamesDownloadAndStaleTempFilesOfDeadProcessesGo) {
    // A process that has ended: its id is free (until the system reuses it).
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // _exit ends the child without running the exit handlers and destructors it copied from the
    // test process.
    if (child == 0) _exit(0);
    ::waitpid(child, nullptr, 0);
    // The number after the second dot is a process id. The child was waited for first, because
    // until then its id would still count as in use.
    const std::string dead = ".0123456789abcdef." + std::to_string(child) + "-0.download";
    // The parent of the test process is still running, so its id stands for a download in
    // progress.
    const std::string live = ".0123456789abcdef." + std::to_string(::getppid()) + "-0.download";
    WriteFile(data / "Script" / dead, "left by a killed update");
    // A stale file in a subfolder shows that the cleanup goes below the top level.
    WriteFile(data / "Android/sub" / dead, "left by a killed update");
    WriteFile(data / "Script" / live, "being written by another process");
    WriteFile(data / "Script/.x.download", "not a temp name of ours");

    // 255 bytes is the usual limit for one file name on Linux, so a temporary name made by adding
    // a suffix to this one could not be created.
    const std::string longName(255, 'L');
    const std::string content = "longest name";
    Larkmoor::ScriptVersionData s;
    s.patchVersion = 2;
    s.files[longName] = platform::crypto::Md5Hex(content);
    WriteFile(served / "Script" / longName, content);
    WriteFile(served / "script_version", platform::DumpCompact(s.Serialize()));
    // The resource version stays at 1, as extracted, so only the script side has something to
    // download.
    WriteFile(served / "res_version", R"({"resVersion":1,"files":{}})");
    const std::string url = StartServer();
    ASSERT_TRUE(Update(url, 1, 2));
    EXPECT_TRUE(failures.empty()) << (failures.empty() ? "" : failures[0]);
    EXPECT_EQ(ReadFile(data / "Script" / longName), content);

    EXPECT_FALSE(fs::exists(data / "Script" / dead));
    EXPECT_FALSE(fs::exists(data / "Android/sub" / dead));
    EXPECT_TRUE(fs::exists(data / "Script" / live));
    EXPECT_TRUE(fs::exists(data / "Script/.x.download"));
}
