// `larkmoor pack` writes the version records, package.json and always the resource manifest bundle.
#include <gtest/gtest.h>

#include "TestSupport.h"
#include "launcher/LaunchManager.h"
#include "launcher/VersionData.h"
#include "platform/bundle/BundleManifest.h"

using testsupport::ReadFile;
using testsupport::WriteFile;

TEST(PackRecords, PackedFolderIsPackagedAndServable) {
    testsupport::TempDir src, out;
    WriteFile(src / "scripts/main.lua", "return 1");
    WriteFile(src / "scripts/game/level.lua", "return 2");
    WriteFile(src / "package.json", R"({"version":"2.0"})");
    // The sources hold scripts only; no resource folder is passed.
    auto r = testsupport::RunCommand(testsupport::CliPath() + " pack --scripts '" + (src / "scripts").string() +
                                     "' --out '" + out.str() + "' --res-version 3 --patch-version 4 --package-json '" +
                                     (src / "package.json").string() + "'");
    ASSERT_EQ(r.status, 0) << r.err;

    // No resources: the resource manifest bundle is there all the same, and empty.
    EXPECT_TRUE(platform::BundleManifest::LoadFile((out / "Android/Android").string()).empty());
    EXPECT_EQ(ReadFile(out / "package.json"), R"({"version":"2.0"})");

    Larkmoor::ResVersionData res;
    Larkmoor::ParseVersionRecord(ReadFile(out / "res_version"), "res", res);
    EXPECT_EQ(res.resVersion, 3);
    // Neither flag is set by a plain pack, so the record asks for no full extraction or download.
    EXPECT_FALSE(res.isExtractAll || res.isDownloadAll);
    // The one entry is the manifest bundle itself.
    ASSERT_EQ(res.files.size(), 1u);
    EXPECT_EQ(res.files.begin()->first, "Android");

    Larkmoor::ScriptVersionData script;
    Larkmoor::ParseVersionRecord(ReadFile(out / "script_version"), "script", script);
    EXPECT_EQ(script.patchVersion, 4);
    std::vector<std::string> names;
    // A script's path becomes its bundle name: game/level.lua turns into l_game_level.sc. The
    // digest is recomputed from the packed file with the launcher's own hash function.
    for (auto& [name, digest] : script.files) {
        names.push_back(name);
        EXPECT_EQ(digest, Larkmoor::LaunchManager::md5file((out / "Script" / name).string())) << name;
    }
    // The comparison covers order too. Plain byte order would put Script first, since a capital S
    // sorts before a small l, but the record keeps it last.
    EXPECT_EQ(names, (std::vector<std::string>{"l_game_level.sc", "l_main.sc", "Script"}));
}

// A patch packed with lead-ins will not be read by a game in local mode: the pack says so, and only
// then.
TEST(PackRecords, APatchWithLeadInsWarnsThatALocalModeGameSkipsItsScripts) {
    testsupport::TempDir src, out;
    WriteFile(src / "scripts/main.lua", "return 1");
    struct Case {
        std::string args;
        bool warns;
    } cases[] = {
        {"--patch-version 2", true},
        {"--patch-version 2 --ab-encrypt off", false},
        {"--patch-version 1", false},
        {"", false},
    };
    for (const auto& c : cases) {
        auto r = testsupport::RunCommand(testsupport::CliPath() + " pack --scripts '" + (src / "scripts").string() +
                                         "' --out '" + out.str() + "' " + c.args);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err.find("larkmoor pack: warning: the script bundles of patch 2 start after lead-ins: a game in "
                             "local mode") != std::string::npos,
                  c.warns)
            << c.args << ": " << r.err;
    }
}
