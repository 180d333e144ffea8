// Loads and unloads bundles in every pattern of the bundle loader, over a packed folder of its
// own; shared by the leak test and the memory benchmark.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "assets/AssetBundleLoader.h"
#include "assets/ResourceNames.h"
#include "config/CommonConfigs.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/fs/Files.h"
#include "platform/render/ImageFile.h"
#include "tools/Packer.h"

class BundleChurn {
public:
    // Template i uses textures 2i and 2i + 1, so there are twice as many textures: p3 needs t6 and
    // t7, and the last template, p19, needs t38 and t39.
    static constexpr int kTemplates = 20;

    BundleChurn() {
        root_ = std::filesystem::temp_directory_path() / ("larkmoor-churn-" + std::to_string(std::random_device{}()));
        const auto res = root_ / "res";
        std::filesystem::create_directories(res / "Texture");
        std::filesystem::create_directories(res / "Prefab");
        for (int i = 0; i < kTemplates * 2; ++i) SavePng(res / "Texture" / ("t" + std::to_string(i) + ".png"), i);
        for (int i = 0; i < kTemplates; ++i)
            platform::fs::WriteAtomic((res / "Prefab" / ("p" + std::to_string(i) + ".prefab")).string(),
                                      R"({"spriteRenderer":{"texture":"Texture/t)" + std::to_string(2 * i) +
                                          R"(.png"},"children":[{"spriteRenderer":{"texture":"Texture/t)" +
                                          std::to_string(2 * i + 1) + R"(.png"}}]})");
        platform::Application::streamingAssetsPath = (root_ / "packaged").string();
        platform::Application::persistentDataPath = (root_ / "data").string();
        platform::Application::dataPath = (root_ / "app").string();
        CommonConfigs::loadAssetMode = AssetLoadMode::AssetBundler;
        CommonConfigs::isUseLocal = true;
        CommonConfigs::Initialize();
        Packer::PackResources(res.string(), CommonConfigs::StreamingAssetABRootPath, CommonConfigs::platformName,
                              CommonConfigs::isABEncrypt);
        // One bundle that can never be read, for the failed-read pattern.
        platform::fs::WriteAtomic(CommonConfigs::StreamingAssetABRootPath + "/p0.prefabab.bad", "damaged");
        AssetBundleLoader::manifest.reset();
        if (!platform::Engine::Current()) ownEngine_ = std::make_unique<platform::Engine>();
        loader = std::make_shared<AssetBundleLoader>();
    }
    ~BundleChurn() {
        loader.reset();
        AssetBundleLoader::manifest.reset();
        ownEngine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }

    // `cycles` load/unload cycles over the patterns in turn; returns the bundles still held after.
    size_t Run(int cycles) {
        for (int c = 0; c < cycles; ++c) {
            // Cycle 22 runs pattern 4 on p2, and cycle 27 runs pattern 3 on t27. As 6 and 20 are
            // both even, a pattern meets only templates of its own parity, and the pairing of
            // pattern and template repeats after 60 cycles.
            const std::string p = "p" + std::to_string(c % kTemplates) + ".prefabab";
            const std::string t = "t" + std::to_string(c % (kTemplates * 2)) + ".pngab";
            switch (c % 6) {
                case 0:  // synchronous
                    loader->LoadAsset<platform::GameObject>(p);
                    break;
                case 1: {  // asynchronous asset load
                    bool done = false;
                    // The callback refers to the local flag, so the wait has to come before the
                    // scope ends.
                    Start(loader->LoadAssetAsync<platform::GameObject>(p, [&](auto) { done = true; }));
                    Until([&] { return done; });
                    break;
                }
                case 2:    // bundle with dependencies, released keeping objects
                case 4: {  // ... and released destroying them
                    std::shared_ptr<AssetBundleObject> ab;
                    bool done = false;
                    Start(loader->LoadAssetBundleAsync(p, [&](auto o) {
                        ab = o;
                        done = true;
                    }));
                    Until([&] { return done; });
                    // The pointer stays null when the callback brings no bundle, and then only the
                    // unload below runs.
                    if (ab)
                        ab->LoadAsset(BundleAssetName(ab->path), typeid(platform::GameObject), loader->RefsFor(*ab));
                    if (c % 6 == 2)
                        loader->UnloadAssetBundle(p);
                    else
                        loader->UnloadAsset(p);
                    break;
                }
                case 3: {  // two requests joined on one read
                    int done = 0;
                    // Both requests start before Until steps the engine, so the second is made
                    // while the first is still under way.
                    for (int k = 0; k < 2; ++k) Start(loader->LoadAssetBundleAsync(t, [&](auto) { ++done; }));
                    Until([&] { return done == 2; });
                    // One unload for each of the two requests.
                    loader->UnloadAsset(t);
                    loader->UnloadAsset(t);
                    break;
                }
                case 5: {  // a read that fails
                    bool done = false;
                    // The callback has to come for a failed read as well, or Until would use up
                    // all its steps. Nothing is unloaded afterwards.
                    Start(loader->LoadAssetBundleAsync("p0.prefabab.bad", [&](auto) { done = true; }));
                    Until([&] { return done; });
                    break;
                }
            }
        }
        return loader->assetBundleDict.size();
    }

    std::shared_ptr<AssetBundleLoader> loader;

private:
    static void SavePng(const std::filesystem::path& path, int seed) {
        platform::render::Image image{8, 8, {}};
        for (int i = 0; i < 64; ++i) image.rgba.insert(image.rgba.end(), {static_cast<uint8_t>(seed), 0, 0, 255});
        platform::render::SavePng(image, path.string());
    }
    void Start(platform::Task task) { platform::Engine::Current()->StartTask(std::move(task)); }
    template <class Pred>
    void Until(Pred done) {
        for (int i = 0; i < 5000 && !done(); ++i) {
            platform::Engine::Current()->Step(0.01);
            if (!done()) std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
    }

    std::filesystem::path root_;
    // Null when an engine was already running at construction.
    std::unique_ptr<platform::Engine> ownEngine_;
};
