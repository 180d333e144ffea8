// Update check and download against a loopback update server.
#include <sys/socket.h>
#include <netinet/in.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <map>

#include "LauncherFixture.h"
#include "LoopbackHttpServer.h"

namespace fs = std::filesystem;
using testsupport::LoopbackHttpServer;
using testsupport::ReadFile;
using testsupport::WriteFile;

namespace {

using Files = std::vector<std::pair<std::string, std::string>>;  // name, content

}  // namespace

class UpdateTest : public UpdatingLauncherTest {
protected:
    // Writes the server side: records with the digests of the contents (or the digests given).
    void Serve(int resVersion, const Files& res, int patchVersion, const Files& scripts,
               const std::map<std::string, std::string>& digestOverride = {}) {
        Larkmoor::ResVersionData r;
        r.resVersion = resVersion;
        for (auto& [name, content] : res) {
            WriteFile(served / "Android" / name, content);
            // An override changes only the record, never the file served, so a test can make the
            // two disagree. For example, l_main.sc can hold "tampered" while the record carries
            // the digest of "main v2".
            r.files[name] = digestOverride.count(name) ? digestOverride.at(name) : platform::crypto::Md5Hex(content);
        }
        Larkmoor::ScriptVersionData s;
        s.patchVersion = patchVersion;
        for (auto& [name, content] : scripts) {
            WriteFile(served / "Script" / name, content);
            s.files[name] = digestOverride.count(name) ? digestOverride.at(name) : platform::crypto::Md5Hex(content);
        }
        // Neither extraction nor download flag is set in what is served, so a flag found true in
        // the stored copy was set by the launcher.
        WriteFile(served / "res_version", platform::DumpCompact(r.Serialize()));
        WriteFile(served / "script_version", platform::DumpCompact(s.Serialize()));
    }

    std::vector<std::string> Downloading() const {
        std::vector<std::string> out;
        for (auto& s : status)
            if (s.rfind("Downloading：", 0) == 0) out.push_back(s);
        return out;
    }
};

// The versions asked for equal the extracted ones, which alone ends the update. Neither "Update
// resource..." nor "Update script..." is reported, and the server, which has no records here, is
// not contacted.
TEST_F(UpdateTest, UpToDateMakesNoRequest) {
    std::string url = StartServer();
    ASSERT_TRUE(Update(url, 1, 1));
    EXPECT_EQ(status, std::vector<std::string>{"200"});
    EXPECT_EQ(RequestCount(), 0u);
}

TEST_F(UpdateTest, DownloadsChangedFilesAndStoresServerRecords) {
    Serve(2, {{"Android", "android manifest v2"}, {"fossils/bones.ab", "bones v2"}}, 2,
          {{"Script", "script manifest v1"}, {"l_main.sc", "main v2"}, {"l_new.sc", "new v2"}});
    std::string url = StartServer();
    // Both numbers are above the extracted 1, so the resource pass and the script pass both run.
    ASSERT_TRUE(Update(url, 2, 2));
    EXPECT_TRUE(failures.empty());
    // Record order; unchanged "Script" is not fetched.
    EXPECT_EQ(Downloading(), (std::vector<std::string>{"Downloading：Android", "Downloading：fossils/bones.ab",
                                                       "Downloading：l_main.sc", "Downloading：l_new.sc"}));
    EXPECT_EQ(status.front(), "Update resource...");
    EXPECT_NE(std::find(status.begin(), status.end(), "Update script..."), status.end());
    EXPECT_EQ(ReadFile(data / "Android/Android"), "android manifest v2");
    EXPECT_EQ(ReadFile(data / "Android/fossils/bones.ab"), "bones v2");
    EXPECT_EQ(ReadFile(data / "Script/l_main.sc"), "main v2");
    EXPECT_TRUE(LeftoverDownloads().empty());

    // The server's records, both flags set, are the new working copies.
    Larkmoor::ResVersionData stored;
    Larkmoor::ParseVersionRecord(ReadFile(data / "res_version"), "d", stored);
    EXPECT_TRUE(stored.isExtractAll && stored.isDownloadAll);
    EXPECT_EQ(stored.resVersion, 2);
    EXPECT_EQ(stored.files.size(), 2u);
    EXPECT_EQ(launcher->resVersionData.resVersion, 2);
    EXPECT_EQ(launcher->scriptVersionData.patchVersion, 2);
    // The records in memory hold the new file lists too, not those of the extracted version.
    ASSERT_EQ(launcher->resVersionData.files.size(), 2u);
    EXPECT_EQ(launcher->resVersionData.files.find("fossils/bones.ab")->second, platform::crypto::Md5Hex("bones v2"));
    ASSERT_EQ(launcher->scriptVersionData.files.size(), 3u);
    EXPECT_EQ(launcher->scriptVersionData.files.find("l_new.sc")->second, platform::crypto::Md5Hex("new v2"));
    EXPECT_TRUE(launcher->scriptVersionData.isDownloadAll);

    // Each finished path reaches the update callback on the main thread, after its "Downloading：".
    RunFrames(3);
    auto local = (data / "Script/l_new.sc").string();
    auto it = std::find(status.begin(), status.end(), local);
    ASSERT_NE(it, status.end());
    // Both are iterators into `status`, so comparing them compares the order in which the two
    // texts arrived.
    EXPECT_LT(std::find(status.begin(), status.end(), "Downloading：l_new.sc"), it);
    EXPECT_TRUE(launcher->IsDownloadOK(local));
    // Two resource files and two script files; the unchanged "Script" was not downloaded and is
    // not counted.
    EXPECT_EQ(launcher->downloadFiles().size(), 4u);
    EXPECT_FALSE(Larkmoor::ThreadManager::Instance().IsRunning());
}

TEST_F(UpdateTest, MatchingLocalFilesAreNotFetched) {
    // l_main.sc: same digest as the local record (even though missing on disk);
    // extra.sc: new digest, but the file on disk already has it (an interrupted earlier update).
    WriteFile(data / "Script/extra.sc", "extra v2");
    // Resource version 1 is what is already there, so only the script pass runs. It finds nothing
    // to fetch and still ends with "200".
    Serve(1, {}, 2, {{"l_main.sc", "main v1"}, {"extra.sc", "extra v2"}});
    std::string url = StartServer();
    ASSERT_TRUE(Update(url, 1, 2));
    EXPECT_TRUE(Downloading().empty());
    EXPECT_EQ(status, (std::vector<std::string>{"Update script...", "200"}));
    // A digest equal to the one in the local record is enough to skip a file without looking at
    // the disk, so the missing l_main.sc stays missing.
    EXPECT_FALSE(fs::exists(data / "Script/l_main.sc"));
}

TEST_F(UpdateTest, UpperCaseServerDigestIsFetchedEveryTime) {
    std::string upper = platform::crypto::Md5Hex("x v2");
    // Md5Hex writes lower case. Raising the letters keeps the value of the digest but changes its
    // text, and digests are compared as text.
    for (auto& c : upper) c = char(std::toupper(c));
    Serve(1, {}, 2, {{"x.sc", "x v2"}}, {{"x.sc", upper}});
    std::string url = StartServer();
    ASSERT_TRUE(Update(url, 1, 2));
    // Downloaded, then its digest never matches the server's text: the update fails.
    EXPECT_EQ(Downloading(), std::vector<std::string>{"Downloading：x.sc"});
    EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/Script/x.sc"});
}

TEST_F(UpdateTest, BadDigestDeletesTheFileAndKeepsTheRecord) {
    std::string before = ReadFile(data / "script_version");
    // The resource pass is sound and goes first. In the script pass l_main.sc fails its digest,
    // and l_after.sc stands behind it to show that the pass stops there.
    Serve(2, {{"Android", "android manifest v2"}}, 2, {{"l_main.sc", "tampered"}, {"l_after.sc", "after"}},
          {{"l_main.sc", platform::crypto::Md5Hex("main v2")}});
    std::string url = StartServer();
    ASSERT_TRUE(Update(url, 2, 2));
    EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/Script/l_main.sc"});
    EXPECT_EQ(std::count(status.begin(), status.end(), "200"), 0);
    EXPECT_FALSE(fs::exists(data / "Script/l_main.sc"));
    EXPECT_TRUE(LeftoverDownloads().empty());
    EXPECT_FALSE(fs::exists(data / "Script/l_after.sc"));  // no further file
    // The script record is replaced only once the whole pass has succeeded. The old text staying
    // byte for byte means a later update still sees version 1 and tries again.
    EXPECT_EQ(ReadFile(data / "script_version"), before);
    // The resource pass had completed and keeps its new record.
    Larkmoor::ResVersionData res;
    Larkmoor::ParseVersionRecord(ReadFile(data / "res_version"), "d", res);
    // Each pass stores its own record when it completes, so a failed script pass leaves resources
    // at 2 and scripts at 1.
    EXPECT_EQ(res.resVersion, 2);
}

TEST_F(UpdateTest, MissingOrDamagedRecordFailsOnTheExtractionCallback) {
    std::string url = StartServer();
    // No records at all on the server: the resource record's fetch fails; no script pass.
    ASSERT_TRUE(Update(url, 2, 2));
    EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/res_version"});
    EXPECT_EQ(status, std::vector<std::string>{"Update resource..."});
    // A script pass started by mistake would show up only in later frames. These give it time to
    // send a request before the count is checked.
    RunFrames(5);
    EXPECT_EQ(RequestCount(), 1u);

    // This time the fetch succeeds but the JSON is cut short. The failure text is the same as for
    // a record that could not be fetched.
    WriteFile(served / "res_version", "{\"files\":");
    ASSERT_TRUE(Update(url, 2, 2));
    EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/res_version"});
}

TEST_F(UpdateTest, UnsafeFileNameIsRefusedAndNothingIsWritten) {
    // One name for each way out of the plain relative form: a parent step, an empty segment, a
    // leading slash and a backslash.
    for (std::string name : {"../escape.sc", "a//b.sc", "/abs.sc", "dir\\x.sc"}) {
        Larkmoor::ScriptVersionData s;
        s.patchVersion = 2;
        s.files[name] = platform::crypto::Md5Hex("evil");
        WriteFile(served / "script_version", platform::DumpCompact(s.Serialize()));
        WriteFile(served / "res_version", R"({"resVersion":1,"files":{}})");
        // The server is started in the first round only; later rounds rebuild the address from its
        // port, and rewriting the files in `served` is enough to change its answers.
        std::string url = server ? "http://127.0.0.1:" + std::to_string(server->port()) : StartServer();
        ASSERT_TRUE(Update(url, 1, 2)) << name;
        EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/Script/" + name});
        // The name is refused before the download is announced, so no "Downloading：" text appears.
        EXPECT_TRUE(Downloading().empty());
        // Joined to the Script folder, "../escape.sc" would land here, one level up.
        EXPECT_FALSE(fs::exists(data / "escape.sc"));
    }
}

TEST_F(UpdateTest, FilesystemFailuresEndTheUpdateAsFailed) {
    // A record naming a file and a file inside it, in either order: the second cannot be placed.
    struct Case {
        std::vector<std::string> names;
        std::string failing;
    };
    // In the first case "a" is placed as a file, so no folder "a" can be made for "a/b". In the
    // second, "c/d" makes the folder "c", so no file can take that name.
    const Case cases[] = {{{"a", "a/b"}, "a/b"}, {{"c/d", "c"}, "c"}};
    std::string url = StartServer();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failing);
        Larkmoor::ScriptVersionData s;
        s.patchVersion = 2;
        for (const auto& name : c.names) s.files[name] = platform::crypto::Md5Hex("content");
        // Only the first name is written, because the served folder cannot hold both a file and a
        // folder of the same name either.
        WriteFile(served / "Script" / c.names[0], "content");
        WriteFile(served / "script_version", platform::DumpCompact(s.Serialize()));
        WriteFile(served / "res_version", R"({"resVersion":1,"files":{}})");
        ASSERT_TRUE(Update(url, 1, 2));
        EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/Script/" + c.failing});
        EXPECT_EQ(std::count(status.begin(), status.end(), "200"), 0);
        EXPECT_TRUE(LeftoverDownloads().empty());
        EXPECT_TRUE(Logged(url + "/Script/" + c.failing + ": "));
    }
}

TEST_F(UpdateTest, ARecordThatCannotBeStoredFailsTheUpdate) {
    // The working copy's place is taken by a folder: the new record cannot be renamed there.
    fs::remove(data / "script_version");
    // The file inside keeps the folder from being empty, and a file cannot be renamed over a
    // folder.
    WriteFile(data / "script_version/keep", "x");
    Serve(1, {}, 2, {{"l_main.sc", "main v2"}});
    std::string url = StartServer();
    ASSERT_TRUE(Update(url, 1, 2));
    EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/script_version"});
    EXPECT_EQ(std::count(status.begin(), status.end(), "200"), 0);
    // The record in memory must not run ahead of the stored one: l_main.sc was fetched, yet the
    // version stays at 1.
    EXPECT_EQ(launcher->scriptVersionData.patchVersion, 1);
}

TEST_F(UpdateTest, DownloadTempFilesNeverTakeARecordFilesPlace) {
    // "x.download" is a legal name; it was once the temp name of "x".
    Serve(1, {}, 2, {{"x.download", "temp-like v1"}, {"x", "x v1"}});
    std::string url = StartServer();
    ASSERT_TRUE(Update(url, 1, 2));
    ASSERT_TRUE(failures.empty());
    EXPECT_EQ(ReadFile(data / "Script/x.download"), "temp-like v1");
    EXPECT_EQ(ReadFile(data / "Script/x"), "x v1");
    // Only "x" changes: its download must leave the other file alone.
    Serve(1, {}, 3, {{"x.download", "temp-like v1"}, {"x", "x v2"}});
    ASSERT_TRUE(Update(url, 1, 3));
    ASSERT_TRUE(failures.empty());
    // "x.download" has an unchanged digest and is not fetched again, so any damage to it could
    // only come from the download of "x".
    EXPECT_EQ(Downloading(), std::vector<std::string>{"Downloading：x"});
    EXPECT_EQ(ReadFile(data / "Script/x.download"), "temp-like v1");
    EXPECT_EQ(ReadFile(data / "Script/x"), "x v2");
    // Temp names are hidden, fresh on each call, beside the target and short whatever its length.
    for (std::string name : {std::string("x"), std::string(255, 'n')}) {
        const std::string target = (data / "Script" / name).string();
        const std::string t1 = Larkmoor::DownloadTempPath(target), t2 = Larkmoor::DownloadTempPath(target);
        EXPECT_NE(t1, t2);
        // Staying in the target's folder keeps the final rename within one filesystem.
        EXPECT_EQ(fs::path(t1).parent_path(), fs::path(target).parent_path());
        EXPECT_EQ(fs::path(t1).filename().string()[0], '.') << t1;
        EXPECT_LT(fs::path(t1).filename().string().size(), 64u) << t1;
    }
}

TEST_F(UpdateTest, StalledServerEndsTheUpdate) {
    platform::http::DefaultOptions().stallTimeoutSeconds = 1;
    // A listener that accepts connections and never answers.
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(fd, 16), 0);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    std::string silent = "http://127.0.0.1:" + std::to_string(ntohs(addr.sin_port));
    ASSERT_TRUE(Update(silent, 2, 1));
    EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + silent + "/res_version"});

    ::close(fd);

    // The record arrives, then the download stalls: the file's address is reported.
    LoopbackHttpServer<> stalling;
    const std::string digest = platform::crypto::Md5Hex("android manifest v2");
    stalling.server.Get("/res_version", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(R"({"resVersion":2,"files":{"Android":")" + digest + R"("}})", "text/plain");
    });
    stalling.server.Get("/Android/Android", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(100, "application/octet-stream", [&](size_t, size_t, httplib::DataSink&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return !stalling.stopping.load();
        });
    });
    std::string url = stalling.Start();
    ASSERT_TRUE(Update(url, 2, 1));
    EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/Android/Android"});
    EXPECT_TRUE(LeftoverDownloads().empty());
}

TEST_F(UpdateTest, FailedDownloadIsReportedNotAwaitedForEver) {
    // Listed on the server, but the file itself is not there: HTTP 404.
    Serve(2, {{"Android", "android manifest v2"}}, 1, {});
    // Serve wrote both the record and the file; removing the file leaves a record that lists
    // something the server cannot deliver.
    fs::remove(served / "Android/Android");
    std::string url = StartServer();
    ASSERT_TRUE(Update(url, 2, 1));
    EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/Android/Android"});
    // The extracted copy stays until a checked download replaces it.
    EXPECT_EQ(ReadFile(data / "Android/Android"), "android manifest v1");
    EXPECT_TRUE(LeftoverDownloads().empty());
}

TEST_F(UpdateTest, LaterUpdateRestartsTheWorker) {
    Serve(2, {{"Android", "android manifest v2"}}, 1, {});
    std::string url = StartServer();
    ASSERT_TRUE(Update(url, 2, 1));
    ASSERT_EQ(status.back(), "200");
    // The worker stops when an update ends, so the next update has to start it again.
    EXPECT_FALSE(Larkmoor::ThreadManager::Instance().IsRunning());

    Serve(3, {{"Android", "android manifest v3"}}, 1, {});
    ASSERT_TRUE(Update(url, 3, 1));
    EXPECT_TRUE(failures.empty());
    EXPECT_EQ(ReadFile(data / "Android/Android"), "android manifest v3");
}

TEST_F(UpdateTest, NetPostReportsTextOrError) {
    std::string url = StartServer();
    std::vector<std::string> got;
    launcher->NetPost(url + "/nothing-posts-here", Recorder(got));
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<std::string>{"error"});
    EXPECT_TRUE(Logged(url + "/nothing-posts-here result:ProtocolError"));

    LoopbackHttpServer<> events;
    std::mutex bodyLock;
    std::string body = "unset";
    events.server.Post("/event", [&](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(bodyLock);
        body = req.body;
        res.set_content("ok:" + req.get_param_value("eid"), "text/plain");
    });
    std::string base = events.Start();
    got.clear();
    launcher->NetPost(base + "/event?eid=7", Recorder(got));
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<std::string>{"ok:7"});
    {
        std::lock_guard lock(bodyLock);
        EXPECT_EQ(body, "");
    }
    EXPECT_TRUE(Logged(base + "/event?eid=7 result:ok:7"));

    got.clear();
    launcher->NetPost("http://127.0.0.1:1/refused", Recorder(got));
    ASSERT_TRUE(RunUntil([&] { return !got.empty(); }));
    EXPECT_EQ(got, std::vector<std::string>{"error"});
    EXPECT_TRUE(Logged("http://127.0.0.1:1/refused result:ConnectionError"));
}

// Many files at once: the reports, the files in place and the failure are those of one file after
// the other, whatever order the downloads finish in. The first files are the largest, so later ones
// arrive first; an up-to-date copy on disk is skipped without a word.
TEST_F(UpdateTest, ReportsKeepTheSerialOrderWhateverFinishesFirst) {
    struct Case {
        const char* what;
        int failing;   // index of the file that fails, -1: none
        bool missing;  // the failing file is not on the server (else its digest is wrong)
    };
    const Case cases[] = {
        {"all arrive", -1, false},
        {"a bad digest behind slow files", 6, false},
        {"a missing file before slow ones", 1, true},
    };
    const std::string url = StartServer();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(data / "Script");
        fs::create_directories(data / "Script");
        launcher->scriptVersionData.files.clear();
        launcher->scriptVersionData.isDownloadAll = false;
        Files scripts;
        std::map<std::string, std::string> digests;
        for (int i = 0; i < 30; ++i) {
            std::string name = "f" + std::to_string(10 + i) + ".sc";
            std::string content = (i < 4 ? std::string(size_t(3) << 20, char('a' + i)) : "small ") + std::to_string(i);
            scripts.emplace_back(name, content);
            if (i == c.failing && !c.missing) digests[name] = platform::crypto::Md5Hex("something else");
        }
        WriteFile(data / "Script" / scripts[3].first, scripts[3].second);  // already there
        Serve(1, {}, 2, scripts, digests);
        if (c.failing >= 0 && c.missing) fs::remove(served / "Script" / scripts[size_t(c.failing)].first);

        std::vector<std::string> expected = {"Update script..."};
        for (int i = 0; i < 30; ++i) {
            const std::string local = (data / "Script" / scripts[size_t(i)].first).string();
            if (i == 3) continue;
            expected.push_back("Downloading：" + scripts[size_t(i)].first);
            if (i == c.failing) {
                if (!c.missing) expected.push_back(local);
                expected.push_back("Update Failed：" + url + "/Script/" + scripts[size_t(i)].first);
                break;
            }
            expected.push_back(local);
        }
        if (c.failing < 0) expected.push_back("200");

        std::vector<std::string> reports;
        launcher->resStatusCallback = Recorder(reports);
        launcher->CheckUpdate(url, Recorder(reports), 1, 2);
        ASSERT_TRUE(RunUntil([&] {
            return !reports.empty() && (reports.back() == "200" || reports.back().rfind("Update Failed", 0) == 0);
        }));
        RunFrames(3);
        EXPECT_EQ(reports, expected);
        for (int i = 0; i < 30; ++i) {
            const bool placed = c.failing < 0 || i < c.failing || i == 3;
            EXPECT_EQ(fs::exists(data / "Script" / scripts[size_t(i)].first), placed) << i;
        }
        EXPECT_TRUE(LeftoverDownloads().empty());
    }
}

TEST_F(UpdateTest, AFailureCancelsTheDownloadsAfterIt) {
    // "a.sc" is missing; "b.sc" trickles nothing and would hold the update until the stall time-out
    // (longer than this test waits) unless the failure before it cancels it.
    LoopbackHttpServer<> stalling;
    std::atomic<int> stalled{0};
    const std::string record = R"({"patchVersion":2,"files":{"a.sc":")" + platform::crypto::Md5Hex("a") +
                               R"(","b.sc":")" + platform::crypto::Md5Hex("b") + R"("}})";
    stalling.server.Get("/script_version", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content(record, "text/plain");
    });
    stalling.server.Get("/Script/b.sc", [&](const httplib::Request&, httplib::Response& res) {
        ++stalled;
        res.set_content_provider(100, "application/octet-stream", [&](size_t, size_t, httplib::DataSink&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return !stalling.stopping.load();
        });
    });
    // The 404 waits until "b.sc" is on its way, so that there is something to cancel.
    stalling.server.Get("/Script/a.sc", [&](const httplib::Request&, httplib::Response& res) {
        for (int i = 0; i < 5000 && stalled == 0; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        res.status = 404;
    });
    const std::string url = stalling.Start();
    ASSERT_TRUE(Update(url, 1, 2));
    EXPECT_EQ(failures, std::vector<std::string>{"Update Failed：" + url + "/Script/a.sc"});
    EXPECT_EQ(Downloading(), std::vector<std::string>{"Downloading：a.sc"});
    EXPECT_EQ(stalled.load(), 1);
    EXPECT_TRUE(LeftoverDownloads().empty());
    EXPECT_FALSE(fs::exists(data / "Script/b.sc"));
}
