// The packer's version records.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "launcher/VersionData.h"
#include "platform/crypto/Digest.h"
#include "tools/VersionRecordWriter.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(VersionRecordWriter, ListsEveryBundleWithItsDigestManifestLast) {
    testsupport::TempDir out;
    // The file named like its folder is the manifest. It goes to the end of the list, although by
    // name it would sort before a.ab.
    WriteFile(out / "Android/Android", "res manifest");
    WriteFile(out / "Android/fossils/bone.ab", "bone");
    WriteFile(out / "Android/a.ab", "a");
    // A leftover temporary file, which must not appear in the record.
    WriteFile(out / "Android/a.ab.tmp", "half");
    WriteFile(out / "Script/Script", "script manifest");
    WriteFile(out / "Script/l_main.sc", "main");
    WriteFile(out / "pkg.json", R"({"v":2})");

    // The values are the resource version 3, the script patch version 4, the package version 1 and
    // the file that is copied to package.json.
    tools::WriteVersionRecords(out.str(), {3, 4, 1, (out / "pkg.json").string()});

    using platform::crypto::Md5Hex;
    // Compared as exact text, so key order and the absence of spaces are part of what is checked.
    // Paths are relative to the platform folder and use forward slashes.
    EXPECT_EQ(ReadFile(out / "res_version"), R"({"isExtractAll":false,"isDownloadAll":false,"files":{"a.ab":")" +
                                                 Md5Hex("a") + R"(","fossils/bone.ab":")" + Md5Hex("bone") +
                                                 R"(","Android":")" + Md5Hex("res manifest") +
                                                 R"("},"packageVersion":1,"resVersion":3})");
    // The script record is read back with the launcher's own parser, which shows that writer and
    // reader agree.
    Larkmoor::ScriptVersionData script;
    Larkmoor::ParseVersionRecord(ReadFile(out / "script_version"), "s", script);
    EXPECT_EQ(script.patchVersion, 4);
    ASSERT_EQ(script.files.size(), 2u);
    EXPECT_EQ(script.files.begin()->first, "l_main.sc");
    EXPECT_EQ(ReadFile(out / "package.json"), R"({"v":2})");
}

TEST(VersionRecordWriter, EmptyFoldersGiveEmptyLists) {
    testsupport::TempDir out;
    // Neither folder is created here: a missing one counts as empty, the versions default to 0,
    // and without a package file no package.json is written.
    tools::WriteVersionRecords(out.str(), {});
    EXPECT_EQ(ReadFile(out / "script_version"),
              R"({"isExtractAll":false,"isDownloadAll":false,"files":{},"patchVersion":0})");
    EXPECT_FALSE(std::filesystem::exists(out / "package.json"));
}
