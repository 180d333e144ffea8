// The audio manager on OpenAL Soft's null output: PlaySound of a loaded bank on the listener object
// and of an instance there already, by name (compare-audio.sh sets both beside LÖVE), the host's part
// of a frame with 32 positional sounds while listener and sources move, and PlayMusic of a 3-minute
// Ogg Vorbis bank.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <filesystem>

#include "../tests/support/ClipFiles.h"
#include "assets/AssetBundleLoader.h"
#include "assets/AssetManager.h"
#include "audio/AudioManager.h"
#include "config/CommonConfigs.h"
#include "platform/audio/openal/OpenALAudio.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "tools/Packer.h"

namespace fs = std::filesystem;

namespace {

void Write(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A packed resource tree with a tap bank (two 0.1 s WAV clips), a looping positional bank and a
// 3-minute Ogg Vorbis music bank; the engine and managers come fresh per Scene.
struct Content {
    fs::path root = fs::temp_directory_path() / ("larkmoor-bench-audio-" + std::to_string(::getpid()));
    Content() {
        // OpenAL's null output unless the caller chose one (the comparison script uses the same).
        setenv("ALSOFT_DRIVERS", "null", 0);
        fs::remove_all(root);
        const fs::path res = root / "res";
        using testsupport::ClipSpec;
        Write(res / "Audio/c/tap1.wav", testsupport::MakeClip({.rate = 44100, .seconds = 0.1}));
        Write(res / "Audio/c/tap2.wav", testsupport::MakeClip({.rate = 44100, .seconds = 0.1, .frequency = 660}));
        Write(res / "Audio/c/hum.wav", testsupport::MakeClip({.rate = 44100, .seconds = 1.0, .frequency = 220}));
        Write(res / "Audio/c/music.ogg",
              testsupport::MakeClip({SF_FORMAT_OGG | SF_FORMAT_VORBIS, 2, 44100, 180.0, 330, 0.4}));
        Write(res / "Audio/Tap.asset", R"({"audioClips":["Audio/c/tap1.wav","Audio/c/tap2.wav"]})");
        Write(
            res / "Audio/Hum.asset",
            R"({"audioClips":["Audio/c/hum.wav"],"isLooping":true,"isSpatial":true,"minDistance":1,"maxDistance":50})");
        Write(res / "Audio/Music.asset", R"({"audioClips":["Audio/c/music.ogg"],"isLooping":true})");
        platform::Application::streamingAssetsPath = (root / "packaged").string();
        platform::Application::persistentDataPath = (root / "data").string();
        platform::Application::dataPath = (root / "app").string();
        CommonConfigs::loadAssetMode = AssetLoadMode::AssetBundler;
        CommonConfigs::Initialize();
        Packer::PackResources(res.string(), CommonConfigs::StreamingAssetABRootPath, CommonConfigs::platformName, true);
        device = platform::audio::OpenALDevice::Open();
        if (!device) std::abort();
        platform::audio::SetCurrentDevice(device);
    }
    ~Content() {
        platform::audio::SetCurrentDevice(nullptr);
        fs::remove_all(root);
    }
    std::shared_ptr<platform::audio::OpenALDevice> device;
};

Content& Shared() {
    static Content c;
    return c;
}

struct Scene {
    std::unique_ptr<platform::Engine> engine = std::make_unique<platform::Engine>();
    std::shared_ptr<AssetManager> assets;
    std::shared_ptr<AudioManager> audio;
    Scene() {
        Shared();
        assets = platform::GameObject::Create("AssetManager")->AddComponent<AssetManager>();
        audio = platform::GameObject::Create("AudioManager")->AddComponent<AudioManager>();
        auto camera = platform::GameObject::Create("Main Camera");
        camera->tag = "MainCamera";
        platform::GameObject::Create("Listener")->transform().SetParent(&camera->transform(), false);
        engine->Step(1.0 / 60);
        assets->initMode(AssetLoadMode::AssetBundler, -1, 100);
    }
};

void BM_PlaySoundOnListener(benchmark::State& state) {
    Scene scene;
    auto listener = scene.audio->ListenerObject();
    auto bank = scene.assets->LoadAsset<platform::SoundBank>("tap.assetab");
    scene.audio->PlaySound(listener, bank);  // the instance and the decoded clips exist from here on
    for (auto _ : state) benchmark::DoNotOptimize(scene.audio->PlaySound(listener, bank));
}
BENCHMARK(BM_PlaySoundOnListener);

// The global form while its instance is there: play it again.
void BM_PlaySoundByNameReplay(benchmark::State& state) {
    Scene scene;
    scene.audio->PlaySound("Tap");
    for (int i = 0; i < 200 && !scene.audio->GetAudioGroup(scene.audio->ListenerObject())->InstanceCount(); ++i) {
        scene.engine->Step(0.001);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    for (auto _ : state) scene.audio->PlaySound("Tap");
}
BENCHMARK(BM_PlaySoundByNameReplay);

// One frame with 32 looping positional sounds; every object and the listener move each frame.
void BM_FrameWith32MovingSounds(benchmark::State& state) {
    Scene scene;
    std::vector<platform::GameObjectPtr> objs;
    for (int i = 0; i < 32; ++i) {
        auto o = platform::GameObject::Create("Emitter" + std::to_string(i));
        scene.audio->PlaySound(o, "Hum");
        objs.push_back(o);
    }
    auto listener = scene.audio->ListenerObject();
    float t = 0;
    for (auto _ : state) {
        t += 0.016f;
        for (size_t i = 0; i < objs.size(); ++i)
            objs[i]->transform().localPosition = {std::sin(t + static_cast<float>(i)) * 20, 0, std::cos(t) * 20};
        listener->transform().parent()->localPosition = {std::sin(t) * 5, 0, -10};
        scene.engine->Step(1.0 / 60);
    }
}
// CPU time of the main thread only: OpenAL's mixer thread is not the host's part.
BENCHMARK(BM_FrameWith32MovingSounds);

// The same frame with the 32 objects but no sounds: the engine's own share.
void BM_FrameWith32MovingSilentObjects(benchmark::State& state) {
    Scene scene;
    std::vector<platform::GameObjectPtr> objs;
    for (int i = 0; i < 32; ++i) objs.push_back(platform::GameObject::Create("Emitter" + std::to_string(i)));
    auto listener = scene.audio->ListenerObject();
    float t = 0;
    for (auto _ : state) {
        t += 0.016f;
        for (size_t i = 0; i < objs.size(); ++i)
            objs[i]->transform().localPosition = {std::sin(t + static_cast<float>(i)) * 20, 0, std::cos(t) * 20};
        listener->transform().parent()->localPosition = {std::sin(t) * 5, 0, -10};
        scene.engine->Step(1.0 / 60);
    }
}
BENCHMARK(BM_FrameWith32MovingSilentObjects);

// PlayMusic of a bank not played before: the synchronous bank load through the asset manager, the
// clip's header and the start of its stream (decoding runs on the stream thread).
void BM_PlayMusicThreeMinuteOggFirstTime(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>();
        state.ResumeTiming();
        benchmark::DoNotOptimize(scene->audio->PlayMusic("Music"));
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PlayMusicThreeMinuteOggFirstTime)->Unit(benchmark::kMillisecond)->Iterations(20);

// PlayMusic again: the bank is the manager's, the instance restarts with its clip.
void BM_PlayMusicThreeMinuteOggAgain(benchmark::State& state) {
    Scene scene;
    scene.audio->PlayMusic("Music");
    for (auto _ : state) benchmark::DoNotOptimize(scene.audio->PlayMusic("Music"));
}
BENCHMARK(BM_PlayMusicThreeMinuteOggAgain)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {

// The parts of a first PlayMusic: the synchronous bank load, and opening its clip for streaming.
void BM_MusicBankLoad(benchmark::State& state) {
    Scene scene;
    for (auto _ : state) benchmark::DoNotOptimize(scene.assets->LoadAsset<platform::SoundBank>("music.assetab"));
}
BENCHMARK(BM_MusicBankLoad)->Unit(benchmark::kMillisecond);

void BM_MusicClipOpen(benchmark::State& state) {
    Scene scene;
    auto bank = scene.assets->LoadAsset<platform::SoundBank>("music.assetab");
    std::shared_ptr<const std::string> bytes(bank->audioClips[0], &bank->audioClips[0]->data);
    state.counters["bytes"] = static_cast<double>(bytes->size());
    for (auto _ : state) benchmark::DoNotOptimize(platform::audio::CurrentDevice().LoadClip(bytes, "music"));
}
BENCHMARK(BM_MusicClipOpen)->Unit(benchmark::kMillisecond);

}  // namespace
