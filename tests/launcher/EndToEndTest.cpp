// A game booted on version 1 updates itself from a server holding version 2; scripts then `require`
// the downloaded modules (list mode) or keep the packaged manifest's view (local mode).
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "config/CommonConfigs.h"
#include "host/GameApp.h"
#include "host/LuaManager.h"
#include "host/Main.h"
#include "launcher/LaunchManager.h"
#include "platform/engine/Application.h"
#include "platform/engine/Engine.h"
#include "platform/engine/EngineLog.h"
#include "tools/Packer.h"
#include "tools/UpdateServer.h"

namespace {

// Drives extraction, update and the reload of the script bundles, keeping every status string.
const char* kUpdatingMain = R"(
statuses = {}
phase = "extracting"
local function note(s) statuses[#statuses + 1] = s end
local launcher = Host.Larkmoor.LaunchManager.instance
function Main()
  launcher:CheckExtractResource(function(s)
    note(s)
    if s == "200" then
      phase = "updating"
      launcher:CheckUpdate(UPDATE_URL, function(u)
        note(u)
        if u == "200" then
          Host.LuaManager.UpdateLuaBundles()
          local ok, level = pcall(require, "game/level")
          phase = ok and ("level " .. tostring(level)) or "missing"
        end
      end, 2, 2)
    elseif s:find("Update Failed", 1, true) then
      phase = "failed"
    end
  end)
end
function GetContainer() return Host.GameObject("Container") end
)";

}  // namespace

class EndToEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::streamingAssetsPath = (tmp / "packaged").string();
        platform::Application::persistentDataPath = (tmp / "data").string();
        platform::Application::dataPath = (tmp / "app").string();
        LuaManager::Teardown();
        savedInitBundles = LuaManager::initBundles;
        savedUseLocal = CommonConfigs::isUseLocal;
        platform::EngineLog::SetEcho(false);
        platform::EngineLog::SetSink([this](platform::LogLevel, std::string_view line) {
            std::lock_guard lock(logMutex);
            log += std::string(line) + "\n";
        });
    }
    void TearDown() override {
        if (server) server->Stop();
        engine.reset();
        LuaManager::Teardown();
        LuaManager::initBundles = savedInitBundles;
        CommonConfigs::isUseLocal = savedUseLocal;
        CommonConfigs::Initialize();
        platform::EngineLog::SetSink(nullptr);
        platform::EngineLog::SetEcho(true);
    }

    // A module path becomes a source file below `scripts`, so "game/level" is written to
    // scripts/game/level.lua. The sources are temporary and go when the call returns; only the
    // packed output in `folder` stays. One number serves as both resource and patch version.
    void PackVersion(const std::string& folder, int version, const std::map<std::string, std::string>& modules) {
        testsupport::TempDir src;
        for (auto& [path, code] : modules) testsupport::WriteFile(src / "scripts" / (path + ".lua"), code);
        testsupport::WriteFile(src / "package.json", "{\"v\":" + std::to_string(version) + "}");
        PackOptions options;
        options.scriptsDir = (src / "scripts").string();
        options.outDir = (tmp / folder).string();
        // Read from the current configuration, so CommonConfigs::Initialize has to run before
        // packing, as Run does.
        options.abEncrypt = CommonConfigs::isABEncrypt;
        options.resVersion = version;
        options.patchVersion = version;
        options.packageJson = (src / "package.json").string();
        Packer::Pack(options);
    }

    // Packs version 1 (packaged) and version 2 (served), boots on version 1, runs until the script
    // reaches its last phase.
    std::string Run(bool useLocal, const std::map<std::string, std::string>& v2) {
        CommonConfigs::isUseLocal = useLocal;
        CommonConfigs::Initialize();
        // Only the bundle of `main` is listed. Bundle names replace the slash of a module path, as
        // with game/extra and l_game_extra.
        LuaManager::initBundles = {"l_main"};
        std::string main = std::string("UPDATE_URL = '") + "%URL%" + "'\n" + kUpdatingMain;
        // The server starts on a folder that is filled only further down, because the script
        // packed into both versions must contain the port that Start returns.
        server = std::make_unique<tools::UpdateServer>((tmp / "v2").string(), [](const std::string&) {});
        const std::string url = "http://127.0.0.1:" + std::to_string(server->Start());
        main.replace(main.find("%URL%"), 5, url);
        // The map is taken by value, so the caller's map stays as it is. Both versions get the
        // same `main`, and only the other modules differ between them.
        auto withMain = [&](std::map<std::string, std::string> m) {
            m["main"] = main;
            return m;
        };
        PackVersion("packaged", 1, withMain({{"game/level", "return 'one'"}}));
        PackVersion("v2", 2, withMain(v2));

        engine = std::make_unique<platform::Engine>();
        Larkmoor::BuildGameScene(*engine);
        // With the pause below, 20000 rounds last at least ten seconds. If the script is still
        // busy by then, its unfinished phase is returned and the caller's comparison fails.
        for (int i = 0; i < 20000; ++i) {
            engine->Step(1.0 / 60);
            std::string p = Phase();
            // "not booted" ends the loop too, so the Lua environment must exist after the first
            // step.
            if (p != "extracting" && p != "updating") break;
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        return Phase();
    }
    // The expression is wrapped in tostring, so nil, booleans and numbers come back as text such
    // as "nil", "true" or "2". With several values only the first is kept.
    std::string Eval(const std::string& expr) {
        lua_State* L = LuaManager::Env->L();
        LuaManager::Env->DoString("__probe = tostring(" + expr + ")", "probe", &LuaManager::scriptEnv);
        // The main chunk's globals live in the script environment table.
        LuaManager::scriptEnv.Push(L);
        lua_getfield(L, -1, "__probe");
        std::string r = lua_tostring(L, -1) ? lua_tostring(L, -1) : "";
        // Removes the environment table and the value, leaving the stack as it was. The text was
        // copied into `r` first, because Lua's pointer holds only while the value is reachable.
        lua_pop(L, 2);
        return r;
    }
    std::string Phase() { return LuaManager::Env ? Eval("phase") : "not booted"; }

    // Declared first and so destroyed last, after the engine and server that use the folder.
    testsupport::TempDir tmp;
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<tools::UpdateServer> server;
    std::mutex logMutex;
    std::string log;
    std::vector<std::string> savedInitBundles;
    bool savedUseLocal = true;
};

TEST_F(EndToEndTest, ListModeRequiresTheDownloadedScripts) {
    ASSERT_EQ(Run(false, {{"game/level", "return 'two'"}}), "level two") << log;
    // Sixty characters reach just past "200|" to the "Up" that begins the first update message, so
    // the later progress texts are not compared here.
    EXPECT_EQ(Eval("table.concat(statuses, '|')").substr(0, 60),
              "res_version|Android|package_msg|script_version|Script|200|Up");
    EXPECT_EQ(Eval("statuses[#statuses]"), "200");
    // The update leaves the extracted package.json alone: it still holds version 1 although the
    // served folder was packed with version 2.
    EXPECT_EQ(testsupport::ReadFile(tmp / "data/package.json"), "{\"v\":1}");
    Larkmoor::ScriptVersionData stored;
    Larkmoor::ParseVersionRecord(testsupport::ReadFile(tmp / "data/script_version"), "s", stored);
    EXPECT_EQ(stored.patchVersion, 2);
    EXPECT_TRUE(stored.isDownloadAll);
}

TEST_F(EndToEndTest, LocalModeKeepsThePackagedManifestInCharge) {
    // A module that only version 2 has: downloaded, but the packaged manifest does not list it.
    ASSERT_EQ(Run(true, {{"game/level", "return 'one'"}, {"game/extra", "return 'x'"}}), "level one") << log;
    // Local mode does not stop the download itself; only the lookup by `require` ignores the new
    // file.
    EXPECT_TRUE(std::filesystem::exists(tmp / "data/Script/l_game_extra.sc"));
    // pcall returns false and an error message, and Eval keeps the first of the two.
    EXPECT_EQ(Eval("select(1, pcall(require, 'game/extra'))"), "false");
}
