// Version records: their compact JSON form, missing keys, bad input; md5file; the file-name check.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "launcher/LaunchManager.h"
#include "launcher/VersionData.h"
#include "platform/crypto/Digest.h"

using namespace Larkmoor;

namespace {

// Reads into a new record, so no values from an earlier parse can remain. Exceptions from
// ParseVersionRecord pass through to the test.
template <class R>
R Parse(const std::string& text) {
    R r;
    ParseVersionRecord(text, "test", r);
    return r;
}

}  // namespace

TEST(VersionData, WritesCompactFormWithKeysInOrder) {
    ResVersionData res;
    res.isDownloadAll = true;
    // "b.ab" goes in before "a.ab" and must come out first: the files keep their order of
    // insertion and are not sorted.
    res.files["b.ab"] = "0123456789abcdef0123456789abcdef";
    res.files["a.ab"] = "fedcba9876543210fedcba9876543210";
    res.resVersion = 3;
    // packageVersion was not set above, so the 1 in the text is its default in memory.
    EXPECT_EQ(platform::DumpCompact(res.Serialize()),
              R"({"isExtractAll":false,"isDownloadAll":true,"files":{"b.ab":"0123456789abcdef0123456789abcdef",)"
              R"("a.ab":"fedcba9876543210fedcba9876543210"},"packageVersion":1,"resVersion":3})");

    ScriptVersionData script;
    script.patchVersion = 7;
    EXPECT_EQ(platform::DumpCompact(script.Serialize()),
              R"({"isExtractAll":false,"isDownloadAll":false,"files":{},"patchVersion":7})");
}

TEST(VersionData, MissingKeysReadAsFalseZeroAndEmpty) {
    auto res = Parse<ResVersionData>(R"({"resVersion":4})");
    EXPECT_FALSE(res.isExtractAll);
    EXPECT_FALSE(res.isDownloadAll);
    EXPECT_TRUE(res.files.empty());
    EXPECT_EQ(res.packageVersion, 0);  // not the in-memory default of 1
    EXPECT_EQ(res.resVersion, 4);
    EXPECT_EQ(platform::DumpCompact(res.Serialize()),
              R"({"isExtractAll":false,"isDownloadAll":false,"files":{},"packageVersion":0,"resVersion":4})");
}

TEST(VersionData, DeserializeReplacesFilesAndRoundTrips) {
    ScriptVersionData s;
    // Reading must replace the file list, not merge into it, or names dropped by a newer record
    // would live on.
    s.files["stale.sc"] = "x";
    const std::string text =
        R"({"isExtractAll":true,"isDownloadAll":true,"files":{"l_main.sc":"aa","ui/l_x.sc":"BB"},"patchVersion":2})";
    ParseVersionRecord(text, "t", s);
    EXPECT_EQ(s.files.size(), 2u);
    EXPECT_EQ(s.files.count("stale.sc"), 0u);
    EXPECT_EQ(s.files["ui/l_x.sc"], "BB");
    // Comparing the whole text also shows that the upper-case "BB" is kept as written and the key
    // order survives.
    EXPECT_EQ(platform::DumpCompact(s.Serialize()), text);
}

TEST(VersionData, RejectsMalformedRecords) {
    const char* cases[] = {
        "",                               // empty working copy
        "[1,2]",                          // not an object
        R"({"files":[]})",                // files not an object
        R"({"files":{"a":1}})",           // digest not a string
        R"({"isExtractAll":"yes"})",      // flag not a boolean
        R"({"resVersion":"3"})",          // number as text
        R"({"resVersion":1.5})",          // not an integer
        R"({"resVersion":99999999999})",  // out of range
        R"({"isExtractAll":true)",        // cut short
        R"({"resVersion":1e400})",        // beyond a double
    };
    // Syntax errors, wrong types and numbers out of range all surface as std::runtime_error, so a
    // caller needs one handler. For example, 99999999999 is above the 32-bit maximum of
    // 2147483647.
    for (const char* text : cases) {
        ResVersionData r;
        EXPECT_THROW(ParseVersionRecord(text, "t", r), std::runtime_error) << text;
    }
}

TEST(Md5File, DigestOfContentAndFailureMessage) {
    testsupport::TempDir dir;
    testsupport::WriteFile(dir / "abc", "abc");
    testsupport::WriteFile(dir / "empty", "");
    EXPECT_EQ(LaunchManager::md5file((dir / "abc").string()), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(LaunchManager::md5file((dir / "empty").string()), "d41d8cd98f00b204e9800998ecf8427e");
    // Larger than one read buffer.
    std::string big(3 * 1024 * 1024 + 17, 'z');
    testsupport::WriteFile(dir / "big", big);
    EXPECT_EQ(LaunchManager::md5file((dir / "big").string()), platform::crypto::Md5Hex(big));

    // The second path is the folder itself. On Linux a folder can often be opened for reading and
    // fails only at the first read, so read errors must be reported as well as open errors.
    for (const auto& path : {(dir / "missing").string(), dir.str()}) {
        try {
            LaunchManager::md5file(path);
            ADD_FAILURE() << path;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("md5file() fail, error:", 0), 0u) << e.what();
            // Some reason must follow the fixed prefix.
            EXPECT_GT(std::string(e.what()).size(), std::string("md5file() fail, error:").size());
        }
    }
}

// A name is judged segment by segment between slashes. Only a segment that is exactly "." or ".."
// is refused, so "..hidden" and "a..b/c" pass, while "a/" fails for its empty last segment. The
// last case gives its length of 3 because a plain literal would end at the zero byte and be tested
// as "a".
TEST(RecordFileName, StaysInsideItsFolder) {
    struct Case {
        std::string name;
        bool safe;
    } cases[] = {
        {"l_main.sc", true},
        {"ui/panels/l_ui.sc", true},
        {"..hidden", true},
        {"a..b/c", true},
        {"", false},
        {"/etc/passwd", false},
        {"..", false},
        {"../x", false},
        {"a/../../x", false},
        {"a/./b", false},
        {"a//b", false},
        {"a/", false},
        {"a\\b", false},
        {"..\\x", false},
        {std::string("a\0b", 3), false},
    };
    for (auto& c : cases) EXPECT_EQ(IsSafeRecordFileName(c.name), c.safe) << c.name;
}

// A message is the record's name, the path of the key and the reason, joined by colons. A bad
// digest is named through its file, as in "files.a.ab", and a fault of the whole text is reported
// under "document".
TEST(VersionData, FaultsNameTheRecordAndTheKey) {
    const std::pair<const char*, const char*> cases[] = {
        {R"({"files":{"a.ab":1}})", "res_version: files.a.ab: the digest is not a string"},
        {R"({"resVersion":"3"})", "res_version: resVersion: expected an integer"},
        {R"({"isExtractAll":1})", "res_version: isExtractAll: expected true or false"},
        {R"([])", "res_version: document: expected an object"},
    };
    // The messages are compared in full, so a change of wording in the parser has to be made here
    // too.
    for (const auto& [text, message] : cases) {
        ResVersionData r;
        try {
            ParseVersionRecord(text, "res_version", r);
            ADD_FAILURE() << "accepted: " << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), message);
        }
    }
}
