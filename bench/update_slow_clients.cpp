// A correct request to the development update server while 0 or 200 clients hold connections with
// half-sent requests: its time should stay far below a second (goal: under 1 s with 200).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/http/Http.h"
#include "tools/UpdateServer.h"

namespace fs = std::filesystem;

namespace {

// A loopback connection that has sent the start of a request and nothing more.
struct HalfRequest {
    int fd = -1;
    explicit HalfRequest(int port) {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) ::send(fd, "GET /res_ver", 12, MSG_NOSIGNAL);
    }
    ~HalfRequest() {
        if (fd >= 0) ::close(fd);
    }
};

void BM_CorrectRequestBesideSlowClients(benchmark::State& state) {
    const fs::path root = fs::temp_directory_path() / "larkmoor-bench-slow-clients";
    fs::create_directories(root);
    std::ofstream(root / "res_version") << R"({"resVersion":2})";
    tools::UpdateServerOptions o;
    o.root = root.string();
    o.requestDeadlineMs = 600000;  // the slow clients stay for the whole run
    tools::UpdateServer server(o, [](const std::string&) {});
    const int port = server.Start();
    std::vector<std::unique_ptr<HalfRequest>> slow;
    for (int i = 0; i < state.range(0); ++i) slow.push_back(std::make_unique<HalfRequest>(port));
    const std::string url = "http://127.0.0.1:" + std::to_string(port) + "/res_version";
    for (auto _ : state) {
        auto r = platform::http::Get(url);
        if (!r.ok()) state.SkipWithError(r.error.c_str());
    }
    state.counters["slow_clients"] = double(state.range(0));
}
BENCHMARK(BM_CorrectRequestBesideSlowClients)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
