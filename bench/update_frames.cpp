// An update of many small files from a loopback server, frames paced at 60 per second: how many
// frames the update spends per file (counter "frames_per_file"). LARKMOOR_BENCH_FILES sets the count
// (default 500).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "launcher/LaunchManager.h"
#include "platform/crypto/Digest.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "tools/UpdateServer.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream closes at the end of its statement, so the file is complete before anyone
// reads it. Binary mode keeps the bytes equal to those hashed below.
void Write(const fs::path& p, const std::string& s) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << s;
}

void BM_UpdateSmallFiles(benchmark::State& state) {
    const char* count = std::getenv("LARKMOOR_BENCH_FILES");
    const int files = count ? static_cast<int>(std::strtol(count, nullptr, 10)) : 500;
    const fs::path root = fs::temp_directory_path() / "larkmoor-bench-update";
    // Files left by an earlier run with a larger count would otherwise still be there.
    fs::remove_all(root);
    const fs::path packaged = root / "packaged", data = root / "data", served = root / "served";

    // The packaged records start at version 1 with no files; the served script record below has
    // patchVersion 2 and lists every module.
    Write(packaged / "res_version", R"({"isExtractAll":false,"isDownloadAll":false,"files":{},"resVersion":1})");
    Write(packaged / "script_version", R"({"isExtractAll":false,"isDownloadAll":false,"files":{},"patchVersion":1})");
    Write(packaged / "Android/Android", "m");
    Write(packaged / "Script/Script", "m");
    Write(packaged / "package.json", "{}");
    Larkmoor::ScriptVersionData record;
    record.patchVersion = 2;
    for (int i = 0; i < files; ++i) {
        std::string name = "l_module" + std::to_string(i) + ".sc";
        // The index makes each file's content, and so its digest, different. Module 7 is "return
        // 7" and 200 spaces, 208 bytes.
        std::string content = "return " + std::to_string(i) + std::string(200, ' ');
        Write(served / "Script" / name, content);
        record.files[name] = platform::crypto::Md5Hex(content);
    }
    Write(served / "script_version", platform::DumpCompact(record.Serialize()));

    tools::UpdateServer server(served.string(), [](const std::string&) {});
    // Port 0 lets the system pick a free port, and Start returns the one to put in the URL.
    const std::string url = "http://127.0.0.1:" + std::to_string(server.Start("127.0.0.1", 0));
    platform::Application::streamingAssetsPath = packaged.string();
    platform::Application::persistentDataPath = data.string();

    long frames = 0;
    for (auto _ : state) {
        // An empty data directory makes every iteration a full update.
        fs::remove_all(data);
        fs::create_directories(data);
        platform::Engine engine;
        auto launcher = platform::GameObject::Create("Launcher")->AddComponent<Larkmoor::LaunchManager>();
        bool extracted = false, updated = false, failed = false;
        // "200" means done and the prefix "Update Failed" means failure; other messages are
        // ignored. This callback alone sets failed, which the update loop below also checks.
        launcher->CheckExtractResource([&](const std::string& s) {
            if (s == "200")
                extracted = true;
            else if (s.rfind("Update Failed", 0) == 0)
                failed = true;
        });
        // Runs without pacing, and its frames are not counted.
        for (int i = 0; i < 100 && !extracted; ++i) engine.Step(1.0 / 60);
        launcher->CheckUpdate(
            url, [&](const std::string& s) { updated = updated || s == "200"; }, 1, 2);
        const auto period = std::chrono::microseconds(16667);
        frames = 0;
        auto next = std::chrono::steady_clock::now();
        // The limit ends a stalled update: 500 files allow 5,100 frames, about 85 seconds.
        while (!updated && !failed && frames < long(files) * 10 + 100) {
            engine.Step(1.0 / 60);
            ++frames;
            // Deadlines advance by a fixed period, so a late frame is made up: after one of 20 ms,
            // the next has about 13.3 ms left.
            next += period;
            std::this_thread::sleep_until(next);
        }
        if (!updated) state.SkipWithError("update did not complete");
    }
    state.counters["files"] = files;
    state.counters["frames"] = double(frames);
    // 250 frames for 500 files give 0.5.
    state.counters["frames_per_file"] = double(frames) / files;
    server.Stop();
}

}  // namespace

// One iteration is a whole update. Real time is used because CPU time would leave out the sleeps
// between frames.
BENCHMARK(BM_UpdateSmallFiles)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();
