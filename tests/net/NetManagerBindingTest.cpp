// The network manager as scripts see it.
#include <gtest/gtest.h>

#include "TestSupport.h"

#include "NetTestSupport.h"
#include "net/NetManagerBinding.h"
#include "platform/lua/Binding.h"
#include "tools/GameEchoServer.h"
#include "tools/LoginServer.h"

namespace {

// Each test gets its own Lua state with the network manager bound into it, so globals set by one
// script do not reach the next test.
class NetScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::MainThreadDispatcher::Instance().BindToCurrentThread();
        Net::BindNetManager(lua);
    }
    std::string Eval(const std::string& expr) { return testsupport::EvalLua(lua, expr); }
    // Ticks the Lua state before each look at the expression. Eval gives text, so anything other
    // than "true" means keep waiting.
    bool WaitFor(const std::string& expr) {
        return nettest::WaitUntil([&] {
            lua.Tick();
            return Eval(expr) == "true";
        });
    }
    platform::lua::State lua;
};

}  // namespace

TEST_F(NetScriptTest, RecordsAndEnumeration) {
    EXPECT_EQ(Eval("Host.Net.NetWorkState.Timeout"), "4");
    EXPECT_EQ(Eval("Host.Net.NetWorkState.Error"), "5");
    // The secret is left unset on purpose: it must read as an empty string, since joining a nil
    // with ".." would raise an error.
    lua.DoString("r = Host.Net.LoginAuthResp() r.port = 7001 r.gate = 'g' q = Host.Net.LoginAuthReq()", "t");
    EXPECT_EQ(Eval("r.port"), "7001");
    EXPECT_EQ(Eval("r.gate .. r.secret .. '|'"), "g|");
    EXPECT_EQ(Eval("q.platform"), "toutiao");
}

TEST_F(NetScriptTest, LoginThenGameFromScript) {
    nettest::DevServers servers;
    const int gamePort = servers.gamePort, loginPort = servers.loginPort;

    // The tables, mgr, gate and port are globals because later chunks and Eval read them; a local
    // ends with its chunk.
    lua.DoString(R"(
        local N = Host.Net
        states, results, status, msgs = {}, {}, {}, {}
        mgr = N.NetManager(function(s) states[#states + 1] = s end)
        local req = N.LoginAuthReq()
        req.openId = "7"
        mgr:ConnectLoginServer("127.0.0.1", )" +
                     std::to_string(loginPort) + R"(, req, function(code, resp)
            results[#results + 1] = code
            gate, port = resp.gate, resp.port
        end)
    )",
                 "login");
    ASSERT_TRUE(WaitFor("#results == 1 and states[#states] == Host.Net.NetWorkState.Disconnected"));
    EXPECT_EQ(Eval("results[1]"), "200");
    // Scripts see plain numbers: 1 Connecting, 2 Connected, 3 Disconnected.
    EXPECT_EQ(Eval("table.concat(states, ',')"), "1,2,3");
    EXPECT_EQ(Eval("port"), std::to_string(gamePort));
    EXPECT_EQ(Eval("mgr:IsNetConnected()"), "false");

    lua.DoString(R"(
        mgr:DisposeLoginConnect()
        mgr:ConnectGameServer(gate, port, function(up) status[#status + 1] = tostring(up) end,
                              function(b) msgs[#msgs + 1] = b end)
    )",
                 "game");
    ASSERT_TRUE(WaitFor("#status == 1"));
    // A zero byte inside a message and an empty message must both come back whole, so length and
    // not a terminator decides where a message ends.
    lua.DoString("mgr:SendRequest('\\0\\1hello') mgr:SendRequest('')", "send");
    ASSERT_TRUE(WaitFor("#msgs == 2"));
    EXPECT_EQ(Eval("msgs[1] == '\\0\\1hello' and msgs[2] == ''"), "true");
    EXPECT_EQ(Eval("mgr:IsNetConnected()"), "true");
    lua.DoString("mgr:DisposeGameConnect()", "dispose");
    // There is no tick in between, so the false was delivered during the dispose call itself.
    EXPECT_EQ(Eval("table.concat(status, ',')"), "true,false");
    // The C++ exception has to arrive as a Lua error that pcall can catch, with its text kept.
    EXPECT_EQ(Eval("select(2, pcall(mgr.SendRequest, mgr, 'x')):match('no game connection') ~= nil"), "true");
    // Dropping the last reference and collecting runs the manager's cleanup while the Lua state is
    // still alive.
    lua.DoString("mgr:Dispose() mgr = nil collectgarbage()", "end");
}
