// The launcher as scripts see it.
#include "LauncherFixture.h"
#include "launcher/LaunchManagerBinding.h"
#include "platform/lua/Binding.h"

// Scripts run in a Lua state owned by the fixture, and SetUp adds the launcher's binding to it.
// `instance` in a script and `launcher` in C++ are the same object, so a test can act on one side
// and check the other.
class LauncherScriptTest : public LauncherTest {
protected:
    void SetUp() override {
        LauncherTest::SetUp();
        Larkmoor::BindLaunchManager(lua);
    }
    // Results come back as text, so numbers and booleans are compared with strings such as "4" and
    // "true".
    std::string Eval(const std::string& expr) { return testsupport::EvalLua(lua, expr); }
    platform::lua::State lua;
};

TEST_F(LauncherScriptTest, ExtractionAndRecordsFromScript) {
    WritePackaged(4, 9);
    lua.DoString(R"(
        seen = {}
        local L = Host.Larkmoor.LaunchManager.instance
        L:CheckExtractResource(function(s) seen[#seen + 1] = s end)
    )",
                 "main");
    // While the list is empty, seen[#seen] is seen[0], which is nil, so the condition is simply
    // not met yet.
    ASSERT_TRUE(RunUntil([&] { return Eval("seen[#seen]") == "200"; }, 100));
    EXPECT_EQ(Eval("table.concat(seen, ',')"), "res_version,Android,package_msg,script_version,Script,200");
    EXPECT_EQ(Eval("Host.Larkmoor.LaunchManager.instance.resVersionData.resVersion"), "4");
    EXPECT_EQ(Eval("Host.Larkmoor.LaunchManager.instance.scriptVersionData.patchVersion"), "9");
    EXPECT_EQ(Eval("Host.Larkmoor.LaunchManager.instance.scriptVersionData:GetFileMd5('l_main.sc')"),
              platform::crypto::Md5Hex("main v1"));
    EXPECT_EQ(Eval("Host.Larkmoor.LaunchManager.instance.scriptVersionData.isExtractAll"), "true");

    // Assigning a record copies it into the launcher.
    lua.DoString(R"(
        local r = Host.Larkmoor.ResVersionData()
        r.resVersion = 11
        Host.Larkmoor.LaunchManager.instance.resVersionData = r
    )",
                 "assign");
    EXPECT_EQ(launcher->resVersionData.resVersion, 11);
}

TEST_F(LauncherScriptTest, Md5FileAndItsError) {
    testsupport::WriteFile(data / "f", "abc");
    // The well-known MD5 value of "abc".
    EXPECT_EQ(Eval("Host.Larkmoor.LaunchManager.md5file('" + (data / "f").string() + "')"),
              "900150983cd24fb0d6963f7d28e17f72");
    // pcall returns false and the message, and select(2, ...) picks the message. The percent signs
    // make the parentheses literal in the Lua pattern.
    EXPECT_EQ(Eval("select(2, pcall(Host.Larkmoor.LaunchManager.md5file, '/no/such/file')):match('md5file%(%) fail, "
                   "error:.*') ~= nil"),
              "true");
}

// Extraction runs from C++ first, since an update starts from the extracted working copies.
TEST_F(LauncherScriptTest, UpdateFromScript) {
    WritePackaged(1, 1);
    std::vector<std::string> done;
    launcher->CheckExtractResource(Recorder(done));
    ASSERT_TRUE(RunUntil([&] { return !done.empty() && done.back() == "200"; }, 100));
    testsupport::WriteFile(served / "Script/l_main.sc", "main v2");
    Larkmoor::ScriptVersionData s;
    s.patchVersion = 2;
    // The digest differs from the one extracted for "main v1", which is what makes this file due
    // for download.
    s.files["l_main.sc"] = platform::crypto::Md5Hex("main v2");
    testsupport::WriteFile(served / "script_version", platform::DumpCompact(s.Serialize()));
    std::string url = StartServer();
    // The last two arguments are the resource and patch versions. The resource version is
    // unchanged, so the first message is already about scripts.
    lua.DoString("seen = {} Host.Larkmoor.LaunchManager.instance:CheckUpdate('" + url +
                     "', function(s) seen[#seen + 1] = s end, 1, 2)",
                 "main");
    // Uses the default frame limit rather than 100, because a transfer over the network needs real
    // time.
    ASSERT_TRUE(RunUntil([&] { return Eval("seen[#seen]") == "200"; }));
    EXPECT_EQ(Eval("seen[1]"), "Update script...");
    EXPECT_EQ(Eval("seen[2]"), "Downloading：l_main.sc");
    EXPECT_EQ(testsupport::ReadFile(data / "Script/l_main.sc"), "main v2");
}
