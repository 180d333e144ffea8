// Whole-file reads take only regular files of bounded size and say why they refuse the others.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/fs/Files.h"

namespace fs = std::filesystem;
using testsupport::TempDir;
using testsupport::WriteFile;

// A row passes only if the refusal names both the full path and the reason. The fixtures are made
// first because the read loop opens them by name, and the expected text for `dangling` is built
// from the temporary folder's own path.
TEST(ReadAll, RefusesWhatIsNotABoundedRegularFileAndSaysWhy) {
    TempDir dir;
    WriteFile(dir / "ok.txt", "fine");
    WriteFile(dir / "big.txt", std::string(2000, 'b'));
    fs::create_directories(dir / "folder");
    // The assertion stops the test if the pipe can't be made, since otherwise the `fifo` row would
    // meet a missing file and report the wrong reason.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);  // would block a reader for ever
    fs::create_symlink("/dev/zero", dir / "zero");         // would never end
    // Nothing named `gone` is ever created, so the link exists while following it fails. The
    // expected message names the link's target, which a bare "No such file" would not.
    fs::create_symlink(dir / "gone", dir / "dangling");
    // The link points at itself, so resolving it never reaches a file and the system gives up with
    // the error text that the `loop` row expects.
    fs::create_symlink(dir / "loop", dir / "loop");
    // Sparse: larger than the default limit without taking the disk.
    WriteFile(dir / "huge.txt", "");
    // One byte over the default limit is the smallest size that must be refused. `resize_file`
    // needs an existing file, hence the empty write before it.
    fs::resize_file(dir / "huge.txt", platform::fs::kMaxTextBytes + 1);
    struct Case {
        const char* name;
        // Inclusive: the 2000 bytes of big.txt are read with a limit of 2000 and refused with
        // 1999.
        size_t limit;
        std::string fragment;  // empty: reads
    };
    const Case cases[] = {
        {"ok.txt", platform::fs::kMaxTextBytes, ""},
        {"big.txt", 2000, ""},
        {"big.txt", 1999, "longer than the limit of 1999 bytes"},
        {"huge.txt", platform::fs::kMaxTextBytes, "longer than the limit of 64 MiB"},
        {"folder", platform::fs::kMaxTextBytes, "a folder, not a file"},
        {"fifo", platform::fs::kMaxTextBytes, "not a regular file"},
        {"zero", platform::fs::kMaxTextBytes, "not a regular file"},
        {"dangling", platform::fs::kMaxTextBytes,
         "a symbolic link to " + (dir / "gone").string() + ", which does not exist"},
        {"loop", platform::fs::kMaxTextBytes, "Too many levels of symbolic links"},
        {"missing", platform::fs::kMaxTextBytes, "No such file or directory"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = (dir / c.name).string();
        if (c.fragment.empty()) {
            EXPECT_NO_THROW(platform::fs::ReadAll(path, c.limit));
            continue;
        }
        try {
            platform::fs::ReadAll(path, c.limit);
            // Reached only if nothing was thrown. It records the failure without leaving the test,
            // so the remaining rows still run.
            ADD_FAILURE() << "read";
        } catch (const platform::fs::FileError& e) {
            EXPECT_NE(std::string(e.what()).find(path + ": cannot read"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.fragment), std::string::npos) << e.what();
        }
    }
}

// A kept buffer is reused: what it held before never shows through, nor after a refusal.
TEST(ReadAll, IntoABufferGivesExactlyTheFile) {
    TempDir dir;
    WriteFile(dir / "empty", "");
    WriteFile(dir / "short", "abc");
    const std::string big(300000, 'z');
    WriteFile(dir / "big", big);
    std::string buffer(500000, '#');
    for (const auto& [name, content] :
         {std::pair<std::string, std::string>{"short", "abc"}, {"big", big}, {"empty", ""}}) {
        platform::fs::ReadAll((dir / name).string(), buffer, platform::fs::kMaxResourceBytes);
        EXPECT_TRUE(buffer == content) << name << ": " << buffer.size() << " bytes";
        EXPECT_TRUE(platform::fs::ReadAll((dir / name).string()) == content) << name;
    }
    buffer = "left over";
    EXPECT_THROW(platform::fs::ReadAll((dir / "big").string(), buffer, 1000), platform::fs::FileError);
    EXPECT_TRUE(buffer.empty());
    // Files whose stated size is 0 but which have content are read to their end.
    platform::fs::ReadAll("/proc/self/status", buffer, platform::fs::kMaxTextBytes);
    EXPECT_NE(buffer.find("Name:"), std::string::npos);
}

TEST(TempPathBeside, ShortHiddenAndFreshBesideAnyTarget) {
    TempDir dir;
    // A single name of 255 bytes is the usual maximum on Linux filesystems. Adding `.tmp` to it
    // would give 259 bytes, so the temporary name can't be the target's name with a suffix.
    const std::string longest = (dir / std::string(255, 'n')).string();
    WriteFile(longest, "");  // the filesystem takes the name itself
    const std::string a = platform::fs::TempPathBeside(longest, ".tmp"),
                      b = platform::fs::TempPathBeside(longest, ".tmp");
    // Two calls for one target must differ, or two writers would share a temporary file.
    EXPECT_NE(a, b);
    // Staying in the target's folder keeps both names on one filesystem, which a rename needs.
    EXPECT_EQ(fs::path(a).parent_path(), dir.path());
    EXPECT_EQ(fs::path(a).filename().string()[0], '.');
    EXPECT_TRUE(a.ends_with(".tmp"));
    // Writing the longest legal name goes through its temporary file.
    EXPECT_NO_THROW(platform::fs::WriteAtomic(longest, "content"));
    EXPECT_EQ(testsupport::ReadFile(longest), "content");
}
