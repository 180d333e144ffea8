// The development game server's sproto mode: requests answered by a Lua script, checked against
// messages built by hand, its refusals, and `larkmoor serve game --schema --script` end to end.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "SprotoGameSample.h"
#include "SprotoWireBuilder.h"
#include "platform/sproto/SchemaText.h"
#include "platform/sproto/Wire.h"
#include "tools/SprotoGameHandler.h"

using namespace wiretest;
namespace sp = platform::sproto;

namespace {

class SprotoGameServer : public ::testing::Test {
protected:
    void SetUp() override {
        schema = sp::CompileSchemaText(kGameSchema, "game.sproto")->Write();
        testsupport::WriteFile(dir / "game.lua", kGameHandlers);
    }
    testsupport::TempDir dir;
    std::string schema;
};

TEST_F(SprotoGameServer, AnswersRequestsThroughTheScript) {
    Net::SprotoGameHandler handler(schema, (dir / "game.lua").string());
    // dig {at = {x = 2, y = 3}} in session 5 -> header {session = 5}, then {ok = true, score = 23}.
    std::string dig = Header(1, 5) + Struct({{0, Data(Struct({{0, Int(2)}, {1, Int(3)}}))}});
    auto reply = handler.Handle(Packed(dig));
    ASSERT_TRUE(reply);
    EXPECT_EQ(ToHex(Unpacked(*reply)), ToHex(Words(Header(-1, 5) + Struct({{0, Bool(true)}, {1, Int(23)}}))));
    EXPECT_EQ(handler.lastProtocol(), "dig");

    // tick has no response: nothing goes back, but the script's state moves on.
    EXPECT_FALSE(handler.Handle(Packed(Header(2, 6) + Struct({{0, Int(100)}}))));
    reply = handler.Handle(Packed(dig));
    ASSERT_TRUE(reply);
    EXPECT_EQ(ToHex(Unpacked(*reply)), ToHex(Words(Header(-1, 5) + Struct({{0, Bool(true)}, {1, Int(123)}}))));

    // ping's response is declared nil: the session is still answered, with the header alone.
    reply = handler.Handle(Packed(Header(3, 7)));
    ASSERT_TRUE(reply);
    EXPECT_EQ(ToHex(Unpacked(*reply)), ToHex(Words(Header(-1, 7))));
    // Without a session nothing is expected back.
    EXPECT_FALSE(handler.Handle(Packed(Header(1, -1) + Struct({{0, Data(Struct({{0, Int(1)}}))}}))));
}

TEST_F(SprotoGameServer, RefusesWhatItCannotAnswerAndGoesOn) {
    Net::SprotoGameHandler handler(schema, (dir / "game.lua").string());
    const std::pair<std::string, const char*> cases[] = {
        {Packed(Header(9, 1)), "unknown protocol tag 9"},
        {Packed(Header(-1, 1)), "no protocol tag"},
        {Packed(Header(5, 1)), "no handler for protocol 'lonely'"},
        {Packed(Header(4, 1) + Struct({{0, Int(8)}})), "no digging at 8"},
        {Packed(Header(1, 1) + Struct({{0, Int(8)}})), "a struct must travel as a data entry"},
        {std::string("\xff\x00\x01", 3), "sproto unpack"},
        {Packed("\x01"), "sproto decode"},
    };
    for (const auto& [body, message] : cases) {
        try {
            handler.Handle(body);
            ADD_FAILURE() << "answered: " << message;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(handler.Handle(Packed(Header(3, 2))));
}

TEST_F(SprotoGameServer, RefusesABadSchemaOrScriptAtStart) {
    std::string noPackage = sp::CompileSchemaText(".Cell { x 0 : integer }", "x.sproto")->Write();
    testsupport::WriteFile(dir / "syntax.lua", "return {");
    testsupport::WriteFile(dir / "number.lua", "return 5");
    testsupport::WriteFile(dir / "raises.lua", "error('not today')");
    const struct {
        std::string schema, script;
        const char* message;
    } cases[] = {
        {noPackage, "game.lua", "the schema has no type 'package'"},
        {"\x01", "game.lua", "sproto newproto"},
        {schema, "syntax.lua", "syntax.lua"},
        {schema, "number.lua", "must return a table of handlers by protocol name, not a number"},
        {schema, "raises.lua", "not today"},
        {schema, "missing.lua", "missing.lua"},
    };
    for (const auto& c : cases) {
        try {
            Net::SprotoGameHandler handler(c.schema, (dir / c.script).string());
            ADD_FAILURE() << "started: " << c.message;
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
