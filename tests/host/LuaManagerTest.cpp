// Boot, hooks and the module loader of the script host.
#include <filesystem>

#include "HostFixture.h"
#include "platform/lua/ScriptError.h"

namespace lua = platform::lua;

namespace {

// Adds access to the global `events` list that kRecordingMain fills, so these helpers work only
// after a Boot whose main module defines that table.
class LuaManagerTest : public HostFixture {
protected:
    std::string Events() { return Eval("table.concat(events, ',')"); }
    // Swaps in a new table. The recorder looks up the global `events` on each call, so later hooks
    // write to the new one.
    void ClearEvents() { LuaManager::Env->DoString("events = {}", "probe"); }
};

// Boot also steps one frame, which is why an update already follows main in the list.
TEST_F(LuaManagerTest, BootRunsMainAndKeepsTheContainer) {
    Pack({{"main", kRecordingMain}});
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
    EXPECT_EQ(Events(), "main,update");
    // Container is a weak reference, so it has to be locked before use and does not itself keep
    // the object alive.
    EXPECT_EQ(LuaManager::Container.lock()->name, "Container");
    EXPECT_EQ(Eval("ANDROID_BUILD"), "true");
    EXPECT_EQ(Eval("HostEntry ~= nil"), "true");
    EXPECT_EQ(engine->sleepTimeout, platform::Engine::kNeverSleep);
    EXPECT_TRUE(LuaManager::zipMap.count("l_main"));
}

// Saving comes before the pause and quit hooks, and resuming does not save. The list is cleared
// between signals so that each expected string shows the hooks of one signal alone.
TEST_F(LuaManagerTest, PauseResumeAndQuitReachTheHooksInOrder) {
    Pack({{"main", kRecordingMain}});
    Boot();
    ClearEvents();
    engine->SendPause(true);
    EXPECT_EQ(Events(), "save,pause:true");
    ClearEvents();
    engine->SendPause(false);
    EXPECT_EQ(Events(), "pause:false");
    ClearEvents();
    engine->SendQuit();
    EXPECT_EQ(Events(), "save,quit");
    ClearEvents();
    LuaManager::Click();
    EXPECT_EQ(Events(), "click");
}

// Replaces MainUpdate after the boot. A lookup by name in each frame would record "new", so a
// single "update" shows that the function fetched at boot is still the one called, once per frame.
TEST_F(LuaManagerTest, HooksAreFetchedOnceAndASecondInitializeChangesNothing) {
    Pack({{"main", kRecordingMain}});
    Boot();
    LuaManager::Env->DoString("MainUpdate = function() events[#events + 1] = 'new' end; Host.LuaManager.Initialize()",
                              "probe");
    ClearEvents();
    engine->Step(1.0 / 60);
    EXPECT_EQ(Events(), "update");
    EXPECT_EQ(Eval("#events"), "1");
}

// GetContainer is placed in the scriptEnv table and not among the globals, where the boot looks
// for it. Main has already run when the lookup fails, so its side effects remain although the boot
// counts as failed.
TEST_F(LuaManagerTest, GetContainerOnlyInTheScriptTableFailsAfterMain) {
    Pack({{"main", R"(
        ran = false
        function Main() ran = true end
        Host.LuaManager.scriptEnv.GetContainer = function() return nil end
    )"}});
    Boot();
    EXPECT_FALSE(LuaManager::isInitialzed);
    EXPECT_NE(Larkmoor::Main::bootError_.find("GetContainer"), std::string::npos) << Larkmoor::Main::bootError_;
    EXPECT_EQ(Eval("ran"), "true");
    EXPECT_TRUE(LuaManager::Container.expired());
}

TEST_F(LuaManagerTest, ErrorsInTheMainModuleAndInMainStopTheBootWithChunkLineAndTraceback) {
    struct Case {
        const char* main;
        const char* expected;
    } cases[] = {
        {"local x = 1\nerror('broken module')", "main.lua:2: broken module"},
        {"function GetContainer() end\nfunction Main()\n  local t = nil\n  return t.field\nend", "main.lua:4:"},
        {"this is not lua", "main.lua:1:"},
    };
    for (auto& c : cases) {
        SetUp();
        Pack({{"main", c.main}});
        Boot();
        EXPECT_FALSE(LuaManager::isInitialzed);
        EXPECT_NE(Larkmoor::Main::bootError_.find(c.expected), std::string::npos) << Larkmoor::Main::bootError_;
        engine.reset();
    }
}

TEST_F(LuaManagerTest, AnErrorInAHookIsLoggedAndTheHostKeepsRunning) {
    Pack({{"main", R"(
        n = 0
        function MainUpdate() n = n + 1; if n == 2 then error('bad frame') end end
        function GetContainer() return nil end
        function Main() end
    )"}});
    Boot();
    engine->Step(1.0 / 60);
    engine->Step(1.0 / 60);
    EXPECT_EQ(Eval("n"), "3");
    EXPECT_NE(log.find("main.lua:3: bad frame"), std::string::npos) << log;
    EXPECT_NE(log.find("stack traceback"), std::string::npos);
}

// A key is "l_" plus the path in lower case with inner slashes turned into underscores. Dots stay,
// and so does a leading slash, so "/x" gives "l_/x".
TEST_F(LuaManagerTest, ModulePathsMapToBundleKeysAndAssetNames) {
    struct Case {
        const char* module;
        const char* key;
    } cases[] = {
        {"main", "l_main"},
        {"UIGenCode/Loading/UI_LoadingPanel", "l_uigencode_loading_ui_loadingpanel"},
        {"base.baseclass", "l_base.baseclass"},
        {"/x", "l_/x"},
        {"ui/UIManager", "l_ui_uimanager"},
    };
    for (auto& c : cases) EXPECT_EQ(LuaManager::BundleKeyFor(c.module), c.key) << c.module;

    Pack({{"main",
           "function GetContainer() end\nfunction Main() end\n"
           "panel = require 'UIGenCode/Loading/UI_LoadingPanel'\n"
           "ok, err = pcall(require, 'base.baseclass')"},
          {"UIGenCode/Loading/UI_LoadingPanel", "return 'panel'"}});
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
    EXPECT_EQ(Eval("panel"), "panel");
    EXPECT_EQ(Eval("ok"), "false");
    // The dotted name is not treated as a path, so no bundle matches it. The error has to name
    // both the module asked for and the key that was tried.
    std::string err = Eval("err");
    EXPECT_NE(err.find("module 'base.baseclass' not found"), std::string::npos) << err;
    EXPECT_NE(err.find("l_base.baseclass"), std::string::npos) << err;
}

TEST_F(LuaManagerTest, TheWritableCopyWinsAndLocalModeKeepsThePackagedManifest) {
    const char* main = "function GetContainer() end\nfunction Main() end\nok, who = pcall(require, 'who')";
    // Without lead-ins every offset is 0, so the writable copy is what loads.
    CommonConfigs::isABEncrypt = false;
    Pack({{"main", main}, {"who", "return 'packaged'"}});
    Pack({{"main", main}, {"who", "return 'written'"}}, "data");
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
    EXPECT_EQ(Eval("who"), "written");

    // With lead-ins, local mode reads the writable bundle at the offset the packaged manifest's hash
    // gives, so a writable copy with other content is opened at the wrong place and left out.
    TearDown();
    SetUp();
    Pack({{"main", main}, {"who", "return 'packaged'"}});
    Pack({{"main", main}, {"who", "return 'written' .. '!'"}}, "data");
    auto written = platform::BundleManifest::LoadFile((tmp / "data/Script/Script").string());
    auto packaged = platform::BundleManifest::LoadFile((tmp / "packaged/Script/Script").string());
    ASSERT_NE(written.GetOffset("l_who.sc", true), packaged.GetOffset("l_who.sc", true)) << "pick other sources";
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
    EXPECT_EQ(Eval("ok"), "false");
    EXPECT_FALSE(LuaManager::zipMap.count("l_who"));
    // The rule stays (stored bundles rely on it), but it is said once per bundle, Log switches off:
    // the bundle, its file and the offset tried.
    const std::string warning = "script bundle l_who.sc skipped: bundle " + (tmp / "data/Script/l_who.sc").string() +
                                " at offset " + std::to_string(packaged.GetOffset("l_who.sc", true)) + ": ";
    const size_t at = log.find(warning);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_NE(log.find("(in local mode a downloaded script bundle is read at the offset", at), std::string::npos);
    EXPECT_EQ(log.find("skipped", at + warning.size()), std::string::npos) << log;

    // Out of local mode the writable manifest is used, and the writable copy loads at its own offset.
    TearDown();
    SetUp();
    CommonConfigs::isUseLocal = false;
    LuaManager::initBundles = {"l_main", "l_who"};
    Pack({{"main", main}, {"who", "return 'packaged'"}});
    Pack({{"main", main}, {"who", "return 'written' .. '!'"}}, "data");
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
    EXPECT_EQ(Eval("who"), "written!");
}

TEST_F(LuaManagerTest, ListModeLoadsTheInitialBundlesThenUpdateLoadsAll) {
    // Leaves initBundles at its default, which covers main and global but not extra/later, so that
    // last bundle must stay out until UpdateLuaBundles runs.
    CommonConfigs::isUseLocal = false;
    Pack({{"main", "function GetContainer() end\nfunction Main() end"},
          {"global", "return 1"},
          {"extra/later", "return 'later'"}});
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
    EXPECT_TRUE(LuaManager::zipMap.count("l_main"));
    EXPECT_TRUE(LuaManager::zipMap.count("l_global"));
    EXPECT_FALSE(LuaManager::zipMap.count("l_extra_later"));
    // Called twice to show that a repeat adds nothing: the map ends with three entries, one for
    // each packed module.
    LuaManager::Env->DoString("Host.LuaManager.UpdateLuaBundles(); Host.LuaManager.UpdateLuaBundles()", "probe");
    EXPECT_EQ(LuaManager::zipMap.size(), 3u);
    EXPECT_EQ(Eval("require 'extra/later'"), "later");
}

TEST_F(LuaManagerTest, DamagedBundlesAreSkippedAndTheModuleIsReportedMissing) {
    Pack({{"main", "function GetContainer() end\nfunction Main() end\nok, err = pcall(require, 'broken')"},
          {"broken", "return 1"}});
    auto path = tmp / "packaged/Script/l_broken.sc";
    std::string bytes = testsupport::ReadFile(path);
    for (const std::string& damaged : {bytes.substr(0, bytes.size() / 2), std::string("not an archive at all")}) {
        testsupport::WriteFile(path, damaged);
        LuaManager::Teardown();
        Boot();
        ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
        EXPECT_FALSE(LuaManager::zipMap.count("l_broken"));
        EXPECT_NE(Eval("err").find("l_broken"), std::string::npos) << Eval("err");
        engine.reset();
    }
}

// What a script writes into the host's tables reaches the host; what it cannot call is refused where
// it is assigned; a misspelt member warns in a development run, and only there.
TEST_F(LuaManagerTest, ScriptEditsOfHostMembersReachTheHostOrFailAtOnce) {
    Pack({{"main", "function GetContainer() end\nfunction Main() end"}, {"extra", "return 1"}});
    for (const bool development : {false, true}) {
        SCOPED_TRACE(development ? "development" : "packed");
        LuaManager::Teardown();
        LuaManager::initBundles = {"l_main"};
        LuaManager::developmentMode_ = development;
        log.clear();
        Boot();
        ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
        LuaManager::Env->DoString(R"(
            table.insert(Host.LuaManager.initBundles, "l_extra")
            Host.LuaManager.zipMap["l_main"] = nil
            ok, err = pcall(function() Host.LuaManager.luaClick = 5 end)
            launcher = Host.Larkmoor.LaunchManager.Instance
        )",
                                  "probe");
        EXPECT_EQ(LuaManager::initBundles, (std::vector<std::string>{"l_main", "l_extra"}));
        EXPECT_FALSE(LuaManager::zipMap.count("l_main"));
        EXPECT_TRUE(LuaManager::zipMap.count("l_extra"));
        EXPECT_EQ(Eval("ok"), "false");
        EXPECT_NE(Eval("err").find("LuaManager.luaClick: a function or nil expected, got number"), std::string::npos)
            << Eval("err");
        EXPECT_FALSE(LuaManager::luaClick.valid());
        EXPECT_EQ(Eval("launcher"), "nil");
        const bool warned = log.find(
                                "Host.Larkmoor.LaunchManager has no member \"Instance\" (did you mean "
                                "instance?)") != std::string::npos;
        EXPECT_EQ(warned, development) << log;
        engine.reset();
    }
    LuaManager::developmentMode_ = false;
}

// Nothing is packed here, so there is no script folder at all, and the error must name the
// manifest that could not be read.
TEST_F(LuaManagerTest, NoScriptManifestFailsTheBoot) {
    Boot();
    EXPECT_FALSE(LuaManager::isInitialzed);
    EXPECT_NE(Larkmoor::Main::bootError_.find("\"Script\""), std::string::npos) << Larkmoor::Main::bootError_;
}

// Release clears Env but leaves isInitialzed true, so the frame, pause and quit paths cannot rely
// on that flag alone and have to check Env as well.
TEST_F(LuaManagerTest, AfterReleaseTheFramePathSkipsTheEnvironment) {
    Pack({{"main", kRecordingMain}});
    Boot();
    LuaManager::Release();
    EXPECT_EQ(LuaManager::Env, nullptr);
    engine->Step(1.0 / 60);  // neither ticks nor calls the hooks of the released environment
    engine->SendPause(true);
    engine->SendQuit();
    EXPECT_TRUE(LuaManager::isInitialzed);
}

}  // namespace

namespace {

class LuaManagerEdgeTest : public HostFixture {};

// Boot's frame brings n to 1, so the release happens in the Step that follows, from inside a
// running hook. Env turns null at once, yet the Lua state has to outlive the call that is still
// executing in it. The script also holds its own handle to the environment in a global.
TEST_F(LuaManagerEdgeTest, ReleaseFromAHookKeepsTheHostRunning) {
    Pack({{"main", R"(
        n = 0
        function MainUpdate() n = n + 1; if n == 2 then Host.LuaManager.Release(); env_after = Host.LuaManager.Env end end
        function GetContainer() end
        function Main() env = Host.LuaManager.Env end
    )"}});
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
    engine->Step(1.0 / 60);  // the hook releases the environment it runs in
    EXPECT_EQ(LuaManager::Env, nullptr);
    engine->Step(1.0 / 60);  // closes it, then skips the hooks
    engine->SendQuit();
    EXPECT_TRUE(LuaManager::isInitialzed);
}

// Main calls Initialize while the boot is still under way. A count of 1 shows that the nested call
// returns without running Main again.
TEST_F(LuaManagerEdgeTest, InitializeFromTheScriptsDoesNotRecurseOrRetry) {
    Pack({{"main", R"(
        calls = 0
        function Main() calls = calls + 1; Host.LuaManager.Initialize() end
        function GetContainer() return Host.GameObject("c") end
    )"}});
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
    EXPECT_EQ(Eval("calls"), "1");

    // After a failed boot a hook calling Initialize does not build a second environment.
    TearDown();
    SetUp();
    // Without a GetContainer this boot fails, yet its MainUpdate has already been defined and asks
    // for another Initialize.
    Pack({{"main", "function MainUpdate() Host.LuaManager.Initialize() end\nfunction Main() end"}});
    Boot();
    EXPECT_FALSE(LuaManager::isInitialzed);
    // Keeps the raw pointer for comparison only. A rebuilt environment would show up as a
    // different address after the frame.
    lua::State* first = LuaManager::Env.get();
    engine->Step(1.0 / 60);
    EXPECT_EQ(LuaManager::Env.get(), first);
}

TEST_F(LuaManagerEdgeTest, HookLookupsRunProtectedAndAcceptCallables) {
    // A strict-globals script turns the lookup of a missing hook into its own error: the boot fails
    // with that message instead of aborting the process.
    Pack({{"main", R"(
        function GetContainer() end
        function Main() end
        setmetatable(_G, {__index = function(_, k) error("undefined global " .. k, 2) end})
    )"}});
    Boot();
    EXPECT_FALSE(LuaManager::isInitialzed);
    // MainUpdate is named because it is the first missing global to be looked up. Main and
    // GetContainer are defined, so they never reach the __index function.
    EXPECT_NE(Larkmoor::Main::bootError_.find("undefined global MainUpdate"), std::string::npos)
        << Larkmoor::Main::bootError_;

    // A callable table serves as a hook; a GetContainer that cannot be called fails after Main().
    TearDown();
    SetUp();
    Pack({{"main", R"(
        clicks = 0
        MainClick = setmetatable({}, {__call = function() clicks = clicks + 1 end})
        GetContainer = 42
        function Main() ran = true end
    )"}});
    Boot();
    EXPECT_FALSE(LuaManager::isInitialzed);
    EXPECT_EQ(Eval("ran"), "true");
    EXPECT_NE(Larkmoor::Main::bootError_.find("\"GetContainer\" is not a function"), std::string::npos)
        << Larkmoor::Main::bootError_;
    // The click hook is fetched before the GetContainer step fails, so it still works after the
    // failed boot.
    LuaManager::Click();
    EXPECT_EQ(Eval("clicks"), "1");
}

TEST_F(LuaManagerEdgeTest, ModulesComeFromBundlesOnly) {
    // A loose module in the working folder (Lua's default search path starts with "./"), which is a
    // temporary folder here: tests write nothing into the source tree.
    testsupport::TempDir cwd;
    // The member initializer saves the old folder before the constructor body changes it. Being
    // declared after `cwd`, this object is destroyed first, so the process leaves the temporary
    // folder before that is cleaned up, even when an ASSERT returns early.
    struct WorkingFolder {
        std::filesystem::path before = std::filesystem::current_path();
        explicit WorkingFolder(const std::filesystem::path& p) { std::filesystem::current_path(p); }
        ~WorkingFolder() { std::filesystem::current_path(before); }
    } inCwd(cwd.path());
    testsupport::WriteFile(cwd / "larkmoor_loose_module.lua", "return 'loose'");
    Pack({{"main", "function GetContainer() end\nfunction Main() end\nok = pcall(require, 'larkmoor_loose_module')"}});
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_;
    // Stock Lua would find the file through "./?.lua" and make this true, so false shows that the
    // default file search is not in use.
    EXPECT_EQ(Eval("ok"), "false");
}

}  // namespace
