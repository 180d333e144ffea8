// The demo launcher (scripts/run-demo, behind `make run`) as a whole: it packs the game and an
// update, starts the update, login and game servers, runs the game headless against them and stops
// the servers however the game ends. The game here is a small one that drives the demo's net module
// (game/net.lua), so the networking is checked step by step.
#include <gtest/gtest.h>

#include <asio.hpp>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "TestSupport.h"

using testsupport::InOrder;
using testsupport::ReadFile;
using testsupport::RunCommand;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

const std::filesystem::path kSource = LARKMOOR_SOURCE_DIR;

// Digs open ground of level 1001 (cell 11,4, a cave), then its trilobite (cells 4,3 and 4,2), one
// cell twice, one outside the grid and one of a level the server has not got, then a cell of a second
// play of the level twice and once more in the first play; quits once every answer is in. Offline it
// digs once.
const char* kGame = R"lua(
local net = require "game/net"
local container
local started, answers, expected = false, 0, 0
function GetContainer() return container end
function Main()
    container = Host.GameObject("Container")
    net.start()
end
local function dig(level, x, y, play)
    expected = expected + 1
    net.dig(level, x, y, function(resp)
        answers = answers + 1
        if resp then
            print(string.format("dig %d %d,%d%s: ok %s found %s", level, x, y, play and (" play " .. play) or "",
                tostring(resp.ok), tostring(resp.found)))
        else
            print(string.format("dig %d %d,%d: no answer", level, x, y))
        end
        if answers == expected then Host.Application.Quit() end
    end, play)
end
function MainUpdate()
    net.tick()
    if started then return end
    if net.state() == "online" then
        started = true
        for _, c in ipairs({ {11, 4}, {4, 3}, {4, 3}, {4, 2}, {16, 1} }) do dig(1001, c[1], c[2]) end
        dig(999, 1, 1)
        -- The level started again: its cells are dug afresh, and the first play keeps its own.
        dig(1001, 4, 3, 2)
        dig(1001, 4, 3, 2)
        dig(1001, 4, 3, 1)
    elseif net.state() == "offline" then
        started = true
        dig(1001, 12, 1)
    end
end
)lua";

class RunDemoTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(tmp / "scripts/game");
        for (const char* f : {"net.lua", "net_banner.lua", "net_schema.lua"})
            std::filesystem::copy_file(kSource / "examples/demo/scripts/game" / f, tmp / "scripts/game" / f);
    }
    void WriteGame(const std::string& main) { WriteFile(tmp / "scripts/main.lua", main); }
    testsupport::ProcessResult Launch(const std::string& env = "", const std::string& scripts = "",
                                      const std::string& more = "") {
        std::string cli = std::filesystem::absolute(testsupport::CliPath()).string();
        return RunCommand(env + " timeout 180 " + (kSource / "scripts/run-demo").string() + " --cli " + cli +
                          " --work " + (tmp / "work").string() + " --data " + data() +
                          " --headless --frames 1800 --input '' --scripts " +
                          (scripts.empty() ? (tmp / "scripts").string() : scripts) + " --res " +
                          (kSource / "examples/demo/res").string() + " " + more);
    }
    std::string data() const { return (tmp / "data").string(); }

    // The ports of the "make run: NAME server on 127.0.0.1:PORT" lines.
    static std::vector<int> ServerPorts(const std::string& out) {
        std::vector<int> ports;
        std::regex line("make run: (update|game|login) server on 127\\.0\\.0\\.1:([0-9]+)");
        for (std::sregex_iterator it(out.begin(), out.end(), line), end; it != end; ++it)
            ports.push_back(std::stoi((*it)[2]));
        return ports;
    }
    static bool Listening(int port) {
        asio::io_context io;
        asio::ip::tcp::socket s(io);
        asio::error_code ec;
        s.connect({asio::ip::make_address("127.0.0.1"), static_cast<unsigned short>(port)}, ec);
        return !ec;
    }
    TempDir tmp;
};

TEST_F(RunDemoTest, UpdatesLogsInDigsAndStopsTheServers) {
    WriteGame(kGame);
    auto r = Launch();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(r.out, {
                                   "make run: packed the demo",
                                   "make run: packed an update",
                                   "make run: update server on 127.0.0.1:",
                                   "make run: game server on 127.0.0.1:",
                                   "make run: login server on 127.0.0.1:",
                                   "make run: running the demo headless",
                                   "net: resources extracted",
                                   "net: checking for an update at http://127.0.0.1:",
                                   "net: update applied: 2 files downloaded",  // the changed bundle and the manifest
                                   "net: running scripts of patch 2: the scripts downloaded from the update server",
                                   "net: login ok: uid ",
                                   "net: game connection open",
                                   "make run: demo exited 0",
                                   "make run: update server answered 3 requests",  // the record and two files
                                   "make run: update server stopped",
                               }));
    // The server's rules, answered over the game connection in the order asked.
    EXPECT_TRUE(InOrder(r.out, {
                                   "dig 1001 11,4: ok false found nil",  // open ground, nothing to dig
                                   "dig 1001 4,3: ok true found nil",
                                   "dig 1001 4,3: ok false found nil",   // dug already
                                   "dig 1001 4,2: ok true found 9",      // the trilobite's last cell
                                   "dig 1001 16,1: ok false found nil",  // outside the 15 columns
                                   "dig 999 1,1: ok false found nil",    // a level the server has not got
                                   "dig 1001 4,3 play 2: ok true found nil",
                                   "dig 1001 4,3 play 2: ok false found nil",
                                   "dig 1001 4,3 play 1: ok false found nil",
                               }));
    // The game connection's secret and the account's credential are never shown.
    EXPECT_EQ(r.out.find("secret"), std::string::npos);
    std::string accounts = ReadFile(tmp / "work/accounts");
    EXPECT_EQ(accounts.rfind("demo:pbkdf2-sha256:", 0), 0u) << accounts;

    auto ports = ServerPorts(r.out);
    ASSERT_EQ(ports.size(), 3u) << r.out;
    for (int p : ports) EXPECT_FALSE(Listening(p)) << "a server still listens on " << p;
    EXPECT_NE(ReadFile(tmp / "work/update.log").find("/Script/l_game_net_banner.sc"), std::string::npos);

    // A second run downloads the update again (the launcher's copies are cleared) and keeps the
    // game's other files in the data folder.
    WriteFile(tmp / "data/StreamingAssets/keep.txt", "progress");
    r = Launch();
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("net: update applied: 2 files downloaded"), std::string::npos) << r.out;
    EXPECT_EQ(ReadFile(tmp / "data/StreamingAssets/keep.txt"), "progress");
}

// The demo itself, as `make run` plays it headless: its input digs out the trilobite, and the game
// server agrees.
TEST_F(RunDemoTest, TheDemoPlaysAgainstItsServers) {
    auto r = Launch("", (kSource / "examples/demo/scripts").string(),
                    "--frames 300 --input " + (kSource / "examples/demo/input/play.txt").string() + " -- --lang zh");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_TRUE(InOrder(r.out, {
                                   "make run: running the demo headless, input from ",
                                   "net: update applied: 2 files downloaded",
                                   "net: login ok: uid ",
                                   "net: game connection open",
                                   "dig at 303 (3,3)",
                                   "server says: 服务器：(3,3) 可以挖\n",
                                   "fossil found: ",
                                   "server says: 服务器：(4,2) 可以挖 · 化石 9",
                                   "make run: demo exited 0",
                               }));
    EXPECT_EQ(r.out.find("net: offline"), std::string::npos) << r.out;
}

TEST_F(RunDemoTest, ServersStopWhenTheGameFails) {
    WriteGame("function Main() error('boom at boot') end\nfunction GetContainer() end\n");
    auto r = Launch();
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    EXPECT_NE(r.out.find("make run: demo exited 1"), std::string::npos) << r.out;
    EXPECT_NE(r.err.find("boom at boot"), std::string::npos) << r.err;
    auto ports = ServerPorts(r.out);
    ASSERT_EQ(ports.size(), 3u) << r.out;
    for (int p : ports) EXPECT_FALSE(Listening(p)) << "a server still listens on " << p;
    for (const char* name : {"update", "game", "login"})
        EXPECT_NE(r.out.find(std::string("make run: ") + name + " server stopped"), std::string::npos) << name;
}

TEST_F(RunDemoTest, WithoutServersTheGameSaysOfflineOnceAndDigsGetNil) {
    WriteGame(kGame);
    std::string cli = testsupport::CliPath();
    WriteFile(tmp / "package.json", "{}");
    auto pack = RunCommand(cli + " pack --scripts " + (tmp / "scripts").string() + " --package-json " +
                           (tmp / "package.json").string() + " --out " + (tmp / "pk").string());
    ASSERT_EQ(pack.status, 0) << pack.err;
    auto r = RunCommand(cli + " run --headless --frames 600 --packaged " + (tmp / "pk").string() + " --data " + data());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("net: offline (no servers.json in the data folder)"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("net: offline"), r.out.rfind("net: offline")) << "said more than once:\n" << r.out;
    EXPECT_NE(r.out.find("dig 1001 12,1: no answer"), std::string::npos) << r.out;

    // A login server that is not there: offline too, with the reason.
    std::filesystem::create_directories(tmp / "data");
    int closed = [] {
        asio::io_context io;
        asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0));
        return a.local_endpoint().port();
    }();
    WriteFile(tmp / "data/servers.json",
              "{\"login\": {\"host\": \"127.0.0.1\", \"port\": " + std::to_string(closed) + "}}");
    r = RunCommand(cli + " run --headless --frames 6000 --fps 200 --packaged " + (tmp / "pk").string() + " --data " +
                   data());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("net: no update server in servers.json, update skipped"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("net: offline (the login server cannot be reached"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("dig 1001 12,1: no answer"), std::string::npos) << r.out;
}

TEST(DemoSchema, TheScriptsCarryTheCompiledSchema) {
    TempDir tmp;
    auto r = RunCommand(testsupport::CliPath() + " sproto compile " +
                        (kSource / "examples/demo/proto/game.sproto").string() + " --lua --out " +
                        (tmp / "net_schema.lua").string());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadFile(tmp / "net_schema.lua"), ReadFile(kSource / "examples/demo/scripts/game/net_schema.lua"))
        << "examples/demo/scripts/game/net_schema.lua is stale: run `larkmoor sproto compile "
           "examples/demo/proto/game.sproto --lua --out examples/demo/scripts/game/net_schema.lua`";
}

}  // namespace
