// A resource tree packed into a packaged asset folder, CommonConfigs pointed at it, and an engine.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "TestSupport.h"
#include "assets/AssetBundleLoader.h"
#include "config/CommonConfigs.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/render/ImageFile.h"
#include "tools/Packer.h"

// A w x h PNG whose pixel (x, y) is (x, y, seed, 255).
inline std::string MakePng(int w, int h, int seed = 0) {
    platform::render::Image image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &image.rgba[(static_cast<size_t>(y) * w + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
            p[2] = static_cast<uint8_t>(seed);
            p[3] = 255;
        }
    return platform::render::EncodePng(image);
}

// Gives each test its own temporary folder, an engine whose real clock the test moves by hand, and
// the engine's log as a string. Paths, config modes, manifest and log sink are static, so SetUp
// sets them and TearDown puts back the modes and the sink. A test writes a tree with WriteTree or
// Res, packs it with PackRes, then runs frames with Advance or StepUntil. A derived class that
// overrides SetUp must call this one first.
class AssetFixture : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::streamingAssetsPath = (tmp / "packaged").string();
        platform::Application::persistentDataPath = (tmp / "data").string();
        platform::Application::dataPath = (tmp / "app").string();
        CommonConfigs::loadAssetMode = AssetLoadMode::AssetBundler;
        CommonConfigs::isUseLocal = true;
        CommonConfigs::isABEncrypt = true;
        CommonConfigs::Initialize();
        // The manifest is static, so one loaded from an earlier test's folder would otherwise be
        // used here.
        AssetBundleLoader::manifest.reset();
        platform::EngineOptions options;
        // The lambda reads realNow at each call, so a change made by Advance is seen at once.
        options.realClock = [this] { return realNow; };
        engine = std::make_unique<platform::Engine>(options);
        // The sink holds this, so TearDown must remove it before the fixture dies.
        platform::EngineLog::SetSink(
            [this](platform::LogLevel, std::string_view line) { log += std::string(line) + "\n"; });
        platform::EngineLog::SetEcho(false);
    }
    void TearDown() override {
        // The engine goes first, while the sink and the clock it reads still exist.
        engine.reset();
        AssetBundleLoader::manifest.reset();
        // Tests may switch the mode to Editor, and the setting would outlive them.
        CommonConfigs::loadAssetMode = AssetLoadMode::AssetBundler;
        CommonConfigs::isUseLocal = true;
        CommonConfigs::isABEncrypt = true;
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
    }

    // One frame of `dt` seconds on both clocks: the cache's resident times are real time.
    void Advance(double dt) {
        // The clock moves before the step, so code run in this frame already sees the new time.
        realNow += dt;
        engine->Step(dt);
    }

    void Res(const std::string& rel, const std::string& content) { testsupport::WriteFile(tmp / "res" / rel, content); }

    // A small tree: a board template using two textures, a material, a bank, an atlas, a UI package.
    void WriteTree() {
        // The widths 4, 2 and 3 differ, so a test can tell from the width which texture was
        // loaded.
        Res("Texture/a.png", MakePng(4, 2, 1));
        Res("Texture/b.png", MakePng(2, 2, 2));
        Res("Texture/p9.png", MakePng(3, 3, 3));
        Res("Prefab/db/Board.prefab", R"({"name":"Board","layer":8,"position":[1,2,3],
            "spriteRenderer":{"texture":"Texture/a.png","size":[2,1]},
            "children":[{"name":"piece","spriteRenderer":{"texture":"Texture/b.png"},"boxCollider":{"size":[1,1,1]}}]})");
        Res("Prefab/Plain.prefab", R"({"name":"Plain"})");
        Res("Material/sprites_p9.mat", R"({"shader":"Sprites/Default","mainTexture":"Texture/p9.png"})");
        Res("Material/glow.mat", R"({"color":[1,0.5,0.25,1],"mainTexture":"Texture/a.png"})");
        Res("Audio/Click.asset", R"({"audioClips":["Audio/clips/c1.wav","Audio/clips/c2.wav"],"minDistance":2})");
        Res("Audio/clips/c1.wav", "RIFF1");
        Res("Audio/clips/c2.wav", "RIFF2");
        Res("Common.spriteatlas", R"({"texture":"Texture/a.png","sprites":[{"name":"left","rect":[0,0,2,2]}]})");
        Res("UI/Loading/Loading.json", R"({"id":"Loading"})");
    }
    void PackRes(bool encrypt = true) {
        Packer::PackResources((tmp / "res").string(), CommonConfigs::StreamingAssetABRootPath,
                              CommonConfigs::platformName, encrypt);
    }

    template <class Pred>
    bool StepUntil(Pred done) {
        // Gives up after 5000 frames, which is 50 s of engine time. realNow stays put, so nothing
        // ages on the real clock here. The sleep gives worker threads time to finish. The
        // predicate runs several times per wait and must bear being repeated.
        for (int i = 0; i < 5000 && !done(); ++i) {
            engine->Step(0.01);
            if (!done()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return done();
    }

    testsupport::TempDir tmp;
    double realNow = 0;  // the engine's real clock, moved by Advance
    std::unique_ptr<platform::Engine> engine;
    std::string log;
};
