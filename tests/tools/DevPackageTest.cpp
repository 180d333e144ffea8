// Development mode's packaged folder: changes taken together once they settle, packed aside, put in
// place on commit; editors' own files and other noise change nothing.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "TestSupport.h"
#include "platform/bundle/AssetBundle.h"
#include "platform/bundle/BundleManifest.h"
#include "tools/DevPackage.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Result = DevPackage::Changes::Result;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

class DevPackageTest : public ::testing::Test {
protected:
    void SetUp() override {
        WriteFile(src / "main.lua", "return 'one'");
        WriteFile(res / "Prefab/stone.prefab", R"({"name": "stone"})");
        dev = std::make_unique<DevPackage>(src.str(), res.str(), data.str(), true);
        dev->Watch([this](const std::string& w) { warnings += w; }, [this] { return now; });
    }
    // The source of a module as the packaged folder holds it now.
    std::string Packed(const std::string& bundle, const std::string& asset) {
        auto manifest = platform::BundleManifest::LoadFile(dev->dir() + "/Script/Script");
        auto b = platform::AssetBundle::LoadFromFile(dev->dir() + "/Script/" + bundle,
                                                     static_cast<uint64_t>(manifest.GetOffset(bundle, true)));
        if (!b) return "(no bundle)";
        return b->ReadEntry(asset).value_or("(no entry)");
    }
    DevPackage::Changes At(std::chrono::milliseconds t) {
        now = start + t;
        return dev->PollChanges();
    }

    TempDir src, res, data;
    std::unique_ptr<DevPackage> dev;
    std::string warnings;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now(), now = start;
};

TEST_F(DevPackageTest, ChangesWithinTheSettlingTimeArePackedTogetherAsideThenCommitted) {
    EXPECT_EQ(At(0ms).result, Result::Unchanged);
    WriteFile(src / "main.lua", "return 'two'");
    EXPECT_EQ(At(10ms).result, Result::Unchanged);
    WriteFile(src / "game/rules.lua", "return {}");
    EXPECT_EQ(At(80ms).result, Result::Unchanged);
    // 100 ms after the last change.
    EXPECT_EQ(At(179ms).result, Result::Unchanged);
    const auto packed = At(180ms);
    ASSERT_EQ(packed.result, Result::Packed) << packed.why;
    EXPECT_EQ(packed.changed, "main.lua and 2 more");  // the file, its new folder and the file in it
    // Aside until committed: what runs is untouched.
    EXPECT_EQ(Packed("l_main.sc", "main.bytes"), "return 'one'");
    dev->Commit();
    EXPECT_EQ(Packed("l_main.sc", "main.bytes"), "return 'two'");
    EXPECT_EQ(Packed("l_game_rules.sc", "rules.bytes"), "return {}");
    EXPECT_FALSE(fs::exists(dev->dir() + ".next"));
    EXPECT_EQ(At(500ms).result, Result::Unchanged);
}

// Only what changed is packed again: while a script edit is staged, the resources it left alone are
// the running folder's files, linked; a resource edit packs them anew.
TEST_F(DevPackageTest, ResourcesArePackedAgainOnlyWhenTheyChanged) {
    const std::string bundle = dev->dir() + "/Android/stone.prefabab";
    ASSERT_EQ(fs::hard_link_count(bundle), 1u);
    WriteFile(src / "main.lua", "return 'two'");
    At(0ms);
    ASSERT_EQ(At(200ms).result, Result::Packed);
    EXPECT_EQ(fs::hard_link_count(bundle), 2u);
    dev->Commit();
    EXPECT_EQ(fs::hard_link_count(bundle), 1u);

    const std::string before = testsupport::ReadFile(bundle);
    WriteFile(res / "Prefab/stone.prefab", R"({"name": "pebble"})");
    At(300ms);
    const auto packed = At(500ms);
    ASSERT_EQ(packed.result, Result::Packed);
    EXPECT_EQ(packed.changed, "Prefab/stone.prefab");
    EXPECT_EQ(fs::hard_link_count(bundle), 1u);
    dev->Commit();
    EXPECT_NE(testsupport::ReadFile(bundle), before);
}

TEST_F(DevPackageTest, ChangesThatNeverSettleArePackedASecondAfterTheFirst) {
    for (int ms = 0; ms < 1000; ms += 50) {
        WriteFile(src / "main.lua", "return " + std::to_string(ms));
        EXPECT_EQ(At(std::chrono::milliseconds(ms)).result, Result::Unchanged) << ms;
    }
    EXPECT_EQ(At(1000ms).result, Result::Packed);
}

TEST_F(DevPackageTest, EditorsFilesAndOtherNoiseChangeNothing) {
    WriteFile(src / ".main.lua.swp", "x");
    WriteFile(src / "main.lua~", "x");
    WriteFile(src / "4913", "");
    WriteFile(src / "notes.txt", "not a script");
    EXPECT_EQ(At(0ms).result, Result::Unchanged);
    EXPECT_EQ(At(5s).result, Result::Unchanged);
}

TEST_F(DevPackageTest, SourcesThePackerRefusesLeaveWhatRunsWhole) {
    // Two modules that would share a bundle.
    WriteFile(src / "a/b.lua", "return 1");
    WriteFile(src / "a_b.lua", "return 2");
    At(0ms);
    const auto failed = At(200ms);
    ASSERT_EQ(failed.result, Result::Failed);
    EXPECT_NE(failed.why.find("would share the bundle l_a_b"), std::string::npos) << failed.why;
    dev->Commit();  // nothing staged: nothing changes
    EXPECT_EQ(Packed("l_main.sc", "main.bytes"), "return 'one'");
    EXPECT_FALSE(fs::exists(dev->dir() + ".next"));
    // The next good save packs again.
    fs::remove(src / "a_b.lua");
    At(300ms);
    EXPECT_EQ(At(500ms).result, Result::Packed);
}

}  // namespace
