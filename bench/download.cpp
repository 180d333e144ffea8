// One 200 MiB download from a loopback update server: the launcher's HTTP client against `curl -o`
// from the same server, side by side (bytes per second of each).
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

// 209,715,200 bytes. It must stay a multiple of the 1 MiB block below, or the file written would
// never match this size.
constexpr size_t kSize = 200u << 20;

struct Fixture {
    fs::path root = fs::temp_directory_path() / "larkmoor-bench-download";
    std::unique_ptr<tools::UpdateServer> server;
    std::string url;
    std::string target;
    Fixture() {
        fs::create_directories(root / "Android");
        auto file = root / "Android" / "big.ab";
        // The file is left in place between runs and reused if its size is exact. One cut short is
        // written again.
        if (!fs::exists(file) || fs::file_size(file) != kSize) {
            std::ofstream out(file, std::ios::binary | std::ios::trunc);
            std::mt19937_64 rng(7);
            // 131,072 values of 8 bytes make 1 MiB, so 200 rounds fill the file.
            std::vector<uint64_t> block(1 << 17);
            for (size_t written = 0; written < kSize; written += block.size() * 8) {
                for (auto& v : block) v = rng();
                out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
            }
        }
        server = std::make_unique<tools::UpdateServer>(root.string(), [](const std::string&) {});
        // Port 0 asks the system for a free port, and the URL uses the one returned.
        int port = server->Start("127.0.0.1", 0);
        url = "http://127.0.0.1:" + std::to_string(port) + "/Android/big.ab";
        target = (root / "out.bin").string();
    }
};

Fixture& Get() {
    static Fixture f;
    return f;
}

// The error_code overload does not throw: a missing file yields a size that differs from kSize and
// is reported as incomplete. Called after the loop, it sees only the last download.
void Check(benchmark::State& state, const std::string& path) {
    std::error_code ec;
    if (fs::file_size(path, ec) != kSize) state.SkipWithError("download incomplete");
}

// Through the client the download worker uses: progress and completion on the transfer thread.
void BM_LauncherHttpClient(benchmark::State& state) {
    auto& f = Get();
    for (auto _ : state) {
        std::mutex m;
        std::condition_variable cv;
        bool done = false, ok = false;
        // Declared after the mutex, condition and flags, so it is destroyed before the things its
        // callback uses.
        platform::http::HttpClient client;
        client.DownloadProgressChanged = [](const platform::http::DownloadProgress&) {};
        client.DownloadFileAsync(f.url, f.target, [&](const platform::http::Response& r) {
            std::lock_guard lock(m);
            done = true;
            ok = r.ok();
            // Notifying under the lock keeps the waiter from leaving, and destroying cv, before
            // this call returns.
            cv.notify_one();
        });
        std::unique_lock lock(m);
        // The predicate covers a completion that came before the wait, and spurious wake-ups.
        cv.wait(lock, [&] { return done; });
        if (!ok) state.SkipWithError("download failed");
    }
    Check(state, f.target);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

void BM_CurlCommandLine(benchmark::State& state) {
    auto& f = Get();
    // With -f an HTTP error gives a non-zero exit code. Each iteration also pays for starting a
    // shell and curl.
    const std::string cmd = "curl -s -f -o '" + f.target + "' '" + f.url + "'";
    for (auto _ : state) {
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
    }
    Check(state, f.target);
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
}

}  // namespace

// The transfer runs on another thread or in another process, so only wall-clock time gives a
// meaningful rate.
BENCHMARK(BM_LauncherHttpClient)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
BENCHMARK(BM_CurlCommandLine)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();
