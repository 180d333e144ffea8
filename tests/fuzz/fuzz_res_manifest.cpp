// A resource manifest driving the bundle loader: every listed bundle is loaded synchronously and
// asynchronously from a folder without files, so dependency walks, counts and failures all run.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>

#include "assets/AssetBundleLoader.h"
#include "config/CommonConfigs.h"
#include "platform/bundle/BundleError.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        platform::EngineLog::SetSink([](platform::LogLevel, std::string_view) {});
        platform::EngineLog::SetEcho(false);
        CommonConfigs::StreamingAssetABRootPath = "/nonexistent-larkmoor-fuzz";
        return true;
    }();
    (void)quiet;
    std::string text(reinterpret_cast<const char*>(data), size);
    std::shared_ptr<const platform::BundleManifest> manifest;
    try {
        manifest = std::make_shared<const platform::BundleManifest>(platform::BundleManifest::FromJson(text, "fuzz"));
    } catch (const platform::BundleError&) {
        return 0;
    }
    if (manifest->bundles().size() > 64) return 0;
    AssetBundleLoader::manifest = manifest;
    {
        platform::Engine engine;
        auto loader = std::make_shared<AssetBundleLoader>();
        for (const auto& name : manifest->GetAllAssetBundles()) {
            (void)loader->LoadAsset<platform::GameObject>(name);
            engine.StartTask(loader->LoadAssetBundleAsync(name, nullptr));
        }
        // Reads of missing files fail at once on the reader thread; a bounded number of frames
        // lets every request finish.
        for (int i = 0; i < 200 && (platform::AssetBundle::PendingReads() > 0 || engine.RunningTasks() > 0); ++i) {
            engine.Step(0.01);
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
        for (const auto& name : manifest->GetAllAssetBundles()) loader->UnloadAsset(name);
    }
    AssetBundleLoader::manifest.reset();
    return 0;
}
