// md5file against md5sum on the same 256 MiB file, side by side (bytes per second of each).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "launcher/LaunchManager.h"

namespace {

// Hashes one 256 MiB file with the launcher's own MD5 and with the md5sum command, and reports the
// throughput of each. Both benchmarks get the file from TestFile, which creates it on first use,
// and both put their digest in the label so the two results can be compared by eye.
constexpr size_t kSize = 256u << 20;

const std::string& TestFile() {
    static std::string path = [] {
        auto p = std::filesystem::temp_directory_path() / "larkmoor-bench-md5.bin";
        // The file stays in the temp folder for later runs. Only its size is checked, so a change
        // to the seed or the fill needs the old file deleted.
        if (!std::filesystem::exists(p) || std::filesystem::file_size(p) != kSize) {
            std::ofstream out(p, std::ios::binary | std::ios::trunc);
            std::mt19937_64 rng(42);
            std::vector<uint64_t> block(1 << 17);
            // Each block is 131,072 * 8 bytes = 1 MiB, so 256 writes end exactly at kSize.
            for (size_t written = 0; written < kSize; written += block.size() * 8) {
                for (auto& v : block) v = rng();
                out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(block.size() * 8));
            }
        }
        return p.string();
    }();
    return path;
}

void BM_md5file(benchmark::State& state) {
    const std::string& file = TestFile();
    std::string digest;
    for (auto _ : state) {
        digest = Larkmoor::LaunchManager::md5file(file);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
    state.SetLabel(digest);
}

void BM_md5sum(benchmark::State& state) {
    const std::string& file = TestFile();
    std::string digest;
    for (auto _ : state) {
        std::FILE* p = ::popen(("md5sum '" + file + "'").c_str(), "r");
        if (!p) {
            state.SkipWithError("md5sum not available");
            return;
        }
        char buf[128] = {0};
        if (!std::fgets(buf, sizeof buf, p)) buf[0] = 0;
        ::pclose(p);
        // md5sum prints the 32 hex digits first, then the file name. No output leaves an empty
        // digest.
        digest.assign(buf, std::min<size_t>(32, std::strlen(buf)));
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kSize));
    state.SetLabel(digest);
}

}  // namespace

BENCHMARK(BM_md5file)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
// Wall time is needed because the hashing happens in a child process, whose CPU time is not this
// process's.
BENCHMARK(BM_md5sum)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();
