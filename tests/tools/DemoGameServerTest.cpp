// The demo's game server script (examples/demo/proto/game_server.lua) against a client that plays
// without end: what one connection makes it keep stays bounded, and unknown levels are logged once.
#include <gtest/gtest.h>

#include <cstdlib>

#include "SprotoGameSample.h"
#include "TestSupport.h"
#include "platform/fs/Files.h"
#include "platform/sproto/SchemaText.h"
#include "tools/SprotoGameHandler.h"

using namespace wiretest;

namespace {

class DemoGameServer : public ::testing::Test {
protected:
    void SetUp() override {
        schema =
            platform::sproto::CompileSchemaText(platform::fs::ReadAll("examples/demo/proto/game.sproto"), "game.sproto")
                ->Write();
        // Level 1: three rows, the first one open ground.
        testsupport::WriteFile(levels / "map_1.lua", R"(Config.MapConfig = Config.MapConfig or {}
Config.MapConfig[1] = { mapId = 1, bgHeight = 3, tileDataList = { 101, 102, 103 }, fossilList = {} })");
        ::setenv("LARKMOOR_DEMO_LEVELS", levels.str().c_str(), 1);
    }
    void TearDown() override { ::unsetenv("LARKMOOR_DEMO_LEVELS"); }

    // A handler whose state may not hold more than `megabytes`: what the script keeps must fit.
    std::unique_ptr<Net::SprotoGameHandler> Handler(size_t megabytes) {
        Net::HandlerBudget budget;
        budget.memoryBytes = megabytes << 20;
        budget.time = std::chrono::seconds(60);
        return std::make_unique<Net::SprotoGameHandler>(schema, "examples/demo/proto/game_server.lua", budget);
    }
    static std::string Dig(int64_t level, int x, int y, int64_t play) {
        return Packed(Header(1, 1) + Struct({{0, Int(level)}, {1, Int(x)}, {2, Int(y)}, {3, Int(play)}}));
    }
    static std::string Answer(bool ok) { return ToHex(Words(Header(-1, 1) + Struct({{0, Bool(ok)}}))); }

    testsupport::TempDir levels;
    std::string schema;
};

TEST_F(DemoGameServer, EndlessFreshPlaysKeepOnlyTheLatest) {
    auto handler = Handler(4);  // every play kept took about 1 KB: this many overflowed it
    for (int64_t play = 1; play <= 20000; ++play) {
        auto reply = handler->Handle(Dig(1, 5, 2, play));
        ASSERT_TRUE(reply);
        ASSERT_EQ(ToHex(Unpacked(*reply)), Answer(true)) << "play " << play;
    }
    // The latest plays are still known: a cell dug in one of them is not dug again.
    EXPECT_EQ(ToHex(Unpacked(*handler->Handle(Dig(1, 5, 2, 20000)))), Answer(false));
    EXPECT_EQ(ToHex(Unpacked(*handler->Handle(Dig(1, 5, 2, 19990)))), Answer(false));
    EXPECT_EQ(ToHex(Unpacked(*handler->Handle(Dig(1, 1, 1, 20001)))), Answer(false));  // open ground
}

TEST_F(DemoGameServer, UnknownLevelsAreLoggedOnceAndTheirCountIsBounded) {
    auto handler = Handler(8);
    testing::internal::CaptureStdout();
    for (int i = 0; i < 1000; ++i) ASSERT_EQ(ToHex(Unpacked(*handler->Handle(Dig(7, 1, 1, 1)))), Answer(false));
    for (int64_t id = 100; id < 20100; ++id)
        ASSERT_EQ(ToHex(Unpacked(*handler->Handle(Dig(id, 1, 1, 1)))), Answer(false));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 257) << out.substr(0, 500);
    EXPECT_EQ(out.find("no level 7 in"), out.rfind("no level 7 in"));
    EXPECT_NE(out.find("256 unknown level ids on this connection; no more are logged"), std::string::npos);
    // Known levels are still served.
    EXPECT_EQ(ToHex(Unpacked(*handler->Handle(Dig(1, 2, 2, 1)))), Answer(true));
}

}  // namespace
