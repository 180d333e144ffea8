// The game server's script handlers under their budgets: requests that loop, swallow the errors that
// end them, or take memory are cut off and their connection dropped, while other connections are
// served and a stop signal ends the server whatever a handler does.
#include <gtest/gtest.h>

#include <chrono>

#include "LoggedProcess.h"
#include "MemoryBound.h"
#include "RawClient.h"
#include "ServerTestSupport.h"
#include "SprotoGameSample.h"
#include "TestSupport.h"
#include "platform/sproto/SchemaText.h"
#include "tools/GameEchoServer.h"
#include "tools/SprotoGameHandler.h"

using namespace wiretest;
using servertest::Frame;
using servertest::Lines;
using servertest::WaitFor;
using testsupport::RawClient;

namespace {

// dig's x picks what the handler does.
const char* kHostileHandlers = R"(
    local handlers, kept = {}, {}
    local moves = {
        [1] = function() while true do end end,
        [2] = function() return string.rep("x", 1 << 30) end,
        [3] = function() while true do pcall(function() while true do end end) end end,
        [4] = function() pcall(string.rep, "x", 1 << 30) end,  -- caught, and returns as if fine
        [5] = function() while true do kept[#kept + 1] = ("x"):rep(1 << 20) .. #kept end end,
        [6] = function() local co = coroutine.wrap(function() while true do end end) co() end,
        -- Lua runs finalizers with hooks off: nothing but the end of the process ends this one.
        [8] = function() setmetatable({}, { __gc = function() while true do end end }) collectgarbage() end,
    }
    function handlers.dig(req)
        local move = moves[req.at.x]
        if move then move() end
        return { ok = true, score = req.at.x }
    end
    return handlers
)";

std::string Dig(int x, int session = 1) {
    return Packed(Header(1, session) + Struct({{0, Data(Struct({{0, Int(x)}}))}}));
}

class HandlerBudget : public ::testing::Test {
protected:
    void SetUp() override {
        schema = platform::sproto::CompileSchemaText(kGameSchema, "game.sproto")->Write();
        testsupport::WriteFile(dir / "hostile.lua", kHostileHandlers);
    }
    Net::HandlerBudget Small() const {
        Net::HandlerBudget b;
        b.time = std::chrono::milliseconds(100);
        b.memoryBytes = size_t{16} << 20;
        return b;
    }
    // The server in this process, each connection with a handler of `budget`.
    std::unique_ptr<Net::GameEchoServer> Server(Net::HandlerBudget budget, Lines& log) {
        Net::GameEchoServerOptions o;
        o.handlerThreads = 4;
        const std::string script = (dir / "hostile.lua").string();
        o.handlerFactory = [this, budget, script](const std::atomic<bool>& stopping) {
            Net::HandlerBudget b = budget;
            b.stop = &stopping;
            auto h = std::make_shared<Net::SprotoGameHandler>(schema, script, b);
            return Net::GameFrameHandler([h](const std::string& body) { return h->Handle(body); });
        };
        auto server = std::make_unique<Net::GameEchoServer>(o);
        server->log = [&log](const std::string& l) { log.Add(l); };
        return server;
    }
    testsupport::TempDir dir;
    std::string schema;
};

TEST_F(HandlerBudget, RequestsOverTheirBudgetAreCutOffWithTheReason) {
    testsupport::MemoryCeiling ceiling(512);
    const struct {
        int move;
        const char* reason;
    } cases[] = {
        {1, "request \"dig\" ran past the handler time budget of 100 ms"},
        {2, "request \"dig\" went over the handler memory budget of 16 MiB"},
        {3, "request \"dig\" ran past the handler time budget of 100 ms"},
        {4, "request \"dig\" went over the handler memory budget of 16 MiB"},
        {5, "request \"dig\" went over the handler memory budget of 16 MiB"},
        {6, "request \"dig\" ran past the handler time budget of 100 ms"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.move);
        Net::SprotoGameHandler handler(schema, (dir / "hostile.lua").string(), Small());
        ASSERT_TRUE(handler.Handle(Dig(7)));  // a request within the budget is answered
        try {
            handler.Handle(Dig(c.move));
            ADD_FAILURE() << "answered";
        } catch (const Net::HandlerBudgetExceeded& e) {
            EXPECT_EQ(std::string(e.what()), c.reason);
        }
    }
}

TEST_F(HandlerBudget, LoadingTheScriptRunsUnderTheBudgetToo) {
    testsupport::MemoryCeiling ceiling(512);
    testsupport::WriteFile(dir / "slow.lua", "while true do end");
    testsupport::WriteFile(dir / "greedy.lua", "local t = {} while true do t[#t + 1] = ('x'):rep(1 << 20) .. #t end");
    const std::pair<const char*, const char*> refused[] = {
        {"slow.lua", "ran past the handler time budget of 100 ms"},
        {"greedy.lua", "went over the handler memory budget of 16 MiB"},
    };
    for (const auto& [script, reason] : refused) {
        SCOPED_TRACE(script);
        try {
            Net::SprotoGameHandler handler(schema, (dir / script).string(), Small());
            ADD_FAILURE() << "loaded";
        } catch (const Net::HandlerBudgetExceeded& e) {
            EXPECT_EQ(std::string(e.what()), "loading " + (dir / script).string() + " " + reason);
        }
    }
}

// Two connections loop in their handler with a budget long enough to outlast the test: a third
// connects, is logged and answered meanwhile, and stopping the server ends the loops.
TEST_F(HandlerBudget, LoopingHandlersHoldUpNeitherOtherConnectionsNorTheStop) {
    testsupport::MemoryCeiling ceiling(512);
    Lines log;
    Net::HandlerBudget endless;
    endless.time = std::chrono::hours(1);
    auto server = Server(endless, log);
    const int port = server->Start();
    RawClient loopA(port), loopB(port), good(port);
    ASSERT_TRUE(loopA.Send(Frame(Dig(1))) && loopB.Send(Frame(Dig(3))));
    ASSERT_TRUE(good.Send(Frame(Dig(7, 9))));
    const std::string reply = good.ReadExactly(2, 20);
    ASSERT_EQ(reply.size(), 2u) << "the good client got no answer while two handlers loop";
    const size_t len = size_t(uint8_t(reply[0])) << 8 | uint8_t(reply[1]);
    EXPECT_EQ(ToHex(Unpacked(good.ReadExactly(len, 10))),
              ToHex(Words(Header(-1, 9) + Struct({{0, Bool(true)}, {1, Int(7)}}))));
    EXPECT_EQ(log.Count("connected"), 3u);
    server.reset();  // the loops are still running: only the stop ends them
    EXPECT_TRUE(loopA.ClosedByServer(10));
    EXPECT_TRUE(loopB.ClosedByServer(10));
}

TEST_F(HandlerBudget, AConnectionOverItsBudgetIsDroppedOnceAndTheOthersGoOn) {
    testsupport::MemoryCeiling ceiling(512);
    Lines log;
    auto server = Server(Small(), log);
    const int port = server->Start();
    RawClient looping(port), greedy(port), good(port);
    ASSERT_TRUE(looping.Send(Frame(Dig(1))) && greedy.Send(Frame(Dig(2))));
    EXPECT_TRUE(looping.ClosedByServer(20));
    EXPECT_TRUE(greedy.ClosedByServer(20));
    EXPECT_TRUE(WaitFor([&] { return log.Count("dropped:") == 2; }, 10));
    EXPECT_EQ(log.Count("dropped: request \"dig\" ran past the handler time budget of 100 ms"), 1u);
    EXPECT_EQ(log.Count("dropped: request \"dig\" went over the handler memory budget of 16 MiB"), 1u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(good.Send(Frame(Dig(7, i + 1))));
        const std::string header = good.ReadExactly(2, 20);
        ASSERT_EQ(header.size(), 2u);
        EXPECT_FALSE(good.ReadExactly(size_t(uint8_t(header[0])) << 8 | uint8_t(header[1]), 10).empty());
    }
}

TEST_F(HandlerBudget, ConnectionsOverTheCapAreClosedAndReported) {
    Lines log;
    Net::GameEchoServerOptions o;
    o.maxConnections = 2;
    Net::GameEchoServer server(o);
    server.log = [&](const std::string& l) { log.Add(l); };
    const int port = server.Start();
    RawClient a(port), b(port);
    ASSERT_TRUE(a.Send(Frame("a")) && a.ReadExactly(3, 10) == Frame("a"));
    ASSERT_TRUE(b.Send(Frame("b")) && b.ReadExactly(3, 10) == Frame("b"));
    RawClient over(port);
    EXPECT_TRUE(over.ClosedByServer(10));
    EXPECT_TRUE(WaitFor([&] { return log.Count("refused 1 connection(s): 2 served already") == 1; }, 10));
    b.Reset();
    ASSERT_TRUE(WaitFor([&] { return server.Clients() == 1; }, 10));
    RawClient later(port);
    EXPECT_TRUE(later.Send(Frame("c")) && later.ReadExactly(3, 10) == Frame("c"));
}

// The command under SIGTERM while one handler loops with an hour's budget and another is stuck in a
// finalizer, where no hook reaches: it exits all the same, and served a third client meanwhile.
TEST_F(HandlerBudget, TheServeCommandStopsOnASignalWhileHandlersLoop) {
    testsupport::WriteFile(dir / "game.spb", schema);
    const std::string command = testsupport::MemoryLimitedCommand(1024) + testsupport::Quote(testsupport::CliPath()) +
                                " serve game --port 0 --schema " + testsupport::Quote(dir / "game.spb") + " --script " +
                                testsupport::Quote(dir / "hostile.lua") + " --handler-ms 3600000";
    testsupport::LoggedProcess server({"/bin/sh", "-c", "exec " + command}, dir.path());
    const int port = server.Port(R"(listening on 127\.0\.0\.1:(\d+))");
    ASSERT_NE(port, 0) << server.err();
    bool answered = false;
    {
        RawClient loopA(port), loopB(port), good(port);
        loopA.Send(Frame(Dig(1)));
        loopB.Send(Frame(Dig(8)));
        answered = good.Send(Frame(Dig(7, 2))) && good.ReadExactly(2, 20).size() == 2;
        const int status = server.Stop(20);
        if (status == -1) {
            ADD_FAILURE() << "still running 20 s after SIGTERM";
        } else {
            EXPECT_EQ(status, 0) << server.err();
            EXPECT_NE(server.err().find("did not stop within 1 s of the signal"), std::string::npos) << server.err();
        }
    }
    EXPECT_TRUE(answered) << server.err();
}

}  // namespace
