// The script packer: bundle names, round trip through the loaders, determinism, the CLI.
#include <gtest/gtest.h>

#include <filesystem>

#include "TestSupport.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleManifest.h"
#include "tools/Packer.h"

namespace fs = std::filesystem;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

TEST(ScriptBundleName, FollowsTheModuleLoaderRule) {
    struct Case {
        const char* module;
        const char* bundle;
        const char* asset;
    };
    // A bundle name is l_ plus the module path in lower case with its slashes turned into
    // underscores; the asset name is the part after the last slash, case kept, plus .bytes. So
    // Game/Language/Language gives l_game_language_language and Language.bytes.
    const Case cases[] = {
        {"main", "l_main", "main.bytes"},
        {"UIGenCode/Loading/UI_LoadingPanel", "l_uigencode_loading_ui_loadingpanel", "UI_LoadingPanel.bytes"},
        {"ui/uimanager", "l_ui_uimanager", "uimanager.bytes"},
        {"base.baseclass", "l_base.baseclass", "base.baseclass.bytes"},  // dots are not separators
        {"/x", "l_/x", "/x.bytes"},                                      // nor is a leading slash
        {"Game/Language/Language", "l_game_language_language", "Language.bytes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ScriptBundleName(c.module), c.bundle) << c.module;
        EXPECT_EQ(ScriptAssetName(c.module), c.asset) << c.module;
    }
}

// Three modules and one file that is not a script, in a folder that lasts as long as the object.
// The mixed-case path makes the lower-casing of bundle names show up in a real pack.
struct Sources {
    TempDir dir;
    Sources() {
        WriteFile(dir / "main.lua", "require 'ui/uimanager'\nprint('main')\n");
        WriteFile(dir / "ui/uimanager.lua", "return {}\n");
        WriteFile(dir / "UIGenCode/Loading/UI_LoadingPanel.lua", "return 'panel'\n");
        WriteFile(dir / "README.txt", "not a module");
    }
    std::string str() const { return dir.str(); }
};

TEST(Packer, PackedScriptsLoadBackAtTheirOffsets) {
    Sources src;
    for (bool encrypt : {true, false}) {
        TempDir out;
        const std::string scriptDir = (out / "Script").string();
        // README.txt is not counted, which leaves 3 modules.
        EXPECT_EQ(Packer::PackScripts(src.str(), scriptDir, encrypt), 3u);

        auto manifest = platform::BundleManifest::LoadFile(scriptDir + "/Script");
        // Comparing vectors checks the order too. The names are expected in byte order: '_' (0x5f)
        // comes before 'g' (0x67), so l_ui_uimanager.sc precedes
        // l_uigencode_loading_ui_loadingpanel.sc.
        EXPECT_EQ(manifest.GetAllAssetBundles(), (std::vector<std::string>{"l_main.sc", "l_ui_uimanager.sc",
                                                                           "l_uigencode_loading_ui_loadingpanel.sc"}));
        struct Want {
            const char* file;
            const char* asset;
            const char* source;
        };
        for (const Want& w :
             {Want{"l_main.sc", "main", "main.lua"}, Want{"l_ui_uimanager.sc", "uimanager", "ui/uimanager.lua"},
              Want{"l_uigencode_loading_ui_loadingpanel.sc", "UI_LoadingPanel",
                   "UIGenCode/Loading/UI_LoadingPanel.lua"}}) {
            const std::string path = scriptDir + "/" + w.file;
            // The offset is worked out from the bundle's name and the encryption flag, so the flag
            // must match the one given to PackScripts, or the load below could start at the wrong
            // byte.
            const int offset = manifest.GetOffset(w.file, encrypt);
            const std::string bytes = ReadFile(path);
            // Without encryption the file opens directly with the ZIP signature.
            if (!encrypt) {
                EXPECT_EQ(bytes.substr(0, 2), "PK") << w.file;
            }
            auto bundle = platform::AssetBundle::LoadFromFile(path, static_cast<uint64_t>(offset));
            ASSERT_TRUE(bundle) << w.file;
            // The listing carries the .bytes suffix, while LoadTextAsset below is given the name
            // without it.
            EXPECT_EQ(bundle->GetAllAssetNames(), std::vector<std::string>{std::string(w.asset) + ".bytes"});
            EXPECT_EQ(bundle->LoadTextAsset(w.asset), ReadFile(src.dir / w.source));
            EXPECT_TRUE(manifest.GetAllDependencies(w.file).empty());
        }
        // No stray temporary files are left behind.
        for (auto& e : fs::directory_iterator(scriptDir))
            EXPECT_EQ(e.path().string().find(".tmp"), std::string::npos) << e.path();
    }
}

TEST(Packer, EncryptedBundlesFailAtOffsetZeroWhenTheyHaveALeadIn) {
    Sources src;
    TempDir out;
    Packer::PackScripts(src.str(), (out / "Script").string(), true);
    auto manifest = platform::BundleManifest::LoadFile((out / "Script/Script").string());
    int withLeadIn = 0;
    for (const auto& name : manifest.GetAllAssetBundles()) {
        // A bundle whose offset is 0 loads correctly from 0, so it is passed over. The count
        // checked after the loop keeps the test from passing when no bundle was tried.
        if (manifest.GetOffset(name, true) == 0) continue;
        ++withLeadIn;
        std::string error;
        EXPECT_FALSE(platform::AssetBundle::LoadFromFile((out / "Script" / name).string(), 0, &error)) << name;
    }
    EXPECT_GT(withLeadIn, 0);
}

TEST(Packer, RepackingUnchangedSourcesIsByteIdentical) {
    Sources src;
    TempDir a, b;
    Packer::PackScripts(src.str(), (a / "Script").string(), true);
    // Touch every source: timestamps must not reach the output.
    for (auto& e : fs::recursive_directory_iterator(src.dir.path()))
        if (e.is_regular_file())
            fs::last_write_time(e.path(), fs::file_time_type::clock::now() - std::chrono::hours(48));
    Packer::PackScripts(src.str(), (b / "Script").string(), true);
    size_t files = 0;
    for (auto& e : fs::directory_iterator(a / "Script")) {
        ++files;
        EXPECT_EQ(ReadFile(e.path()), ReadFile(b / "Script" / e.path().filename())) << e.path().filename();
    }
    // Three bundles plus the manifest, which the loop compares as well.
    EXPECT_EQ(files, 4u);
}

TEST(Packer, RejectsModulesThatShareABundle) {
    TempDir src, out;
    // Both a_b/c and a/b_c flatten to l_a_b_c, because a slash turns into the underscore the other
    // name already has. The two modules would need the same file.
    WriteFile(src / "a_b/c.lua", "return 1");
    WriteFile(src / "a/b_c.lua", "return 2");
    EXPECT_THROW(Packer::PackScripts(src.str(), (out / "Script").string(), true), std::runtime_error);
    // The clash must leave no manifest behind, so a loader cannot find a half-made pack.
    EXPECT_FALSE(fs::exists(out / "Script/Script"));
    // A source folder that does not exist is an error too, not a pack of zero scripts.
    EXPECT_THROW(Packer::PackScripts((src / "missing").string(), (out / "Script").string(), true), std::runtime_error);
}

TEST(PackCommand, PacksIntoOutScript) {
    Sources src;
    TempDir out;
    const std::string cli = testsupport::CliPath();
    // The command puts its files in a Script folder under --out, whereas PackScripts is handed
    // that folder itself. The single quotes keep each path one word for the shell.
    auto r = testsupport::RunCommand(cli + " pack --scripts '" + src.str() + "' --out '" + out.str() +
                                     "' --ab-encrypt off --res-version 3 --patch-version 4");
    ASSERT_EQ(r.status, 0) << r.err;
    auto manifest = platform::BundleManifest::LoadFile((out / "Script/Script").string());
    EXPECT_EQ(manifest.bundles().size(), 3u);
    // With encryption off the bundle has no lead-in, so it opens at offset 0.
    EXPECT_TRUE(platform::AssetBundle::LoadFromFile((out / "Script/l_main.sc").string(), 0));

    // An unknown --ab-encrypt value must fail the command rather than fall back to a default.
    auto bad = testsupport::RunCommand(cli + " pack --scripts '" + src.str() + "' --out '" + out.str() +
                                       "' --ab-encrypt maybe");
    EXPECT_NE(bad.status, 0);
    auto none = testsupport::RunCommand(cli + " pack --out '" + out.str() + "'");
    EXPECT_NE(none.status, 0);
    EXPECT_NE(none.err.find("nothing to pack"), std::string::npos) << none.err;
}

}  // namespace
