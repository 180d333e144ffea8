// Hot updates from a loopback `serve update`, CheckUpdate to the final "200":
//   - 500 files of 200 B, frames paced at 60 per second: how many frames (counter "frames");
//   - 50 files of 4 MiB against `curl --parallel` (8 at once) fetching the same files from the
//     same server; both sides' times are manual, so their repetitions interleave fairly.
// LARKMOOR_BENCH_FILES sets the count of small files.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "launcher/LaunchManager.h"
#include "platform/crypto/Digest.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/GameObject.h"
#include "tools/UpdateServer.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

void Write(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

// A packaged game at patch 1 and a server with patch 2 of `count` script files made by `content`.
struct Served {
    fs::path root;
    std::vector<std::string> names;
    std::unique_ptr<tools::UpdateServer> server;
    std::string url;
    Served(const std::string& name, int count, const std::function<std::string(int)>& content) {
        root = fs::temp_directory_path() / ("larkmoor-bench-" + name + "-" + std::to_string(::getpid()));
        fs::remove_all(root);
        Write(root / "packaged/res_version",
              R"({"isExtractAll":false,"isDownloadAll":false,"files":{},"resVersion":1})");
        Write(root / "packaged/script_version",
              R"({"isExtractAll":false,"isDownloadAll":false,"files":{},"patchVersion":1})");
        Write(root / "packaged/Android/Android", "m");
        Write(root / "packaged/Script/Script", "m");
        Write(root / "packaged/package.json", "{}");
        Larkmoor::ScriptVersionData record;
        record.patchVersion = 2;
        for (int i = 0; i < count; ++i) {
            names.push_back("l_module" + std::to_string(i) + ".sc");
            const std::string bytes = content(i);
            Write(root / "served/Script" / names.back(), bytes);
            record.files[names.back()] = platform::crypto::Md5Hex(bytes);
        }
        Write(root / "served/script_version", platform::DumpCompact(record.Serialize()));
        server = std::make_unique<tools::UpdateServer>((root / "served").string(), [](const std::string&) {});
        url = "http://127.0.0.1:" + std::to_string(server->Start("127.0.0.1", 0));
    }
    ~Served() {
        server->Stop();
        fs::remove_all(root);
    }
};

// Extracts, then updates to patch 2; returns the frames from CheckUpdate to "200" (-1: failed) and
// their wall time. `period` paces the frames (zero: unpaced).
long Update(const Served& s, Clock::duration period, double& seconds) {
    const fs::path data = s.root / "data";
    fs::remove_all(data);
    fs::create_directories(data);
    platform::Application::streamingAssetsPath = (s.root / "packaged").string();
    platform::Application::persistentDataPath = data.string();
    platform::Engine engine;
    auto launcher = platform::GameObject::Create("Launcher")->AddComponent<Larkmoor::LaunchManager>();
    bool extracted = false, updated = false, failed = false;
    launcher->CheckExtractResource([&](const std::string& st) {
        extracted = extracted || st == "200";
        failed = failed || st.rfind("Update Failed", 0) == 0;
    });
    for (int i = 0; i < 100 && !extracted; ++i) engine.Step(1.0 / 60);
    const auto start = Clock::now();
    launcher->CheckUpdate(
        s.url, [&](const std::string& st) { updated = updated || st == "200"; }, 1, 2);
    long frames = 0;
    auto next = start;
    while (!updated && !failed && frames < 100000) {
        engine.Step(1.0 / 60);
        ++frames;
        next += period;
        if (period.count() > 0) std::this_thread::sleep_until(next);
    }
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return updated ? frames : -1;
}

void BM_UpdateSmallFiles(benchmark::State& state) {
    const char* count = std::getenv("LARKMOOR_BENCH_FILES");
    const int files = count ? static_cast<int>(std::strtol(count, nullptr, 10)) : 500;
    Served s("update-small", files, [](int i) { return "return " + std::to_string(i) + std::string(192, ' '); });
    long frames = 0;
    for (auto _ : state) {
        double seconds = 0;
        frames = Update(s, std::chrono::microseconds(16667), seconds);
        if (frames < 0) state.SkipWithError("update did not complete");
        state.SetIterationTime(seconds);
    }
    state.counters["files"] = files;
    state.counters["frames"] = double(frames);
}

constexpr int kLargeFiles = 50;
constexpr size_t kLargeSize = size_t(4) << 20;

Served& Large() {
    static Served s("update-large", kLargeFiles, [](int i) {
        std::mt19937_64 rng(uint64_t(i) + 1);
        std::string bytes(kLargeSize, '\0');
        for (size_t o = 0; o < bytes.size(); o += 8) {
            const uint64_t v = rng();
            std::memcpy(bytes.data() + o, &v, 8);
        }
        return bytes;
    });
    return s;
}

// At 60 frames a second, as a game runs it: the last file lands at most a frame before "200".
void BM_UpdateLargeFiles(benchmark::State& state) {
    auto& s = Large();
    for (auto _ : state) {
        double seconds = 0;
        if (Update(s, std::chrono::microseconds(16667), seconds) < 0) state.SkipWithError("update did not complete");
        state.SetIterationTime(seconds);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLargeFiles * int64_t(kLargeSize));
}

void BM_CurlParallelLargeFiles(benchmark::State& state) {
    auto& s = Large();
    const fs::path out = s.root / "curl-out", config = s.root / "curl.cfg";
    {
        std::ofstream cfg(config);
        for (auto& name : s.names)
            cfg << "url = \"" << s.url << "/Script/" << name << "\"\noutput = \"" << (out / name).string() << "\"\n";
    }
    const std::string cmd = "curl -s -f --parallel --parallel-max 8 -K '" + config.string() + "'";
    for (auto _ : state) {
        fs::remove_all(out);
        fs::create_directories(out);
        const auto start = Clock::now();
        if (std::system(cmd.c_str()) != 0) state.SkipWithError("curl failed");
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * kLargeFiles * int64_t(kLargeSize));
}

}  // namespace

BENCHMARK(BM_UpdateSmallFiles)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_UpdateLargeFiles)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK(BM_CurlParallelLargeFiles)->Iterations(3)->Unit(benchmark::kMillisecond)->UseManualTime();
