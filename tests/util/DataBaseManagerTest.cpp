// The saved-string cipher: lengths, round trips, failures and OpenSSL interoperation.
#include "util/DataBaseManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "platform/crypto/Cipher.h"
#include "platform/crypto/Digest.h"
#include "platform/engine/EngineLog.h"
#include "util/Log.h"

namespace {

// Captures log lines and turns the error channel on for as long as it lives. The sink keeps a
// pointer to this object, so it must stay where it was built and not be copied.
struct ErrorLines {
    std::vector<std::string> lines;
    ErrorLines() {
        platform::EngineLog::SetEcho(false);
        platform::EngineLog::SetSink([this](platform::LogLevel, std::string_view m) { lines.emplace_back(m); });
        GM::Log::isLogError = true;
    }
    // Runs before lines is destroyed, so the sink is gone while the vector it writes to still
    // exists. The error switch is set to off, whatever it was before.
    ~ErrorLines() {
        GM::Log::isLogError = false;
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
    }
};

// Drops line ends from the end of a command's output, so that it can be compared with text that
// has none.
std::string Trim(std::string s) {
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
    return s;
}

// The MD5 gives 32 hex digits, the 16 bytes that a two-key cipher takes. -nosalt leaves out the
// salt header and -A keeps the Base64 on one line. The command encrypts unless the caller adds -d.
std::string OpensslArgs(const std::string& key) {
    return "openssl enc -des-ede-ecb -K " + platform::crypto::Md5Hex(key) + " -nosalt -base64 -A";
}

TEST(DataBaseManager, CiphertextLengthsFollowThePadding) {
    struct Case {
        size_t plainBytes;
        size_t base64Chars;
    };
    // Padding adds 1 to 8 bytes, so a full block gains another one: 7 bytes become 8 and 12
    // characters, while 8 bytes become 16 and 24 characters. Even empty text gives one block.
    for (Case c : {Case{0, 12}, Case{7, 12}, Case{8, 24}, Case{15, 24}, Case{16, 32}}) {
        std::string out = DataBaseManager::EncryptString(std::string(c.plainBytes, 'x'), "k");
        EXPECT_EQ(out.size(), c.base64Chars) << c.plainBytes << " bytes";
        EXPECT_EQ(platform::crypto::Base64Decode(out).size() % 8, 0u);
    }
}

TEST(DataBaseManager, RoundTripsAnyText) {
    // The length 9 is passed because the literal starts with a zero byte, where a plain C string
    // would end.
    for (const std::string& text : {std::string(""), std::string("fossil"), std::string("化石 ✓ ünïcödé"),
                                    std::string("\0binary\xff\x01", 9), std::string(200, 'z')}) {
        for (std::string key : {"", "key", "钥匙"}) {
            EXPECT_EQ(DataBaseManager::DecryptString(DataBaseManager::EncryptString(text, key), key), text);
        }
    }
}

TEST(DataBaseManager, FailuresLogTheErrorLineAndGiveEmpty) {
    ErrorLines log;
    std::string enc = DataBaseManager::EncryptString("level 12 cleared with 3 fossils", "right");
    struct Case {
        std::string input, key, reason;
    };
    // A wrong key is noticed only through the padding, as the format has no checksum. "QUJD" is
    // valid Base64 but just 3 bytes. The last row cuts one group of 4 characters from 44, leaving
    // 30 bytes, which is no multiple of 8. Empty input fails too, since encrypted empty text still
    // has one block.
    for (const Case& c :
         std::vector<Case>{{enc, "wrong", "Padding is invalid and cannot be removed."},
                           {"not base64!", "right", "The input is not a valid Base-64 string"},
                           {"QUJD", "right", "Length of the data to decrypt is invalid."},
                           {"", "right", "Length of the data to decrypt is invalid."},
                           {enc.substr(0, enc.size() - 4), "right", "Length of the data to decrypt is invalid."}}) {
        log.lines.clear();
        EXPECT_EQ(DataBaseManager::DecryptString(c.input, c.key), "") << c.input;
        // Exactly one line per failure; this also protects the access to lines[0] below.
        ASSERT_EQ(log.lines.size(), 1u) << c.input;
        // The reason follows the full stop directly, without a space.
        EXPECT_EQ(log.lines[0], "DecryptString failed. return empty string." + c.reason);
    }
}

// One block whose last bytes are `block`'s: the first block of the encrypted text (ECB encrypts each
// block on its own, and a whole block of padding follows it).
std::string OneBlock(const std::string& block, const std::string& key) {
    const std::string two = platform::crypto::Base64Decode(DataBaseManager::EncryptString(block, key));
    return platform::crypto::Base64Encode(two.substr(0, 8));
}

// Every padding byte is checked, not only the last.
TEST(DataBaseManager, EveryPaddingByteMustBeTheCount) {
    ErrorLines log;
    struct Case {
        std::string block, plain;  // plain: what it decrypts to, empty with an error line when refused
        bool refused;
    };
    for (const Case& c : std::vector<Case>{
             {std::string("ABCDEFG\x02"), "", true},
             {std::string("ABCDE\x03\x02\x03"), "", true},
             {std::string("ABCDEFG\x00", 8), "", true},
             {std::string("ABCDEFG\x09"), "", true},
             {std::string("ABCDEFG\x01"), "ABCDEFG", false},
             {std::string("ABCDE\x03\x03\x03"), "ABCDE", false},
             {std::string(8, '\x08'), "", false},
         }) {
        log.lines.clear();
        EXPECT_EQ(DataBaseManager::DecryptString(OneBlock(c.block, "k"), "k"), c.plain)
            << testing::PrintToString(c.block);
        EXPECT_EQ(log.lines.size(), c.refused ? 1u : 0u) << testing::PrintToString(c.block);
    }
}

TEST(DataBaseManager, WithTheErrorChannelOffFailuresAreSilent) {
    ErrorLines log;
    // Has to come after the capture is built, as its constructor turns the channel on.
    GM::Log::isLogError = false;
    EXPECT_EQ(DataBaseManager::DecryptString("%%%%", "k"), "");
    EXPECT_TRUE(log.lines.empty());
}

// The format is the one `openssl enc -des-ede-ecb` reads and writes with the MD5 of the key as -K.
TEST(DataBaseManager, InteroperatesWithOpensslBothWays) {
    testsupport::TempDir tmp;
    // The texts cover an empty input, multi-byte characters and an exact block of 8 bytes, where
    // the padding fills a whole extra block.
    for (const std::string& text : {std::string("progress:{\"level\":12,\"gems\":340}"), std::string(""),
                                    std::string("八个字节") /* 12 bytes */, std::string(8, 'a')}) {
        std::string key = "player-42-key";
        std::string ours = DataBaseManager::EncryptString(text, key);
        testsupport::WriteFile(tmp / "ours.b64", ours);
        auto dec = testsupport::RunCommand(OpensslArgs(key) + " -d -in '" + (tmp / "ours.b64").string() + "'");
        ASSERT_EQ(dec.status, 0) << dec.err;
        EXPECT_EQ(dec.out, text);

        testsupport::WriteFile(tmp / "plain.txt", text);
        auto enc = testsupport::RunCommand(OpensslArgs(key) + " -in '" + (tmp / "plain.txt").string() + "'");
        ASSERT_EQ(enc.status, 0) << enc.err;
        // Without salt or chaining, the same text and key give the same bytes, so the two
        // ciphertexts can be compared directly and not just decrypted.
        EXPECT_EQ(Trim(enc.out), ours);
        EXPECT_EQ(DataBaseManager::DecryptString(Trim(enc.out), key), text);
    }
}

TEST(Base64, StrictDecodingTable) {
    struct Case {
        std::string text;
        bool ok;
        std::string bytes;
    };
    // Beyond plain groups, the table pins down what is refused: line breaks and spaces, too much
    // padding or padding in the wrong place, a group short of four characters, and the URL-safe
    // characters "-" and "_".
    for (const Case& c : std::vector<Case>{{"", true, ""},
                                           {"QQ==", true, "A"},
                                           {"QUI=", true, "AB"},
                                           {"QUJD", true, "ABC"},
                                           {"QUJD\n", false, ""},
                                           {"QU JD", false, ""},
                                           {"Q===", false, ""},
                                           {"QQ=A", false, ""},
                                           {"====", false, ""},
                                           {"QUJ", false, ""},
                                           {"QU-_", false, ""}}) {
        if (c.ok) {
            EXPECT_EQ(platform::crypto::Base64Decode(c.text), c.bytes) << c.text;
            // Accepted texts must also encode back to themselves, so each byte string has a single
            // spelling here.
            EXPECT_EQ(platform::crypto::Base64Encode(c.bytes), c.text);
        } else {
            EXPECT_THROW(platform::crypto::Base64Decode(c.text), platform::crypto::CipherError) << c.text;
        }
    }
}

}  // namespace
