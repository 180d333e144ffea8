// `larkmoor serve update DIR --port P` as a process: serves files, logs one line per request, refuses
// paths outside its folder, stops on SIGTERM.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <regex>
#include <thread>

#include "TestSupport.h"
#include "platform/http/Http.h"

TEST(ServeUpdate, ServesTheFolderAndLogsEachRequest) {
    testsupport::TempDir dir, logs;
    testsupport::WriteFile(dir / "res_version", R"({"resVersion":2})");
    testsupport::WriteFile(dir / "Android/a.ab", std::string(300000, 'x'));
    testsupport::WriteFile(logs / "secret", "outside");

    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        std::string out = (logs / "out").string(), err = (logs / "err").string();
        if (!std::freopen(out.c_str(), "w", stdout) || !std::freopen(err.c_str(), "w", stderr)) _exit(127);
        std::string cli = testsupport::CliPath();
        ::execl(cli.c_str(), cli.c_str(), "serve", "update", dir.str().c_str(), "--port", "0", nullptr);
        _exit(127);
    }
    int port = 0;
    const std::regex listening(R"(http://127\.0\.0\.1:(\d+))");
    for (int i = 0; i < 2000 && port == 0; ++i) {
        std::ifstream in(logs / "out");
        std::string line;
        std::smatch m;
        if (std::getline(in, line) && std::regex_search(line, m, listening))
            port = std::stoi(m[1]);
        else
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_NE(port, 0);
    const std::string base = "http://127.0.0.1:" + std::to_string(port);

    auto record = platform::http::Get(base + "/res_version");
    EXPECT_TRUE(record.ok()) << record.error;
    EXPECT_EQ(record.text, R"({"resVersion":2})");
    auto big = platform::http::Get(base + "/Android/a.ab");
    EXPECT_EQ(big.text.size(), 300000u);
    EXPECT_EQ(platform::http::Get(base + "/missing").result, platform::http::ResultKind::ProtocolError);
    // Neither a climb out of the folder nor its encoded form reaches the file beside it.
    std::string up = "/../" + logs.path().filename().string() + "/secret";
    EXPECT_NE(platform::http::Get(base + up).text, "outside");
    EXPECT_NE(platform::http::Get(base + "/%2e%2e/" + logs.path().filename().string() + "/secret").text, "outside");

    ::kill(pid, SIGTERM);
    int status = 0;
    for (int i = 0; i < 2000 && ::waitpid(pid, &status, WNOHANG) == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(WIFEXITED(status)) << "server did not stop";
    EXPECT_EQ(WEXITSTATUS(status), 0);

    std::string err = testsupport::ReadFile(logs / "err");
    EXPECT_NE(err.find("GET /res_version 200"), std::string::npos) << err;
    EXPECT_NE(err.find("GET /missing 404"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 5) << err;
}

TEST(ServeUpdate, MissingFolderIsAnError) {
    auto r = testsupport::RunCommand(testsupport::CliPath() + " serve update /no/such/folder --port 0");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a folder"), std::string::npos);
}
