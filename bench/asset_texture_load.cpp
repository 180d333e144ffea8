// A synchronous texture load from a bundle with two dependencies, against decoding the same PNG
// straight from its file with libpng's own reader. compare-asset-load.sh checks the ratio.
#include <benchmark/benchmark.h>
#include <png.h>

#include <filesystem>
#include <random>

#include "assets/AssetBundleLoader.h"
#include "config/CommonConfigs.h"
#include "platform/bundle/Archive.h"
#include "platform/bundle/BundleManifest.h"
#include "platform/engine/Application.h"
#include "platform/fs/Files.h"
#include "platform/render/ImageFile.h"

namespace fs = std::filesystem;

namespace {
// A noisy RGBA image: a PNG of about 1 MiB that does not compress away.
std::string NoisePng(const fs::path& path, int side) {
    platform::render::Image image{side, side, std::vector<uint8_t>(static_cast<size_t>(side) * side * 4)};
    std::mt19937 rng(42);
    for (auto& b : image.rgba) b = static_cast<uint8_t>(rng());
    platform::render::SavePng(image, path.string());
    return platform::fs::ReadAll(path.string(), platform::fs::kMaxResourceBytes);
}

struct Setup {
    fs::path root = fs::temp_directory_path() / "larkmoor-bench-assets";
    fs::path png;
    std::shared_ptr<AssetBundleLoader> loader;
    Setup() {
        fs::remove_all(root);
        fs::create_directories(root / "packaged/Android");
        png = root / "big.png";
        std::string bytes = NoisePng(png, 512);
        platform::Application::streamingAssetsPath = (root / "packaged").string();
        platform::Application::persistentDataPath = (root / "data").string();
        platform::Application::dataPath = (root / "app").string();
        CommonConfigs::Initialize();
        platform::BundleManifest m;
        auto add = [&](const std::string& name, const std::string& entry, const std::string& data,
                       std::vector<std::string> deps) {
            auto f = platform::MakeBundleFile(platform::WriteArchive({{entry, data, false}}), true);
            platform::fs::WriteAtomic(CommonConfigs::StreamingAssetABRootPath + "/" + name, f.bytes);
            m.Add({name, f.hash, std::move(deps)});
        };
        add("dep1.pngab", "dep1.png", NoisePng(root / "d1.png", 8), {});
        add("dep2.pngab", "dep2.png", NoisePng(root / "d2.png", 8), {});
        add("big.pngab", "big.png", bytes, {"dep1.pngab", "dep2.pngab"});
        platform::fs::WriteAtomic(CommonConfigs::StreamingAssetManifestPath, m.ToArchive());
        AssetBundleLoader::manifest.reset();
        loader = std::make_shared<AssetBundleLoader>();
    }
    ~Setup() { fs::remove_all(root); }
};

// Built on first use, which keeps packing out of the timed loops, and removed at program exit.
Setup& Shared() {
    static Setup s;
    return s;
}

void BM_TextureFromBundleWithTwoDependencies(benchmark::State& state) {
    auto& s = Shared();
    for (auto _ : state) {
        auto tex = s.loader->LoadAsset<platform::Texture2D>("big.pngab");
        // A returned texture is not enough: a bundle still held in the dictionary after the load
        // also counts as a failure.
        if (!tex || !s.loader->assetBundleDict.empty()) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(tex->pixels.data());
    }
    // The size of the encoded file, not of the decoded pixels.
    state.counters["png_bytes"] = static_cast<double>(fs::file_size(s.png));
}
BENCHMARK(BM_TextureFromBundleWithTwoDependencies)->Unit(benchmark::kMillisecond);

void BM_PngFromFileWithLibpng(benchmark::State& state) {
    auto& s = Shared();
    std::vector<uint8_t> pixels;
    for (auto _ : state) {
        png_image image{};
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&image, s.png.c_str())) state.SkipWithError(image.message);
        image.format = PNG_FORMAT_RGBA;
        pixels.resize(PNG_IMAGE_SIZE(image));
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) state.SkipWithError(image.message);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(BM_PngFromFileWithLibpng)->Unit(benchmark::kMillisecond);
}  // namespace
