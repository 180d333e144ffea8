// `larkmoor probe` against the development servers and `larkmoor serve` answering probes.
#include <gtest/gtest.h>

#include "net/NetTestSupport.h"
#include "TestSupport.h"
#include "tools/GameEchoServer.h"
#include "tools/LoginServer.h"

using testsupport::CliPath;
using testsupport::RunCommand;

TEST(NetCli, ProbesAgainstTheDevelopmentServers) {
    nettest::DevServers servers;
    const int gamePort = servers.gamePort, loginPort = servers.loginPort;

    auto r = RunCommand(CliPath() + " probe login 127.0.0.1:" + std::to_string(loginPort) + " --auth s3cr3tpass");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("code: 200"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("port: " + std::to_string(gamePort)), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("secret: ********"), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("s3cr3tpass"), std::string::npos);

    r = RunCommand(CliPath() + " probe game 127.0.0.1:" + std::to_string(gamePort) +
                   " --send 0a0b --send '' --send ff --wait 30 --expect 3");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "0a0b\n\nff\n");

    int closed = nettest::ClosedPort();
    for (const char* kind : {"login", "game"}) {
        r = RunCommand(CliPath() + " probe " + kind + " 127.0.0.1:" + std::to_string(closed) + " --timeout 200");
        EXPECT_NE(r.status, 0) << kind;
        EXPECT_NE(r.err.find("cannot reach 127.0.0.1:" + std::to_string(closed)), std::string::npos) << r.err;
    }
    r = RunCommand(CliPath() + " probe game 127.0.0.1:" + std::to_string(gamePort) + " --send 0g");
    EXPECT_EQ(r.status, 2);
}

TEST(NetCli, ServeCommandsAnswerProbes) {
    testsupport::TempDir dir;
    std::string cli = std::filesystem::absolute(CliPath()).string(), d = dir.str();
    // Start both servers on free ports, probe them, stop them; all inside one bounded shell run.
    std::string script =
        "set -e; cd '" + d +
        "'; "
        "'" +
        cli +
        "' serve game --port 0 > game.out 2> game.err & g=$!; "
        "for i in $(seq 400); do grep -q listening game.out 2>/dev/null && break; sleep 0.05; done; "
        "gp=$(sed -n 's/.*:\\([0-9]*\\)$/\\1/p' game.out); "
        "printf 'pw\\n' | '" +
        cli +
        "' serve login --accounts acc --add-account alice; "
        "'" +
        cli +
        "' serve login --port 0 --gate 127.0.0.1:$gp --accounts acc > login.out 2> login.err & l=$!; "
        "for i in $(seq 400); do grep -q listening login.out 2>/dev/null && break; sleep 0.05; done; "
        "lp=$(sed -n 's/.*:\\([0-9]*\\)$/\\1/p' login.out); "
        "'" +
        cli +
        "' probe login 127.0.0.1:$lp --open-id alice --auth pw > ok.out || true; "
        "'" +
        cli +
        "' probe login 127.0.0.1:$lp --open-id alice --auth nope > bad.out 2>&1 || echo refused >> bad.out; "
        "'" +
        cli +
        "' probe game 127.0.0.1:$gp --send cafe --wait 30 --expect 1 > echo.out; "
        "kill $g $l; wait $g $l || true";
    testsupport::WriteFile(dir / "run.sh", script);
    auto r = RunCommand("timeout 60 sh '" + d + "/run.sh'");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(testsupport::ReadFile(dir / "ok.out").find("code: 200"), std::string::npos);
    std::string bad = testsupport::ReadFile(dir / "bad.out");
    EXPECT_NE(bad.find("code: 403"), std::string::npos) << bad;
    EXPECT_NE(bad.find("refused"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(dir / "echo.out"), "cafe\n");
    EXPECT_NE(testsupport::ReadFile(dir / "login.err").find("1 accounts loaded"), std::string::npos);
    EXPECT_EQ(testsupport::ReadFile(dir / "acc").find("pw\n"), std::string::npos);
}
