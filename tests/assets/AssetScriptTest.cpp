// A main module loading, sharing, caching and releasing assets through Host.AssetManager.
#include "../host/HostFixture.h"
#include "AssetFixture.h"

namespace {

// Runs a Lua main module against packed resources in a booted host and checks what the script saw.
// Each test writes a small tree, packs it, packs the script, then calls Boot, which has run Main
// by the time it returns. The script leaves its results in Lua globals, and Eval reads them back
// as text. Asynchronous results need further frames from Advance.
class AssetScriptTest : public HostFixture {
protected:
    void TearDown() override {
        HostFixture::TearDown();
        // The manifest is static and describes this test's folder, so it is dropped before the
        // next test.
        AssetBundleLoader::manifest.reset();
    }
};

TEST_F(AssetScriptTest, ScriptsLoadCacheAndReleaseAssets) {
    testsupport::TempDir res;
    // The width of 3 is what both the texture and the material checks look for later.
    testsupport::WriteFile(res / "Texture/b.png", MakePng(3, 2));
    // Assets are asked for by lower-cased file name without the folder, with "ab" added to the
    // extension: Board.prefab is loaded as board.prefabab.
    testsupport::WriteFile(res / "Prefab/Board.prefab",
                           R"({"name":"Board","spriteRenderer":{"texture":"Texture/b.png"}})");
    testsupport::WriteFile(res / "Material/glow.mat", R"({"mainTexture":"Texture/b.png"})");
    testsupport::WriteFile(res / "UI/Loading/Loading.json", "{}");
    // Packing comes before Boot because Main loads these bundles while booting.
    Packer::PackResources(res.str(), CommonConfigs::StreamingAssetABRootPath, CommonConfigs::platformName, true);
    Pack({{"main", R"(
function GetContainer() end
function Main()
  local am = Host.AssetManager.Instance
  am:initMode(Host.AssetLoadMode.AssetBundler, 1, 2)
  mode = am.loadMode
  local tpl = am:LoadAssetGameObject("board.prefabab")
  board = Host.Utils.CreateInstance(tpl)
  am:PushCache("board", tpl)
  cached = am:QueryCache("board").cacheName
  am:LoadAssetTexture2DAsync("b.pngab", function(t) texW = t.width end)
  am:LoadAssetMaterialtAsync("glow.matab", function(m) matW = m.mainTexture.width end)
  am:LoadAssetGameObjectAsync("nothing.prefabab", function(g) missing = (g == nil) end)
  ui = am:LoadAssetAssetBundle("loading.uiab") ~= nil
  am:UnloadAsset("board.prefabab")
end
function MainUpdate()
  local am = Host.AssetManager.Instance
  stillCached = am:QueryCache("board") ~= nil
end
)"}});
    Boot();
    // Stops here if booting failed, since the Eval calls below need a script that has run.
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_ << log;
    EXPECT_EQ(Eval("mode"), "1");
    EXPECT_EQ(Eval("board ~= nil"), "true");
    EXPECT_EQ(Eval("cached"), "board");
    EXPECT_EQ(Eval("ui"), "true");
    // A global not yet set reads "nil", so this waits for all three callbacks. If one never comes,
    // the loop ends after 2000 frames and the checks below fail.
    for (int i = 0; i < 2000 && (Eval("texW") == "nil" || Eval("matW") == "nil" || Eval("missing") == "nil"); ++i) {
        Advance(0.01);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Eval("texW"), "3");
    EXPECT_EQ(Eval("matW"), "3");
    EXPECT_EQ(Eval("missing"), "true");
    // Two seconds of resident time, swept every second.
    for (int i = 0; i < 4; ++i) Advance(1.0);
    // An entry exactly as old as its resident time survives a sweep, so the one pushed in Main may
    // last until its third second. The fourth frame leaves room for MainUpdate to record that it
    // is gone.
    EXPECT_EQ(Eval("stillCached"), "false");
}

// Main does everything while booting, so no frames are stepped here. Failing loads are caught with
// pcall and their messages kept in globals.
TEST_F(AssetScriptTest, ResourcesLoadByKindAndLetUnusedTemplatesGo) {
    testsupport::TempDir res;
    testsupport::WriteFile(res / "Texture/b.png", MakePng(3, 2));
    testsupport::WriteFile(res / "Prefab/Board.prefab",
                           R"({"name":"Board","spriteRenderer":{"texture":"Texture/b.png"}})");
    testsupport::WriteFile(res / "Material/glow.mat", R"({"mainTexture":"Texture/b.png"})");
    Packer::PackResources(res.str(), CommonConfigs::StreamingAssetABRootPath, CommonConfigs::platformName, true);
    Pack({{"main", R"(
function GetContainer() end
function Main()
  Host.AssetManager.Instance:initMode(Host.AssetLoadMode.AssetBundler, 1, 2)
  local R = Host.Resources
  texW = R.Load("b.pngab").width
  tpl = R.Load("board.prefabab")
  tplName = tpl.name
  matW = R.Load("glow.matab", "Material").mainTexture.width
  local ok, e = pcall(R.Load, "b.pngab", "Sprite")
  badKind = e
  ok, e = pcall(R.Load, "readme")
  noKind = e
  -- Held by the asset manager alone (scripts hold scene objects weakly): the clean-up takes it.
  unloaded = R.UnloadUnusedAssets()
  gone = Host.Utils.IsNull(tpl)
  again = R.UnloadUnusedAssets()
end
)"}});
    Boot();
    ASSERT_TRUE(LuaManager::isInitialzed) << Larkmoor::Main::bootError_ << log;
    EXPECT_EQ(Eval("texW"), "3");
    EXPECT_EQ(Eval("tplName"), "Board");
    EXPECT_EQ(Eval("matW"), "3");
    EXPECT_NE(Eval("badKind").find("no asset kind 'Sprite'"), std::string::npos) << Eval("badKind");
    EXPECT_NE(Eval("noKind").find("is not known by its extension"), std::string::npos) << Eval("noKind");
    // The texture and the material were loaded too, but only the Board template is counted. The
    // script's tpl is still a variable afterwards, which is why it is tested with IsNull, and
    // tplName was copied before the clean-up.
    EXPECT_EQ(Eval("unloaded"), "1");
    EXPECT_EQ(Eval("gone"), "true");
    EXPECT_EQ(Eval("again"), "0");
}

}  // namespace
