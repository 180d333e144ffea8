// The JSON facade's error reports: every malformed document is a JsonParseError naming its source.
#include <gtest/gtest.h>

#include "platform/json/Json.h"

namespace {

TEST(ParseJson, MalformedDocumentsNameTheSourceAndTheReason) {
    // The row with the huge exponent follows the JSON grammar, but its value doesn't fit a double;
    // such a number is reported as malformed too.
    struct Case {
        const char* text;
        const char* reason;
    } cases[] = {
        {"{\"a\": 1", "unexpected end of input"},
        {"{\"a\": tru}", "invalid literal"},
        {"[1, 2,]", "unexpected ']'"},
        {"[2222222222222E222222222222222222222222]", "number overflow"},
        {"", "unexpected end of input"},
    };
    for (auto& c : cases) {
        try {
            platform::ParseJson(c.text, "levels/1.json");
            ADD_FAILURE() << "parsed: " << c.text;
        } catch (const platform::JsonParseError& e) {
            std::string what = e.what();
            // `rfind` from position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(what.rfind("levels/1.json: malformed JSON", 0), 0u) << what;
            EXPECT_NE(what.find(c.reason), std::string::npos) << what;
        }
    }
}

TEST(ParseJson, KeepsMemberOrderAndDumpsCompactly) {
    // `z` stands before `a`, so an object that sorted its keys would fail. The non-ASCII character
    // must come out as itself, not as an escape.
    auto doc = platform::ParseJson(R"({"z": 1, "a": [true, "文"]})", "t");
    EXPECT_EQ(platform::DumpCompact(doc), R"({"z":1,"a":[true,"文"]})");
}

}  // namespace
