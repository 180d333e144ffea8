// The bridges, the pool and the cipher as the scripts reach them.
#include "../host/HostFixture.h"
#include "platform/services/Services.h"
#include "platform/services/test/ScriptedServices.h"
#include "util/PoolManager.h"

namespace {

// Boots a packed Lua script against the scripted services, so the bridges are seen through the
// script bindings. Eval gives the value of an expression as text, which is why results are
// compared with strings such as true or nil.
class BridgeScriptTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        // This comes before Boot, which the tests call themselves, so the doubles are in place
        // when the script runs.
        doubles.Install();
    }
    void TearDown() override {
        platform::services::ResetServices();
        // The pool manager is a shared instance, so it is destroyed here to keep its state from
        // reaching the next test.
        Hearthwick::PoolManager::DestroyInstance();
        HostFixture::TearDown();
    }
    // Runs a statement in the booted environment.
    void Do(const std::string& statement) { Eval("(function() " + statement + " return true end)()"); }
    platform::services::test::ScriptedServices doubles;
};

TEST_F(BridgeScriptTest, BridgesAreFoundOnTheEntryObjectByClassOrBaseName) {
    Pack({{"main", R"(
local e = HostEntry.gameObject
_G.ads = e:GetComponent("ADCOMTradplus")
_G.base = e:GetComponent("ADCOM_Base")
_G.missing = e:GetComponent("NoSuchBridge")
_G.notices = e:GetComponent("NotificationCOM")
_G.plugins = e:GetComponent("AdNativePlugins")
_G.got = {}
ads:AddEventListener(function(m) got[#got + 1] = m end)
function GetContainer() return nil end
function Main() end
)"}});
    Boot();
    // Stops on a boot error, since the checks below read globals that the script sets.
    ASSERT_EQ(Larkmoor::Main::bootError_, "");
    EXPECT_EQ(Eval("ads == base"), "true");
    EXPECT_EQ(Eval("missing"), "nil");
    EXPECT_EQ(Eval("table.concat(got, ',')"), "ADAvailability|False");
    EXPECT_EQ(Eval("ads.isAdAvailability"), "false");
    EXPECT_EQ(Eval("(function() ads.isAdAvailability = true; return tostring(base.isAdAvailability) end)()"), "true");
    Do("ads:ShowRewardAd('s')");
    EXPECT_EQ(Eval("got[#got]"), "ADAvailability|False");
    // The call asks the ad service itself; the flag set by hand above does not replace that
    // question.
    EXPECT_TRUE(doubles.ads->Has("RewardedVideoReady 00000000000000000000000000000000"));
}

TEST_F(BridgeScriptTest, NotificationTextsAreAViewOfTheTextsByScriptId) {
    Pack({{"main", R"(
_G.notices = HostEntry.gameObject:GetComponent("NotificationCOM")
notices:InitPush(4, "Dig", "Done")
function GetContainer() return nil end
function Main() end
)"}});
    Boot();
    EXPECT_EQ(Eval("notices.dict[4].title"), "Dig");
    // An edit in place reaches the component, as a whole assignment does.
    Do("notices.dict[5] = Host.ANotification(5, 'New', 'Text')");
    Do("notices:SetOncePush(5, 30)");
    ASSERT_EQ(doubles.notifications->scheduled.count(50000), 1u);
    EXPECT_EQ(doubles.notifications->scheduled[50000].notification.title, "New");
    EXPECT_NE(Eval("select(2, pcall(function() notices:InitPush(4, 'again', 'x') end))").find("already been added"),
              std::string::npos);
    Do("local d = notices.dict; d[4] = nil; notices.dict = d");
    EXPECT_EQ(Eval("notices.dict[4]"), "nil");
    EXPECT_EQ(Eval("notices.dict[5].title"), "New");
}

TEST_F(BridgeScriptTest, PoolCipherAndSavedGameFromScripts) {
    Pack({{"main", R"(
_G.pool = Host.Hearthwick.PoolManager.Instance
_G.t = Host.GameObject("T")
_G.got = nil
pool:SpawnObjectAsync(t, function(c) got = c end)
_G.enc = Host.DataBaseManager.EncryptString("化石", "k")
_G.gp = Host.GooglePlayGameServicePlugins.Instance
_G.user = nil
gp:SetSignInCallBack(function(u) user = u end)
gp:SignIn()
function GetContainer() return nil end
function Main() end
)"}});
    Boot();
    EXPECT_EQ(Eval("got ~= nil and got.activeSelf"), "true");  // the pool ticked after the boot frame's hook
    EXPECT_EQ(Eval("Host.DataBaseManager.DecryptString(enc, 'k')"), "化石");
    EXPECT_EQ(Eval("Host.DataBaseManager.DecryptString(enc, 'other')"), "");
    EXPECT_EQ(Eval("pool.logStatus"), "false");
    // SignIn ran during boot, but its answers wait until here; they also open the saved game that
    // SaveGame below needs.
    doubles.gameServices->RunPending();
    EXPECT_EQ(Eval("user"), "tester");
    EXPECT_EQ(Eval("gp.mUserName"), "tester");
    EXPECT_EQ(Eval("gp.mSavedGameFilename"), "fossildb");
    Do("gp:SaveGame('state')");
    doubles.gameServices->RunPending();
    // One byte for each letter of the saved text; the second RunPending carried out the write.
    EXPECT_EQ(doubles.gameServices->storage["fossildb"].size(), 5u);
}

}  // namespace
