// One 256 MiB download with its digest: the launcher's HTTP client (file and digest on threads of
// their own beside the receive path) against `curl -o` of the same address, side by side. The
// address is LARKMOOR_BENCH_DOWNLOAD_URL (compare-launcher.sh serves it from nginx); without it a
// loopback `serve update` serves a file made here.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "platform/http/Http.h"
#include "tools/UpdateServer.h"

namespace fs = std::filesystem;

namespace {

struct Fixture {
    fs::path root = fs::temp_directory_path() / ("larkmoor-bench-download-" + std::to_string(::getpid()));
    std::unique_ptr<tools::UpdateServer> server;
    std::string url;
    std::string target;
    Fixture() {
        fs::create_directories(root);
        target = (root / "out.bin").string();
        if (const char* given = std::getenv("LARKMOOR_BENCH_DOWNLOAD_URL")) {
            url = given;
            return;
        }
        constexpr size_t kSize = size_t(256) << 20;
        fs::create_directories(root / "Android");
        std::ofstream out(root / "Android" / "big.ab", std::ios::binary | std::ios::trunc);
        std::mt19937_64 rng(7);
        std::vector<uint64_t> block(1 << 17);
        for (size_t written = 0; written < kSize; written += block.size() * 8) {
            for (auto& v : block) v = rng();
            out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
        }
        server = std::make_unique<tools::UpdateServer>(root.string(), [](const std::string&) {});
        url = "http://127.0.0.1:" + std::to_string(server->Start("127.0.0.1", 0)) + "/Android/big.ab";
    }
    ~Fixture() {
        if (server) server->Stop();
        fs::remove_all(root);
    }
};

Fixture& Get() {
    static Fixture f;
    return f;
}

int64_t Size(const std::string& path) {
    std::error_code ec;
    auto n = fs::file_size(path, ec);
    return ec ? 0 : int64_t(n);
}

// Through the client the download worker uses: completion (digest included) on the transfer thread.
void BM_LauncherHttpClient(benchmark::State& state) {
    auto& f = Get();
    int64_t bytes = 0;
    for (auto _ : state) {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        platform::http::Response got;
        platform::http::HttpClient client;
        client.DownloadProgressChanged = [](const platform::http::DownloadProgress&) {};
        client.DownloadFileAsync(f.url, f.target, [&](const platform::http::Response& r) {
            std::lock_guard lock(m);
            done = true;
            got = r;
            cv.notify_one();
        });
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return done; });
        if (!got.ok() || got.md5.size() != 32) state.SkipWithError("download failed");
        bytes += got.received;
    }
    state.SetBytesProcessed(bytes);
}

void BM_CurlCommandLine(benchmark::State& state) {
    auto& f = Get();
    const std::string cmd = "curl -s -f -o '" + f.target + "' '" + f.url + "'";
    int64_t bytes = 0;
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
        bytes += Size(f.target);
    }
    state.SetBytesProcessed(bytes);
}

}  // namespace

BENCHMARK(BM_LauncherHttpClient)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
