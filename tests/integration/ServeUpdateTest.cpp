// `larkmoor serve update DIR --port P` as a process: serves files, logs one line per request, refuses
// paths outside its folder, stops on SIGTERM.
#include <gtest/gtest.h>

#include <algorithm>

#include "LoggedProcess.h"
#include "TestSupport.h"
#include "platform/http/Http.h"

TEST(ServeUpdate, ServesTheFolderAndLogsEachRequest) {
    testsupport::TempDir dir, logs;
    testsupport::WriteFile(dir / "res_version", R"({"resVersion":2})");
    testsupport::WriteFile(dir / "Android/a.ab", std::string(300000, 'x'));
    testsupport::WriteFile(logs / "secret", "outside");

    testsupport::LoggedProcess server({testsupport::CliPath(), "serve", "update", dir.str(), "--port", "0"},
                                      logs.path());
    const int port = server.Port(R"(http://127\.0\.0\.1:(\d+))");
    ASSERT_NE(port, 0) << server.err();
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

    const int status = server.Stop();
    ASSERT_NE(status, -1) << "server did not stop";
    EXPECT_EQ(status, 0);

    const std::string err = server.err();
    EXPECT_NE(err.find("GET /res_version 200"), std::string::npos) << err;
    EXPECT_NE(err.find("GET /missing 404"), std::string::npos) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 5) << err;
}

TEST(ServeUpdate, MissingFolderIsAnError) {
    auto r = testsupport::RunCommand(testsupport::CliPath() + " serve update /no/such/folder --port 0");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not a folder"), std::string::npos);
}
