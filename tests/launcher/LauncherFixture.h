// A game scene with a launcher, a packaged folder, a writable folder and a loopback update server.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"
#include "launcher/LaunchManager.h"
#include "platform/crypto/Digest.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/GameObject.h"
#include "platform/http/Http.h"
#include "tools/UpdateServer.h"

// Gives each test its own engine with one launcher component, which reads from `packaged`, writes
// to `data` and can update from `served`. A test normally calls WritePackaged, starts an
// extraction or update with a Recorder, and then runs frames, since the launcher goes on with its
// work only as the engine steps. Log lines and server requests are collected under one mutex and
// read through Logged and RequestCount.
class LauncherTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Set before the launcher is created, so it cannot pick up the folders of an earlier test.
        platform::Application::streamingAssetsPath = packaged.str();
        platform::Application::persistentDataPath = data.str();
        platform::EngineLog::SetEcho(false);
        platform::EngineLog::SetSink([this](platform::LogLevel, std::string_view line) {
            std::lock_guard lock(mutex);
            logLines.emplace_back(line);
        });
        engine = std::make_unique<platform::Engine>();
        auto obj = platform::GameObject::Create("Launcher");
        launcher = obj->AddComponent<Larkmoor::LaunchManager>();
        // A long limit keeps a slow machine from failing ordinary transfers. Tests that need a
        // short one lower it after this SetUp has run.
        platform::http::DefaultOptions().stallTimeoutSeconds = 30;
    }
    void TearDown() override {
        if (server) server->Stop();
        launcher.reset();
        engine.reset();
        // Removed after the launcher and engine are gone, so that lines logged while they shut
        // down still reach live members.
        platform::EngineLog::SetSink({});
        platform::EngineLog::SetEcho(true);
    }

    // Runs frames until `done` holds; real time passes between frames for the transfer threads.
    bool RunUntil(const std::function<bool()>& done, int maxFrames = 20000) {
        // The condition is checked before each step, so one that already holds uses no frame, and
        // once more after the last. The default limit gives at least ten seconds of real time.
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            engine->Step(1.0 / 60);
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return done();
    }
    // Does not pause between frames, so it suits work that moves on with frames rather than with
    // network transfers.
    void RunFrames(int n) {
        for (int i = 0; i < n; ++i) engine->Step(1.0 / 60);
    }

    // A packaged game: records, manifests and package.json.
    void WritePackaged(int resVersion = 1, int patchVersion = 1) {
        Larkmoor::ResVersionData res;
        res.resVersion = resVersion;
        res.files["Android"] = platform::crypto::Md5Hex("android manifest v1");
        Larkmoor::ScriptVersionData script;
        script.patchVersion = patchVersion;
        script.files["Script"] = platform::crypto::Md5Hex("script manifest v1");
        // Listed in the record, but no such file is written: extraction copies the records, the
        // manifests and package.json, not the bundles.
        script.files["l_main.sc"] = platform::crypto::Md5Hex("main v1");
        testsupport::WriteFile(packaged / "res_version", platform::DumpCompact(res.Serialize()));
        testsupport::WriteFile(packaged / "script_version", platform::DumpCompact(script.Serialize()));
        testsupport::WriteFile(packaged / "Android/Android", "android manifest v1");
        testsupport::WriteFile(packaged / "Script/Script", "script manifest v1");
        testsupport::WriteFile(packaged / "package.json", R"({"name":"fossil"})");
    }

    // The returned function keeps a reference, so the vector must live as long as the launcher may
    // still call it.
    std::function<void(const std::string&)> Recorder(std::vector<std::string>& into) {
        return [&into](const std::string& s) { into.push_back(s); };
    }

    // Serves `root` on loopback; every request line is kept.
    std::string StartServer() {
        server = std::make_unique<tools::UpdateServer>(served.str(), [this](const std::string& line) {
            std::lock_guard lock(mutex);
            requests.push_back(line);
        });
        // Port 0 lets the system choose a free port, so test runs do not collide.
        int port = server->Start("127.0.0.1", 0);
        return "http://127.0.0.1:" + std::to_string(port);
    }
    size_t RequestCount() {
        std::lock_guard lock(mutex);
        return requests.size();
    }
    // Takes the mutex itself, so it must not be called by a test that already holds it.
    bool Logged(const std::string& part) {
        std::lock_guard lock(mutex);
        for (auto& l : logLines)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    testsupport::TempDir packaged, data, served;
    std::unique_ptr<platform::Engine> engine;
    std::shared_ptr<Larkmoor::LaunchManager> launcher;
    std::unique_ptr<tools::UpdateServer> server;
    std::mutex mutex;
    std::vector<std::string> requests;
    std::vector<std::string> logLines;
};

// A launcher that has extracted packaged version 1, ready to update: each Update records the status
// reports and the failures.
class UpdatingLauncherTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        WritePackaged(1, 1);
        std::vector<std::string> done;
        launcher->CheckExtractResource(Recorder(done));
        ASSERT_TRUE(RunUntil([&] { return !done.empty() && done.back() == "200"; }, 100));
        launcher->resStatusCallback = Recorder(failures);
    }

    // Runs an update check against `url` until it reports 200 or fails.
    bool Update(const std::string& url, int resVersion, int patchVersion) {
        status.clear();
        failures.clear();
        launcher->CheckUpdate(url, Recorder(status), resVersion, patchVersion);
        return RunUntil([&] { return (!status.empty() && status.back() == "200") || !failures.empty(); });
    }

    // Download temp files left anywhere in the writable folder.
    std::vector<std::string> LeftoverDownloads() const {
        std::vector<std::string> out;
        for (auto& e : std::filesystem::recursive_directory_iterator(data.path()))
            if (e.path().filename().string().ends_with(".download")) out.push_back(e.path().string());
        return out;
    }

    std::vector<std::string> status, failures;
};
