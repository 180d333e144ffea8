// First-run extraction: what is copied, the status strings and their order.
#include "LauncherFixture.h"

#include <filesystem>

namespace fs = std::filesystem;
using testsupport::ReadFile;

// The versions 3 and 5 differ so that mixing up the resource and patch numbers would show. Each
// status names the item being copied, and "200" closes the list.
TEST_F(LauncherTest, FirstRunCopiesRecordsManifestsAndPackageJson) {
    WritePackaged(3, 5);
    std::vector<std::string> status;
    launcher->CheckExtractResource(Recorder(status));
    // The emptiness check comes first because back() on an empty vector is undefined.
    ASSERT_TRUE(RunUntil([&] { return !status.empty() && status.back() == "200"; }, 100));
    EXPECT_EQ(status,
              (std::vector<std::string>{"res_version", "Android", "package_msg", "script_version", "Script", "200"}));
    EXPECT_EQ(ReadFile(data / "Android/Android"), "android manifest v1");
    EXPECT_EQ(ReadFile(data / "Script/Script"), "script manifest v1");
    EXPECT_EQ(ReadFile(data / "package.json"), R"({"name":"fossil"})");
    // The working copies are the packaged records marked extracted, in compact form.
    Larkmoor::ResVersionData expected;
    Larkmoor::ParseVersionRecord(ReadFile(packaged / "res_version"), "p", expected);
    // Both marks are expected, not only the extraction one. Serializing the expected record with
    // the launcher's own functions allows a comparison byte for byte.
    expected.isExtractAll = expected.isDownloadAll = true;
    EXPECT_EQ(ReadFile(data / "res_version"), platform::DumpCompact(expected.Serialize()));
    EXPECT_TRUE(launcher->scriptVersionData.isExtractAll);
    EXPECT_EQ(launcher->scriptVersionData.patchVersion, 5);
    EXPECT_EQ(launcher->resVersionData.resVersion, 3);
    EXPECT_EQ(launcher->resVersionPath, (data / "res_version").string());
    // Nothing but the copies is left behind.
    EXPECT_FALSE(fs::exists(data / "res_version.tmp"));
}

// The first status is sent inside the call, and the next one needs a frame. A caller can therefore
// be called back before CheckExtractResource has returned.
TEST_F(LauncherTest, EachStepWaitsAsTheFramesGo) {
    WritePackaged();
    std::vector<std::string> status;
    launcher->CheckExtractResource(Recorder(status));
    // Before the first frame ends only the first step has been reported.
    EXPECT_EQ(status, std::vector<std::string>{"res_version"});
    RunFrames(1);
    EXPECT_EQ(status, (std::vector<std::string>{"res_version", "Android"}));
    RunFrames(20);
    EXPECT_EQ(status.back(), "200");
}

// With everything in place the second call sends "200" before it returns, without any frame. The
// extra frames afterwards show that it is not sent twice.
TEST_F(LauncherTest, NothingToCopyReportsDoneAtOnce) {
    WritePackaged();
    std::vector<std::string> first;
    launcher->CheckExtractResource(Recorder(first));
    ASSERT_TRUE(RunUntil([&] { return !first.empty() && first.back() == "200"; }, 100));

    std::vector<std::string> second;
    launcher->CheckExtractResource(Recorder(second));
    EXPECT_EQ(second, std::vector<std::string>{"200"});  // inside the call
    RunFrames(3);
    EXPECT_EQ(second, std::vector<std::string>{"200"});
}

// The cases share one folder. The first call in each round makes the folder complete: in the first
// round it extracts everything, and later it finds nothing to do.
TEST_F(LauncherTest, PartialExtractionCopiesOnlyWhatIsMissing) {
    struct Case {
        const char* remove;
        std::vector<std::string> expected;
    } cases[] = {
        {"package.json", {"package_msg", "200"}},
        // One record missing: both records and both manifests again.
        {"script_version", {"res_version", "Android", "script_version", "Script", "200"}},
        {"res_version", {"res_version", "Android", "script_version", "Script", "200"}},
    };
    WritePackaged();
    for (auto& c : cases) {
        std::vector<std::string> done;
        launcher->CheckExtractResource(Recorder(done));
        ASSERT_TRUE(RunUntil([&] { return !done.empty() && done.back() == "200"; }, 100));
        // Overwriting the manifest shows whether it gets copied again: "marker" survives when only
        // package.json is missing, and turns back into "android manifest v1" when a record is
        // missing.
        testsupport::WriteFile(data / "Android/Android", "marker");
        fs::remove(data / c.remove);

        std::vector<std::string> status;
        launcher->CheckExtractResource(Recorder(status));
        ASSERT_TRUE(RunUntil([&] { return !status.empty() && status.back() == "200"; }, 100)) << c.remove;
        EXPECT_EQ(status, c.expected) << c.remove;
        // The package.json case expects two statuses, so this is false; the record cases expect
        // five, so it is true.
        bool manifestCopied = c.expected.size() > 2;
        EXPECT_EQ(ReadFile(data / "Android/Android"), manifestCopied ? "android manifest v1" : "marker");
        EXPECT_TRUE(fs::exists(data / c.remove));
    }
}

// The packaged record lacks the extracted mark, so only the script half is repeated. The resource
// record is still marked and package.json is present, which leaves three statuses.
TEST_F(LauncherTest, RecordNotMarkedExtractedIsCopiedAgain) {
    WritePackaged();
    std::vector<std::string> done;
    launcher->CheckExtractResource(Recorder(done));
    ASSERT_TRUE(RunUntil([&] { return !done.empty() && done.back() == "200"; }, 100));
    // As if the process was killed between copying the record and marking it.
    testsupport::WriteFile(data / "script_version", ReadFile(packaged / "script_version"));
    std::vector<std::string> status;
    launcher->CheckExtractResource(Recorder(status));
    ASSERT_TRUE(RunUntil([&] { return !status.empty() && status.back() == "200"; }, 100));
    EXPECT_EQ(status, (std::vector<std::string>{"script_version", "Script", "200"}));
}

// The first callback gets only the status sent inside its own call; everything after the second
// call goes to the second callback.
TEST_F(LauncherTest, SecondCallReplacesTheCallback) {
    WritePackaged();
    std::vector<std::string> first, second;
    launcher->CheckExtractResource(Recorder(first));
    launcher->CheckExtractResource(Recorder(second));
    RunFrames(30);
    EXPECT_EQ(first, std::vector<std::string>{"res_version"});
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(second.back(), "200");
}

// "Script" is still reported because a status is sent before its copy is tried. After the failed
// copy no "200" follows, so a caller that waits only for "200" would wait forever.
TEST_F(LauncherTest, MissingPackagedFileEndsWithoutDone) {
    WritePackaged();
    fs::remove(packaged / "Script/Script");
    std::vector<std::string> status;
    launcher->CheckExtractResource(Recorder(status));
    // A fixed number of frames, since there is no final status to wait for.
    RunFrames(30);
    EXPECT_EQ(status, (std::vector<std::string>{"res_version", "Android", "package_msg", "script_version", "Script"}));
    EXPECT_TRUE(Logged("Script/Script"));
    // The script record was not marked extracted, so the next start copies it again.
    Larkmoor::ScriptVersionData onDisk;
    Larkmoor::ParseVersionRecord(ReadFile(data / "script_version"), "d", onDisk);
    EXPECT_FALSE(onDisk.isExtractAll);
}

// A packaged record that cannot be read ends the step with a status naming the file and the member,
// as a failed update does, instead of leaving the scripts to wait; the next start extracts again.
TEST_F(LauncherTest, ADamagedPackagedRecordEndsTheStepWithAStatus) {
    struct Case {
        const char* record;
        const char* text;
        std::vector<std::string> before;
        std::string reason;
    } cases[] = {
        {"res_version", "{\"resVersion\": \"3\"", {"res_version"}, "res_version: "},
        {"res_version", "{\"resVersion\": \"3\"}", {"res_version"}, "res_version: resVersion: expected an integer"},
        {"script_version",
         "{\"patchVersion\": [], \"files\": {}}",
         {"res_version", "Android", "package_msg", "script_version"},
         "script_version: patchVersion: expected an integer"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const char* f : {"res_version", "script_version", "package.json"}) fs::remove(data / f);
        WritePackaged();
        testsupport::WriteFile(packaged / c.record, c.text);
        std::vector<std::string> status;
        launcher->CheckExtractResource(Recorder(status));
        ASSERT_TRUE(RunUntil([&] { return status.size() > c.before.size(); }, 100)) << status.size();
        RunFrames(10);
        ASSERT_EQ(status.size(), c.before.size() + 1);
        EXPECT_EQ(std::vector<std::string>(status.begin(), status.end() - 1), c.before);
        const std::string& last = status.back();
        EXPECT_EQ(last.rfind("Extract Failed：", 0), 0u) << last;
        EXPECT_NE(last.find((packaged / c.record).string()), std::string::npos) << last;
        EXPECT_NE(last.find(c.reason), std::string::npos) << last;
        EXPECT_TRUE(Logged(c.reason));
    }
}

// Both records exist but cannot be used, so they are not treated as missing. The exception leaves
// CheckExtractResource directly instead of going through the callback, and the damaged file is not
// overwritten.
TEST_F(LauncherTest, DamagedWorkingCopyFailsTheCall) {
    WritePackaged();
    testsupport::WriteFile(data / "res_version", "");
    testsupport::WriteFile(data / "script_version", "{}");
    EXPECT_THROW(launcher->CheckExtractResource([](const std::string&) {}), std::runtime_error);
    EXPECT_EQ(ReadFile(data / "res_version"), "");
}
